/*
 * Presses the breakdown buttons of a running main window and checks which dialogs open, in what
 * order and for which report. The fixture installs the register, then the history on top of it,
 * then the breakdowns on top of the history. In place of a user, a modal handler records each
 * dialog, checks its contents and, when the dialog is the history, presses that window's own
 * buttons.
 */
#include "core/data/RunState.h"
#include "core/main/MainFormU.h"
#include "core/startup/SelectYearU.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/breakdowns/Breakdowns.h"
#include "register/breakdowns/FormCompanyU.h"
#include "register/breakdowns/FormProfileU.h"
#include "register/history/FormHistoryU.h"
#include "register/reestr/FormReestrU.h"
#include "support/MainWindowStart.h"
#include "support/TestData.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace ui = platform::ui;

namespace {

// The main window on a copy of the generator's test-scale year, with the
// register, the report history and the breakdowns plugged in as the
// program does it.
class BreakdownMainWindowTest : public testsupport::MainWindowTest {
protected:
    reg::TFormHistory* history = nullptr;
    reg::BreakdownWindows windows;

    void SetUp() override {
        MainWindowTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this test the lines
        // below would run on a main window that may not be there.
        if (IsSkipped()) {
            return;
        }
        history = reg::InstallHistory(*mainForm, *reg::InstallReestr(*mainForm));
        windows = reg::InstallBreakdowns(*mainForm, history);
    }

    void TearDown() override { core::ResetRunState(); }
};

} // namespace

TEST_F(BreakdownMainWindowTest, MainWindowAndHistoryButtonsOpenTheBreakdownsOfTheirReport) {
    mainForm->rbOMS->click();
    core::ReportList* reports = mainForm->ZrDBase->Reports();
    ASSERT_FALSE(reports->isEmpty());
    const QString lpuName = mainForm->ZrDBase->LPUSQL()->value("NAME").toString();
    const qint64 repn = reports->value("REPN").toLongLong();

    QList<QDialog*> shown;
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        shown << &dialog;
        EXPECT_EQ(mainForm->ZrDBase->ReportsAll()->value("REPN").toLongLong(), repn);
        if (&dialog == windows.profile) {
            EXPECT_EQ(windows.profile->LabelLPU->text(), lpuName);
            EXPECT_GT(windows.profile->model().rowCount(), 0);
        } else if (&dialog == windows.company) {
            EXPECT_EQ(windows.company->LabelLPU->text(), lpuName);
            EXPECT_GT(windows.company->TotalCases, 0);
        } else if (&dialog == history) {
            // The history's current report is the one the breakdowns take.
            EXPECT_TRUE(mainForm->ZrDBase->ReportsAll()->locate("REPN", repn));
            EXPECT_TRUE(history->BitBtn2->isEnabled());
            EXPECT_TRUE(history->BitBtn3->isEnabled());
            // The history is still being handled here, so each click enters this same handler
            // again. That is why the recorded order is history, profile, company.
            history->BitBtn2->click();
            history->BitBtn3->click();
        }
        return int(QDialog::Rejected);
    });
    mainForm->SpeedButton1->click();
    mainForm->SpeedButton2->click();
    EXPECT_EQ(shown, (QList<QDialog*>{windows.profile, windows.company}));

    // Emptied so that the second comparison sees only what the history button opened.
    shown.clear();
    mainForm->SBHistory->click();
    EXPECT_EQ(shown, (QList<QDialog*>{history, windows.profile, windows.company}));
}
