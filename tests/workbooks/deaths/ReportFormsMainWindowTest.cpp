// The report forms' items of the main window on the test-scale year.
#include "workbooks/address/FormAdresRegZ.h"
#include "workbooks/deaths/FormAnSmert.h"
#include "workbooks/district/AdrsRegZ2.h"
#include "workbooks/form/WorkbooksInstall.h"
#include "workbooks/insurers/CMOU.h"
#include "workbooks/sheets/FormCMTL.h"
#include "workbooks/summary/FormSvod.h"

#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/MainWindowStart.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs the report forms from the menu of the real main window, with the templates and the workbook
// module set up as for a user but without opening files on the desktop. The menu items are
// triggered one after another, modal forms are recorded and closed at once, and the address form
// is then run from its own controls.
class ReportFormsMainWindowTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked before
        // going on.
        if (IsSkipped()) {
            return;
        }
        core::runState().setExcelPath(testsupport::builtTemplates());
        platform::sheet::Workbook::setDesktopOpening(false);
        platform::sheet::Workbook::clearShownFiles();
    }
};

TEST_F(ReportFormsMainWindowTest, EveryItemOpensItsForm) {
    const workbooks::ReportForms forms = workbooks::InstallReportForms(*mainForm, {});
    QStringList shown;
    // Without this handler the first modal form would wait for a user and block the loop.
    platform::ui::ScopedModalHandler modal([&shown](QDialog& dialog) {
        shown << dialog.objectName();
        return static_cast<int>(QDialog::Rejected);
    });
    for (const char* item : {"N37", "N921", "N38", "N81", "N52", "N30"}) {
        QAction* action = mainForm->menuItem(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        EXPECT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }
    // Four of the six items open modal forms; the other two windows stay open and are checked by
    // visibility.
    EXPECT_EQ(shown, (QStringList{"fAnSmert", "fAdrRegZ2", "fAdresRegZ", "FCMO"}));
    EXPECT_TRUE(forms.sheets->isVisible());
    EXPECT_TRUE(forms.summary->isVisible());

    // The address list of the institution under the main window's cursor.
    forms.address->DBLCBFrom->setCurrentIndex(0);
    forms.address->DBLCBTo->setCurrentIndex(11);
    forms.address->BitBtn2->click();
    EXPECT_EQ(responder.lastText(), "Формирование завершено");
    EXPECT_EQ(platform::sheet::Workbook::shownFiles().size(), 1);
}

} // namespace
