#pragma once

#include <QElapsedTimer>

namespace platform::ui {

// Marks the time of its life as spent waiting on the user (a box, a file
// dialog, a modal window). Scopes may nest: each counts its time less what
// the scopes inside it counted, so that a box inside a modal window counts
// once, and for a clock started inside that window too.
class UserWait {
public:
    UserWait();
    ~UserWait();
    UserWait(const UserWait&) = delete;
    UserWait& operator=(const UserWait&) = delete;

private:
    QElapsedTimer clock_;
    qint64 waitedAtStart_;
};

// A stopwatch of the program's own work: the time the user spends on boxes
// and dialogs meanwhile is left out.
class WorkClock {
public:
    WorkClock();
    qint64 elapsedMSecs() const;

private:
    QElapsedTimer clock_;
    qint64 waitedAtStart_;
};

} // namespace platform::ui
