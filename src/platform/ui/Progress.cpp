#include "platform/ui/Progress.h"

#include <QApplication>
#include <QProgressDialog>

namespace platform::ui {

Progress::Progress(const QString& text, int steps, QWidget* parent)
    : dialog_(std::make_unique<QProgressDialog>(text, QString(), 0, std::max(steps, 1), parent)) {
    dialog_->setWindowTitle(QStringLiteral("Подождите"));
    dialog_->setWindowModality(Qt::WindowModal);
    // Quick work shows no window, only the cursor.
    dialog_->setMinimumDuration(700);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Progress::~Progress() {
    QApplication::restoreOverrideCursor();
}

void Progress::setStep(int step) {
    // A window-modal progress dialog processes events on each value.
    dialog_->setValue(std::clamp(step, 0, dialog_->maximum()));
}

} // namespace platform::ui
