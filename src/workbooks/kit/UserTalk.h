#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace workbooks {

// Plain: a bare message box, no icon and the program's name as its title.
enum class NoticeKind { Plain, Information, Warning, Error };

struct Notice {
    QString text;
    QString title;
    NoticeKind kind = NoticeKind::Information;
};

// What a computation has to tell the user or ask them, kept apart from how
// it reaches them: a window shows the notices and puts the questions as
// dialogs (TalkThroughDialogs); without one (benchmarks, checks, tests) the
// notices are kept and every question takes the answer the computation gives
// as its default. The computation never opens a window itself.
class UserTalk {
public:
    void tell(const QString& text, const QString& title, NoticeKind kind = NoticeKind::Information);
    bool ask(const QString& question, const QString& title, bool byDefault);

    const std::vector<Notice>& notices() const { return notices_; }
    // The last notice's text; empty when nothing was told.
    QString lastText() const;

    std::function<void(const Notice&)> show;
    std::function<bool(const QString& question, const QString& title)> answer;

private:
    std::vector<Notice> notices_;
};

// A talk whose notices and questions become message boxes over `parent`.
UserTalk TalkThroughDialogs(QWidget* parent);

} // namespace workbooks
