#include "platform/ui/ModalRunner.h"

#include "platform/ui/WorkClock.h"

#include <QApplication>

#include <utility>

namespace platform::ui {
namespace {

ModalHandler& installedHandler() {
    static ModalHandler handler;
    return handler;
}

} // namespace

int execModal(QDialog& dialog) {
    UserWait wait;
    if (const ModalHandler& handler = installedHandler()) {
        // Show and activate it as the real loop would, so show and activation
        // handlers run before the test acts on the dialog.
        dialog.show();
        QApplication::sendPostedEvents();
        const int result = handler(dialog);
        dialog.hide();
        return result;
    }
    return dialog.exec();
}

ScopedModalHandler::ScopedModalHandler(ModalHandler handler)
    : previous_(std::exchange(installedHandler(), std::move(handler))) {}

ScopedModalHandler::~ScopedModalHandler() {
    installedHandler() = std::move(previous_);
}

} // namespace platform::ui
