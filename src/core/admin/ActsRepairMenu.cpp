#include "core/admin/ActsRepairMenu.h"

#include "core/admin/ActsRepair.h"
#include "core/admin/AdminGuard.h"
#include "core/data/ZrDBaseU.h"
#include "platform/ui/Dialogs.h"

namespace core {

namespace ui = platform::ui;

namespace {

// The repairs report in a bare box: no icon, the program's name as its title.
void tell(const QString& text, QWidget* parent) {
    ui::showMessage(ui::Message{text, QString(), ui::Icon::None, ui::Button::Ok, ui::Button::Ok},
                    parent);
}

} // namespace

QStringList ActsRepairItems() {
    return {QStringLiteral("N108"), QStringLiteral("N114"), QStringLiteral("N119"),
            QStringLiteral("N5141"), QStringLiteral("N1211")};
}

bool ActsRepairClick(TZrDBase& zr, const QString& itemName, QWidget* parent) {
    if (!ActsRepairItems().contains(itemName)) {
        return false;
    }
    // Whoever calls, the repairs rewrite the acts database wholesale: the
    // database says whether the user may, before anything is read.
    if (!RequireDatabaseAdministrator(zr.MainSDB(), parent)) {
        return true;
    }
    if (itemName == QLatin1String("N108")) {
        tell(FixSanctionSource(zr).report, parent);
    } else if (itemName == QLatin1String("N114")) {
        tell(CheckReportStatuses(zr).report, parent);
    } else if (itemName == QLatin1String("N119")) {
        if (ui::confirm(RepeatedExpertisesQuestion(), QStringLiteral("Подтверждение"), parent)) {
            tell(DeleteRepeatedExpertises(zr).report, parent);
        }
    } else if (itemName == QLatin1String("N5141")) {
        tell(RekeySanctionsToMainDatabase(zr).report, parent);
    } else {
        tell(CheckSanctions(zr).report, parent);
    }
    return true;
}

} // namespace core
