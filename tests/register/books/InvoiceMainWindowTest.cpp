/*
 * Runs two menu items of the main window from end to end on a generated year. SetUp plugs the two
 * features into the window and points them at the built templates; the tests then trigger the
 * items as a user would. One test compares the workbook written with a sum taken straight from the
 * database, the other checks which dialog comes up.
 */
#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/main/MainFormU.h"
#include "core/startup/SelectYearU.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/books/InvoiceRegister.h"
#include "register/books/InvoiceRegisterMenu.h"
#include "register/books/Umid_KD.h"
#include "support/BuildPaths.h"
#include "support/MainWindowStart.h"
#include "support/TestData.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace sheet = platform::sheet;
namespace ui = platform::ui;

namespace {

// The main window on a copy of the generator's test-scale year, with the
// invoice register and the book of average stays plugged in.
class InvoiceMainWindowTest : public testsupport::MainWindowTest {
protected:
    reg::TFmid_KD* midKd = nullptr;

    void SetUp() override {
        MainWindowTest::SetUp();
        // A skip in the base SetUp ends only that function, so without this return the lines below
        // would go on without a prepared window.
        if (IsSkipped()) {
            return;
        }
        reg::InstallInvoiceRegister(*mainForm);
        midKd = reg::InstallMidKd(*mainForm);
        core::runState().setExcelPath(testsupport::builtTemplates());
        sheet::Workbook::setDesktopOpening(false);
        // The list of shown files is shared by all workbooks, and the test below expects exactly
        // one entry in it.
        sheet::Workbook::clearShownFiles();
    }

    void TearDown() override { core::ResetRunState(); }
};

TEST_F(InvoiceMainWindowTest, InvoiceItemBuildsTheMonthOfTheChosenReport) {
    auto* reports = mainForm->ZrDBase->Reports();
    ASSERT_FALSE(reports->isEmpty());
    const int month = reports->value("DATE_BEG").toDate().month();
    QAction* item = mainForm->menuItem("N76");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_EQ(sheet::Workbook::shownFiles().size(), 1);
    auto book = sheet::Workbook::open(sheet::Workbook::shownFiles().last());
    sheet::Worksheet& sp = book->sheet("СП");
    EXPECT_EQ(sp.cell(4, 1).text(),
              "Реестр счетов, предъявленных учреждениями здравоохранения за " +
                  core::MonthName(month) + " 2025 г.");

    // The rows add up to the month's paid bed-days of every coded institution.
    platform::fb::Query total(mainForm->ZrDBase->MainSDB(),
                              "select sum(m.kdoms) from reports r join mtl m on m.repn=r.repn "
                              "join lpu l on l.id=r.lpu join lpu_mcod lm on lm.lpu_id=l.id "
                              "where r.tip_stac=1 and r.oplat=1 and m.oplat=1 and r.see1=1 and "
                              "r.see2=1 and l.id2 is not null and "
                              "extract(month from r.date_beg)>=:m and "
                              "extract(month from r.date_end)<=:m");
    total.setParam("m", month);
    double written = 0;
    // NextInvoiceRow steps over the subtotal rows, for example from 34 to 36. Plain counting would
    // add the subtotals to the rows they sum up.
    for (int row = reg::kInvoiceFirstRow; row <= sp.lastRow(); row = reg::NextInvoiceRow(row)) {
        written += sp.cell(row, 4).number();
    }
    // Two empty results would also be equal, so the sum must be above zero for the comparison to
    // mean something.
    EXPECT_GT(written, 0);
    EXPECT_DOUBLE_EQ(written, total.open().number(0, 0));
    EXPECT_TRUE(responder.messages().isEmpty()) << responder.lastText().toStdString();
}

TEST_F(InvoiceMainWindowTest, AverageStayItemShowsTheBook) {
    QAction* item = mainForm->menuItem("N99");
    ASSERT_TRUE(item->isEnabled());
    bool shown = false;
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        // The checks in the handler run only if a dialog opens. The flag makes the test fail when
        // none does.
        shown = true;
        EXPECT_EQ(&dialog, midKd);
        EXPECT_EQ(dialog.windowTitle(), "Средняя продолжительность лечения");
        return int(QDialog::Rejected);
    });
    item->trigger();
    EXPECT_TRUE(shown);
}

} // namespace
