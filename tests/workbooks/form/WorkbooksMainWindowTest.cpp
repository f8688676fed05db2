// The analysis items of the main window on the test-scale year: built
// numbers are offered and run, the others stay greyed.
#include "workbooks/form/AnGUZOForm.h"
#include "workbooks/form/WorkbooksInstall.h"

#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/MainWindowStart.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Runs two analysis items through the main window while keeping the workbooks they make off the
// desktop. SetUp points the run state at the built templates, empties the static list of shown
// files and installs the workbooks with a callback that appends both ends of a month range to
// invoiceMonths. The test answers each options form from a modal handler, then checks what the two
// runs left in that list and in invoiceMonths.
class WorkbooksMainWindowTest : public testsupport::MainWindowTest {
protected:
    QList<int> invoiceMonths;

    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        core::runState().setExcelPath(testsupport::builtTemplates());
        platform::sheet::Workbook::setDesktopOpening(false);
        platform::sheet::Workbook::clearShownFiles();
        workbooks::InstallWorkbooks(*mainForm,
                                    [this](int from, int to) { invoiceMonths << from << to; });
    }
};

TEST_F(WorkbooksMainWindowTest, ItemsOfBuiltNumbersRunTheirWorkbooks) {
    EXPECT_TRUE(mainForm->menuItem(QStringLiteral("N54"))->isEnabled());  // 20
    EXPECT_TRUE(mainForm->menuItem(QStringLiteral("N124"))->isEnabled()); // 81
    EXPECT_TRUE(mainForm->menuItem(QStringLiteral("N01"))->isEnabled());  // 24
    EXPECT_TRUE(mainForm->menuItem(QStringLiteral("N103"))->isEnabled()); // 53

    mainForm->RadioButtonS2->setChecked(true);
    int shown = 0;
    platform::ui::ScopedModalHandler modal([&shown](QDialog& dialog) {
        // The cast is unchecked, so no dialog of another type may open while this handler is in
        // scope.
        auto& form = static_cast<workbooks::TfmAnGUZO&>(dialog);
        ++shown;
        // The main window's second care type chooses "При поликлинике".
        EXPECT_EQ(form.Options().rgTS, 1);
        form.DBCFrom->setCurrentIndex(0);
        // Indexes 0 and 11 span the whole year; the callback gets them as months 1 and 12.
        form.DBCTo->setCurrentIndex(11);
        form.BitBtn2->click();
        return static_cast<int>(QDialog::Rejected);
    });
    mainForm->menuItem(QStringLiteral("N54"))->trigger();
    mainForm->menuItem(QStringLiteral("N162"))->trigger(); // 77
    EXPECT_EQ(shown, 2);
    // Two forms were answered but one file is expected, the other run ending in the callback. The
    // assertion also guards first() below against an empty list.
    ASSERT_EQ(platform::sheet::Workbook::shownFiles().size(), 1);
    auto book = platform::sheet::Workbook::open(platform::sheet::Workbook::shownFiles().first());
    EXPECT_FALSE(book->sheet(1).cell(5, 2).text().isEmpty()) << "an institution's row";
    EXPECT_EQ(invoiceMonths, (QList<int>{1, 12}));
    EXPECT_TRUE(responder.messages().isEmpty()) << responder.lastText().toStdString();
}

} // namespace
