/*
 * Sets up the reference books for one main window: it creates the book window and the data module,
 * registers the entry function and wires the menu items. Items that open a tab of the shared
 * window go through book() and end in Enter2RefBook(). The two dated books go through dated(),
 * which builds a separate window for each click.
 */
#include "refbooks/window/InstallRefBooks.h"

#include "core/main/MainFormU.h"
#include "core/main/RefBookEntry.h"
#include "refbooks/data/DMU.h"
#include "refbooks/data/NewRefU.h"
#include "refbooks/kit/RefBookRules.h"
#include "refbooks/window/RefBooksU.h"

#include "platform/ui/ModalRunner.h"

#include <QAction>

namespace refbooks {

TRefBooksForm* InstallRefBooks(core::TMainForm& mainForm) {
    auto* form = new TRefBooksForm(*mainForm.ZrDBase, &mainForm);
    auto* dm = new TDM(mainForm.ZrDBase->MainSDB(), &mainForm);
    core::SetRefBookEntry([form](int code, const QString& text, int number, const QDate& date) {
        form->Enter2RefBook(code, text, number, date);
    });
    // The registered entry holds a bare pointer to the form, so it is replaced by an empty one
    // when the form is destroyed.
    QObject::connect(form, &QObject::destroyed, [] { core::SetRefBookEntry({}); });

    // An item the menu does not have is skipped. The flag picks the date passed on: "N3" opens
    // with today's date, "N33" with an invalid one, which means no date.
    auto book = [&mainForm, form](const char* item, int code, bool today) {
        if (QAction* action = mainForm.menuItem(QString::fromLatin1(item))) {
            action->setEnabled(true);
            QObject::connect(action, &QAction::triggered, form, [form, code, today] {
                form->Enter2RefBook(code, QString(), 0, today ? QDate::currentDate() : QDate());
            });
        }
    };
    book("N3", rcMES, true);
    book("N33", rcMESReanim, false);
    book("N5", rcKoiki, true);
    // Institutions, their parties and the nozologies.
    book("N1", rcLicencesLPU, false);
    book("N36", rcLicencesPol, false);
    book("N2", rcBranches, false);
    book("N4", rcCompanies, false);
    book("N6", rcLPU, false);
    book("N7", rcProfiles, false);
    book("N8", rcTerritories, false);
    book("N9", rcNozologies, false);
    book("N14", rcProfileMatch, false);
    book("N17", rcOperations, false);
    book("N25", rcHolidays, false);
    book("N45", rcDiagGroups, false);
    book("N102", rcKSGExtra, false);
    book("N18", rcAllTables, false);
    book("N68", rcVeterans, false);
    book("btn_drugs", rcDrugs, false);
    // Plans.
    book("N10", rcPlanProfiles, false);
    book("N100", rcPlanBeds, false);
    book("N11", rcPlanCommon, false);
    // Requisites of the fund, the health authority and the insurers.
    book("N27", rcFundRequisites, false);
    book("N39", rcAuthorityRequisites, false);
    book("N42", rcInsurerRequisites3, false);
    book("N43", rcInsurerRequisites2, false);
    book("N73", rcInsurerRequisites5, false);

    auto dated = [&mainForm, form, dm](const char* item, int page, const char* caption) {
        if (QAction* action = mainForm.menuItem(QString::fromLatin1(item))) {
            action->setEnabled(true);
            // The caption is captured as a pointer, so it has to outlive the connection, as the
            // string literals below do.
            QObject::connect(action, &QAction::triggered, form, [form, dm, page, caption] {
                TfmNewRef window(*dm, *form->FormMESWork, form->parentWidget());
                window.Enter2NewRef(page, QString::fromUtf8(caption));
                // The window lives on the stack, so this call must block until it is closed.
                platform::ui::execModal(window);
            });
        }
    };
    dated("N89", TfmNewRef::KsgPage, "Справочник КСГ");
    dated("N93", TfmNewRef::OneChannelPage, "Одноканальное финансирование");
    return form;
}

} // namespace refbooks
