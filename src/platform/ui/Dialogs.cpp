/*
 * Routes messages and file questions to one current Responder, and keeps the time spent waiting on
 * the user out of work measurements. Each question runs inside a UserWait, which adds its duration
 * to a shared total when it ends; WorkClock subtracts what that total gained since its own start.
 * The responder pointer and the total are plain globals with no locking.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/WidgetResponder.h"
#include "platform/ui/WorkClock.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <vector>

namespace platform::ui {
namespace {

// Null means the widget responder. The pointer is not owned, so an installed responder must
// outlive its use.
Responder* installed = nullptr;
// Milliseconds spent waiting on the user since the program began.
qint64 waitedMSecs = 0;

Responder& widgetResponder() {
    // Built on first use, so it is never created while another responder answers every question.
    static WidgetResponder real;
    return real;
}

Message makeMessage(const QString& text, const QString& title, Icon icon, Buttons buttons) {
    Message message;
    message.text = text;
    message.title = title;
    message.icon = icon;
    message.buttons = buttons;
    return message;
}

// A progress box is modal over the window a message comes from: left on top,
// it would hide the message and take its clicks. It steps aside while the
// user answers and comes back if the work goes on.
class ProgressAside {
public:
    ProgressAside() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(window);
            if (progress != nullptr && progress->isVisible()) {
                progress->hide();
                // Only boxes that were visible are remembered, so one already hidden is not
                // brought up by the destructor.
                hidden_.emplace_back(progress);
            }
        }
    }
    ~ProgressAside() {
        for (const QPointer<QProgressDialog>& progress : hidden_) {
            if (progress) {
                progress->show();
            }
        }
    }
    ProgressAside(const ProgressAside&) = delete;
    ProgressAside& operator=(const ProgressAside&) = delete;

private:
    // QPointer turns null if a box is deleted while the user is answering, and the destructor then
    // skips it.
    std::vector<QPointer<QProgressDialog>> hidden_;
};

QString askFile(FileDialogKind kind, const QString& title, const QString& directory,
                const QString& filter, QWidget* parent) {
    FileDialogRequest request;
    request.kind = kind;
    request.title = title;
    request.directory = directory;
    request.filter = filter;
    UserWait wait;
    return responder().fileDialog(request, parent);
}

} // namespace

void setResponder(Responder* responder) {
    installed = responder;
}

Responder& responder() {
    return installed ? *installed : widgetResponder();
}

// Remembers the responder in force and puts it back at the end, so scopes must end in the reverse
// order of their start.
ScopedResponder::ScopedResponder(Responder& responder) : previous_(installed) {
    setResponder(&responder);
}

ScopedResponder::~ScopedResponder() {
    setResponder(previous_);
}

Button showMessage(const Message& message, QWidget* parent) {
    // Locals are destroyed in reverse order: the wait is closed first, then the progress boxes
    // return, so showing them again is not counted as waiting.
    const ProgressAside aside;
    UserWait wait;
    return responder().message(message, parent);
}

void information(const QString& text, const QString& title, QWidget* parent) {
    showMessage(makeMessage(text, title, Icon::Information, Button::Ok), parent);
}

void warning(const QString& text, const QString& title, QWidget* parent) {
    showMessage(makeMessage(text, title, Icon::Warning, Button::Ok), parent);
}

void error(const QString& text, const QString& title, QWidget* parent) {
    showMessage(makeMessage(text, title, Icon::Error, Button::Ok), parent);
}

bool confirm(const QString& text, const QString& title, QWidget* parent) {
    Message question = makeMessage(text, title, Icon::Question, Button::Yes | Button::No);
    // Any answer other than Yes counts as a refusal.
    return showMessage(question, parent) == Button::Yes;
}

QString openFileName(const QString& title, const QString& directory, const QString& filter,
                     QWidget* parent) {
    return askFile(FileDialogKind::Open, title, directory, filter, parent);
}

QString saveFileName(const QString& title, const QString& directory, const QString& filter,
                     QWidget* parent) {
    return askFile(FileDialogKind::Save, title, directory, filter, parent);
}

QString folderName(const QString& title, const QString& directory, QWidget* parent) {
    return askFile(FileDialogKind::Folder, title, directory, QString(), parent);
}

UserWait::UserWait() : waitedAtStart_(waitedMSecs) {
    clock_.start();
}

UserWait::~UserWait() {
    // Waits can nest, and the inner ones have already added their time. With an outer wait of 1000
    // ms around an inner one of 300, the inner adds 300 and the outer 700, for a total of 1000.
    const qint64 inner = waitedMSecs - waitedAtStart_;
    waitedMSecs += std::max<qint64>(0, clock_.elapsed() - inner);
}

WorkClock::WorkClock() : waitedAtStart_(waitedMSecs) {
    clock_.start();
}

qint64 WorkClock::elapsedMSecs() const {
    // If 5000 ms have passed and the total grew from 2000 to 3500, the work took 3500 ms. A wait
    // still open is not yet in the total, so its time counts as work until it ends.
    return clock_.elapsed() - (waitedMSecs - waitedAtStart_);
}

} // namespace platform::ui
