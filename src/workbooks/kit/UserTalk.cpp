/*
 * Keeps the notices of a computation and passes them, like its questions, to handlers that may be
 * unset; TalkThroughDialogs sets both to message boxes.
 */
#include "workbooks/kit/UserTalk.h"

#include "platform/ui/Dialogs.h"

namespace workbooks {

void UserTalk::tell(const QString& text, const QString& title, NoticeKind kind) {
    // Stored before it is shown, so that the handler gets the kept notice and notices() already
    // holds it.
    notices_.push_back({text, title, kind});
    if (show) {
        show(notices_.back());
    }
}

bool UserTalk::ask(const QString& question, const QString& title, bool byDefault) {
    return answer ? answer(question, title) : byDefault;
}

QString UserTalk::lastText() const {
    return notices_.empty() ? QString() : notices_.back().text;
}

UserTalk TalkThroughDialogs(QWidget* parent) {
    namespace ui = platform::ui;
    UserTalk talk;
    // Both handlers hold the bare `parent` pointer, so the window has to outlive the talk.
    talk.show = [parent](const Notice& notice) {
        const ui::Icon icon = notice.kind == NoticeKind::Error         ? ui::Icon::Error
                              : notice.kind == NoticeKind::Warning     ? ui::Icon::Warning
                              : notice.kind == NoticeKind::Information ? ui::Icon::Information
                                                                       : ui::Icon::None;
        ui::showMessage({notice.text, notice.title, icon}, parent);
    };
    talk.answer = [parent](const QString& question, const QString& title) {
        return ui::confirm(question, title, parent);
    };
    return talk;
}

} // namespace workbooks
