/*
 * Marks a form as busy for the length of a run and tells the user how the run failed. The guard
 * keeps a reference to the flag and a plain pointer to the button, so both must outlive it.
 */
#include "workbooks/kit/FormRun.h"

#include "core/main/AppErrorHandler.h"
#include "platform/ui/Dialogs.h"
#include "workbooks/kit/GeneratorRun.h"

#include <QWidget>

namespace workbooks {

RunningGuard::RunningGuard(bool& flag, QWidget* button) : flag_(flag), button_(button) {
    flag_ = true;
    button_->setEnabled(false);
}

RunningGuard::~RunningGuard() {
    flag_ = false;
    button_->setEnabled(true);
}

void ReportRunFailure(const std::exception& error, QWidget* parent) {
    if (const auto* missing = dynamic_cast<const TemplateMissing*>(&error)) {
        platform::ui::showMessage(
            {missing->text(), QStringLiteral("Ошибка"), platform::ui::Icon::Warning}, parent);
        return;
    }
    core::HandleAppError(error, parent);
}

} // namespace workbooks
