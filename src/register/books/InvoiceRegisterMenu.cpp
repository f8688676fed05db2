/*
 * Links two main-window menu items to the export of the invoice register. Installation enables and
 * connects the items; a click takes the month from the current report, runs the export and passes
 * on what it returns, so that up to two message boxes follow.
 */
#include "register/books/InvoiceRegisterMenu.h"

#include "core/data/ZrDBaseU.h"
#include "core/main/MainFormU.h"
#include "platform/ui/Dialogs.h"
#include "register/books/InvoiceRegister.h"

#include <QAction>

namespace reg {

void ShowInvoiceRegister(core::TZrDBase& zrDBase, int monthFrom, int monthTo, bool notAttached,
                         bool planned, QWidget* parent) {
    const InvoiceExport done =
        ExportInvoiceRegister(zrDBase, monthFrom, monthTo, notAttached, planned);
    if (!done.shown) {
        platform::ui::showMessage(done.refusal, parent);
    }
    // Whatever became of the book, the user learns which registers no row
    // could take.
    if (!done.leftOut.isEmpty()) {
        platform::ui::showMessage(platform::ui::Message{done.leftOut.join(u'\n'),
                                                        QStringLiteral("Информация"),
                                                        platform::ui::Icon::Information},
                                  parent);
    }
}

void InvoiceRegisterClick(core::TZrDBase& zrDBase, const QString& itemName) {
    const core::ReportList* reports = zrDBase.Reports();
    if (reports == nullptr || !reports->isOpen() || reports->currentRow() < 0) {
        return;
    }
    const QDate dateBeg = reports->value(QStringLiteral("DATE_BEG")).toDate();
    if (!dateBeg.isValid()) {
        return;
    }
    // The month serves as both ends of the range, so a DATE_BEG of 15 May asks for months 5 to 5;
    // its year is not passed on.
    const int month = dateBeg.month();
    ShowInvoiceRegister(zrDBase, month, month, itemName == QStringLiteral("N90"), false);
}

void InstallInvoiceRegister(core::TMainForm& mainForm) {
    for (const QString& name : {QStringLiteral("N76"), QStringLiteral("N90")}) {
        QAction* action = mainForm.menuItem(name);
        if (action == nullptr) {
            continue;
        }
        action->setEnabled(true);
        // The name is captured by value because the loop variable is gone by the time of a click,
        // while ZrDBase is dereferenced only at the click.
        QObject::connect(action, &QAction::triggered, &mainForm,
                         [&mainForm, name] { InvoiceRegisterClick(*mainForm.ZrDBase, name); });
    }
}

} // namespace reg
