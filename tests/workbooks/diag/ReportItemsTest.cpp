// The main window's ways into morbidity, the data-entry workbook and
// ОКС/ОНМК, on the test-scale year.
#include "workbooks/diag/AnDiagForm.h"
#include "workbooks/form/WorkbooksInstall.h"
#include "workbooks/inputdata/InputDataForm.h"
#include "workbooks/oks/OksOnmkForm.h"

#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "refbooks/window/InstallRefBooks.h"
#include "refbooks/window/RefBooksU.h"
#include "support/BuildPaths.h"
#include "support/MainWindowStart.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks that a button of the reference-book window and two main-window menu items open their
// dialogs, and that the first dialog produces a readable workbook. The opened dialogs go to a
// modal handler that notes their names, runs the morbidity one and rejects it. The outcome is then
// read from the process-wide list of shown files, which SetUp empties beforehand.
class ReportItemsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A skip in the base SetUp leaves that function but not this one, so it is asked for here
        // before the run state is touched.
        if (IsSkipped()) {
            return;
        }
        core::runState().setExcelPath(testsupport::builtTemplates());
        platform::sheet::Workbook::setDesktopOpening(false);
        platform::sheet::Workbook::clearShownFiles();
    }
};

TEST_F(ReportItemsTest, TheItemsAndTheBookButtonOpenTheirWindows) {
    refbooks::TRefBooksForm* books = refbooks::InstallRefBooks(*mainForm);
    ASSERT_NE(books->BitBtn2, nullptr);
    EXPECT_FALSE(books->BitBtn2->isEnabled()) << "greyed while nothing is handed over";
    books->setDiagAnalysis(workbooks::InstallDiagInputOks(*mainForm));
    EXPECT_TRUE(books->BitBtn2->isEnabled());
    EXPECT_TRUE(mainForm->menuItem(QStringLiteral("econOKS_ONMK"))->isEnabled());
    // The data-entry item shows when the book of the settings exists.
    mainForm->setInputDataN59Visible(true);
    EXPECT_TRUE(mainForm->menuItem(QStringLiteral("N59"))->isEnabled());

    QStringList shown;
    // The handler must be in place before the first click, because it answers the dialogs in the
    // user's stead.
    platform::ui::ScopedModalHandler modal([&shown](QDialog& dialog) {
        shown << dialog.objectName();
        if (auto* diag = qobject_cast<workbooks::TfmAnDiag*>(&dialog)) {
            // The whole region for the whole year of the generated data.
            diag->BitBtn1->click();
        }
        return static_cast<int>(QDialog::Rejected);
    });
    books->BitBtn2->click();
    mainForm->menuItem(QStringLiteral("econOKS_ONMK"))->trigger();
    mainForm->menuItem(QStringLiteral("N59"))->trigger();
    EXPECT_EQ(shown, (QStringList{"fmAnDiag", "fmOKS_ONMK", "fmInputData"}));
    // Asserted, not expected: first() below needs a non-empty list. One file, since the other two
    // dialogs are closed without a run.
    ASSERT_EQ(platform::sheet::Workbook::shownFiles().size(), 1)
        << responder.lastText().toStdString();
    auto book = platform::sheet::Workbook::open(platform::sheet::Workbook::shownFiles().first());
    EXPECT_FALSE(book->sheet(1).cell(5, 2).text().isEmpty()) << "an institution's row";
    EXPECT_FALSE(book->sheet(1).cell(3, 3).text().isEmpty()) << "a group of the book";
}

} // namespace
