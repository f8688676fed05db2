// Analysis 39 run from its form offscreen: the form stands on institution
// 27, the origin choice reaches the query, and the workbook is shown.
#include "../WorkbookFixture.h"

#include "workbooks/form/AnGUZOForm.h"
#include "workbooks/form/RadioGroup.h"
#include "workbooks/services/ServiceSummary.h"

#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/BuildPaths.h"
#include "support/MainWindowStart.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace workbooks;

namespace {

// Prepares the rows through the fixture, hands the database file over to a data module, then
// drives the form from a modal handler. The first run has to end in a message and the second in a
// workbook, which is reopened from its file and checked.
TEST(ServiceSummaryForm, RunFromTheFormOfTheNumber) {
    WorkbookFixture fixture;
    for (const char* statement :
         {"INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
          "SEE2) VALUES (402, 27, 4, 1, '1', '01.04.2025', '30.04.2025', 1, 1)",
          "INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (4021, 402, "
          "'Гость', 'Олег', '03.03.1970', '9999')",
          "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, OCNCOST) VALUES (4021, 4021, "
          "402, 1, 1, 1, 27000)",
          "INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO) VALUES (1, 4021, 402, 1, "
          "'A1626093', 1)"}) {
        platform::fb::Query(fixture.db(), QString::fromUtf8(statement)).exec();
    }
    testsupport::NoMainWindowHooks hooks;
    testsupport::TempDir folder;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
    // The run state is shared by the whole process, so it is reset before the settings below and
    // again at the end; otherwise the year, pay mode and template path would carry over between
    // tests.
    core::ResetRunState();
    core::runState().setWorkYear(2025);
    core::runState().switchPayMode(1);
    core::runState().setExcelPath(testsupport::builtTemplates());
    // Shown workbooks are recorded in a list instead of being opened on the desktop. The list is
    // static, so it is cleared for the count below to start at zero.
    platform::sheet::Workbook::setDesktopOpening(false);
    platform::sheet::Workbook::clearShownFiles();
    core::TZrDBase zr(hooks, folder.path());
    // The fixture lets go of the database before the data module attaches to the same file; rows
    // have to be inserted before this point.
    fixture.db().detach();
    platform::fb::ConnectParams params;
    params.path = fixture.path();
    zr.MainSDB().attach(params);
    zr.LPUSQL()->open(zr.MainSDB());
    zr.MONTH()->open(zr.MainSDB());
    // The list stands on institution 3 on purpose. The heading checked below names institution 27,
    // so the form itself must have moved there for analysis 39.
    zr.LPUSQL()->locate(QStringLiteral("ID"), 3);

    TfmAnGUZO form(zr, WorkbookHooks{[] { return 1; }, {}});
    // Stands in for the user while the form is modal. It must be registered before Enter2Analiz,
    // which returns once the handler has given its result.
    platform::ui::ScopedModalHandler modal([&form](QDialog&) {
        // Combo indexes count from zero, so 3 is April.
        form.DBCFrom->setCurrentIndex(3);
        form.DBCTo->setCurrentIndex(3);
        // Local patients only: the one service row is another region's.
        form.rgIng->setItemIndex(1);
        form.BitBtn2->click();
        form.rgIng->setItemIndex(2);
        form.BitBtn2->click();
        return static_cast<int>(QDialog::Rejected);
    });
    form.Enter2Analiz(39);

    // One message from the local run and none from the second; a second message would mean that
    // the new origin choice did not reach the query.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QString::fromUtf8(kNoAcceptedRegisters));
    const QStringList files = platform::sheet::Workbook::shownFiles();
    ASSERT_EQ(files.size(), 1);
    auto book = platform::sheet::Workbook::open(files.first());
    EXPECT_EQ(book->sheet(1).cell(2, 1).text(),
              QStringLiteral("Госпиталь ветеранов иногороднее население"));
    EXPECT_EQ(sheetRow(book->sheet(1), 7, 1, 3), QStringLiteral("1|Гость|Олег"));
    core::ResetRunState();
}

} // namespace
