#pragma once

#include <QString>

#include <functional>

namespace platform::ui {

// What a wait says to the user.
struct WaitRequest {
    QString title;
    // What the program waits for, in a sentence or two.
    QString text;
    QString giveUpText = QStringLiteral("Прервать запуск");
    // A wait shorter than this shows no window.
    int showAfterMs = 2000;
};

// Runs `work`, which may block for long in a call that cannot be cancelled
// (a connection to a server that does not answer, a database another process
// holds locked), on a thread of its own. Meanwhile the GUI thread goes on
// painting and answering termination signals, and a window says what the
// program waits for, with a button to give up. Returns when the work is done,
// passing on what it throws.
//
// When the user gives up or the program is asked to end before the work is
// done, the process ends at once with `endCode`: the blocked thread cannot be
// stopped, and unwinding the program would free what it works on. Only for
// waits where nothing of the user's is left unsaved (the start).
void waitOrEnd(const WaitRequest& request, const std::function<void()>& work, int endCode = 0);

} // namespace platform::ui
