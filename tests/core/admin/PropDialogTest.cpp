/*
 * Checks the settings dialog, which edits the sanction folder and the insured-persons folder of
 * the data module. SetUp gives the module known folders, show() runs the dialog with a callback in
 * the user's role, and the tests then read the folders and the two "changed" flags from the
 * module. Accepting writes the edits to the module, while cancelling leaves it alone.
 * FolderOfFile, which cuts a file path down to its folder, is tested separately.
 */
#include "core/admin/uProp.h"
#include "core/data/RunState.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace core;
namespace ui = platform::ui;

namespace {

// A data module on a year database whose sanction folder and
// insured-persons folder were read at the start.
class PropDialogTest : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        ResetRunState();
        openDataModule();
        // The setting must be written before readWorkstationSettings(), which is what brings it
        // into StacionarPath().
        zr->setSetting("Params", "StacionarPath", "/fund/sank/");
        zr->readWorkstationSettings();
        zr->POLIS().setFolder(QStringLiteral("/fund/polis/"));
        zr->ARCHIVE().setFolder(QStringLiteral("/fund/polis/"));
    }

    // Shows the dialog; `act` plays the user and presses a button.
    void show(const std::function<void(TfmProp&)>& act) {
        // The callback has to press a button itself, because the dialog's result is read right
        // after it returns.
        ui::ScopedModalHandler modal([&](QDialog& shown) {
            act(static_cast<TfmProp&>(shown));
            return shown.result();
        });
        ShowPropDialog(*zr);
    }
};

} // namespace

// Both slash and backslash count as separators, and the cut comes after the last one: "/polis.dbf"
// gives "/", and a bare file name gives an empty folder.
TEST(FolderOfFile, KeepsTheClosingSeparator) {
    const struct {
        const char* file;
        const char* folder;
    } cases[] = {
        {"/data/polis/POLIS.DBF", "/data/polis/"},
        {"P:\\Полис\\polis.dbf", "P:\\Полис\\"},
        {"polis.dbf", ""},
        {"/polis.dbf", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOfFile(QString::fromUtf8(c.file)), QString::fromUtf8(c.folder)) << c.file;
    }
}

TEST_F(PropDialogTest, AcceptingWithoutChangesSetsNoFlag) {
    show([](TfmProp& f) {
        EXPECT_EQ(f.windowTitle(), "Настройки программы");
        EXPECT_EQ(f.lbledt1->text(), "/fund/sank/");
        EXPECT_EQ(f.lbledt2->text(), "/fund/polis/");
        f.btn2->click();
    });
    // Accepting alone is not a change. This also shows that the preparation in SetUp raises
    // neither flag.
    EXPECT_FALSE(zr->StacionarPathChanged());
    EXPECT_FALSE(zr->PolPathChanged());
    EXPECT_EQ(zr->StacionarPath(), "/fund/sank/");
}

TEST_F(PropDialogTest, ChosenFileGivesItsFolderAndCancelledChoiceKeepsTheEdit) {
    // Only one answer is queued for two file dialogs, so the second request finds none and counts
    // as cancelled.
    dialogs.answerFile(QStringLiteral("/mnt/new polis/POLIS.DBF"));
    show([](TfmProp& f) {
        f.btn4->click(); // a file is chosen
        f.btn1->click(); // the choice is cancelled
        EXPECT_EQ(f.lbledt2->text(), "/mnt/new polis/");
        EXPECT_EQ(f.lbledt1->text(), "/fund/sank/");
        f.btn2->click();
    });
    ASSERT_EQ(dialogs.fileRequests().size(), 2);
    EXPECT_EQ(dialogs.fileRequests()[0].kind, ui::FileDialogKind::Open);
    EXPECT_TRUE(dialogs.fileRequests()[0].filter.isEmpty());
    // The file dialog opened in the folder that the edit held before the choice.
    EXPECT_EQ(dialogs.fileRequests()[0].directory, "/fund/polis/");

    EXPECT_EQ(zr->POLIS().folder(), "/mnt/new polis/");
    EXPECT_TRUE(zr->PolPathChanged());
    EXPECT_FALSE(zr->StacionarPathChanged());
    // The archive lies beside the register and follows it at once.
    EXPECT_EQ(zr->ARCHIVE().folder(), "/mnt/new polis/");
    // SetUp gave DARCHIVE no folder, so this value can only come from accepting the dialog.
    EXPECT_EQ(zr->DARCHIVE().folder(), "/mnt/new polis/");
}

TEST_F(PropDialogTest, TypedFolderIsStoredAsTypedAndCancelChangesNothing) {
    // Both edits are changed before btn3 cancels, so either of them would show up below if it were
    // stored.
    show([](TfmProp& f) {
        f.lbledt1->setText(QStringLiteral(" C:\\Нет такой\\ "));
        f.lbledt2->setText(QString());
        f.btn3->click();
    });
    EXPECT_FALSE(zr->StacionarPathChanged());
    EXPECT_FALSE(zr->PolPathChanged());
    EXPECT_EQ(zr->StacionarPath(), "/fund/sank/");

    // Each showing starts from the module's values, not from the last edits.
    show([](TfmProp& f) {
        EXPECT_EQ(f.lbledt1->text(), "/fund/sank/");
        f.lbledt1->setText(QStringLiteral(" C:\\Нет такой\\ "));
        f.lbledt2->setText(QString());
        f.btn2->click();
    });
    // The blanks at both ends are kept, and the folder is not required to exist.
    EXPECT_EQ(zr->StacionarPath(), " C:\\Нет такой\\ ");
    EXPECT_TRUE(zr->StacionarPathChanged());
    // An emptied edit is accepted as an empty folder and counts as a change.
    EXPECT_EQ(zr->POLIS().folder(), "");
    EXPECT_TRUE(zr->PolPathChanged());
}
