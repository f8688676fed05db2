/*
 * Turns the outcome of a change into at most one message box, with the refusal as its text and the
 * change's title above it.
 */
#include "core/main/ReportChangeNotice.h"

#include "core/data/ZrDBaseReports.h"
#include "platform/ui/Dialogs.h"

namespace core {

void tellRefusal(const ReportChange& change, QWidget* parent) {
    if (change.done || change.refusal.isEmpty()) {
        return;
    }
    if (change.warning) {
        platform::ui::warning(change.refusal, change.title, parent);
    } else {
        platform::ui::error(change.refusal, change.title, parent);
    }
}

} // namespace core
