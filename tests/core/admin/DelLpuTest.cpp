/*
 * Checks the dialog that leaves one chosen institution and deletes all others. SetUp fills LPU and
 * opens the hospital list that feeds the combo box; prune() plays the user, and institutions()
 * reads what is left in the table. The tests follow the three ways out: a successful deletion with
 * its message, no choice or a cancel, and an engine error halfway through. The last one also shows
 * that the deletion is all or nothing.
 */
#include "core/admin/uDelLpu.h"
#include "core/data/LpuSql.h"
#include "core/data/RunState.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace core;
namespace ui = platform::ui;
using platform::fb::Query;

namespace {

// Three hospitals and a polyclinic (not in the list of hospitals, deleted
// all the same); a register of hospital 10 that outlives its institution.
class DelLpuTest : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        ResetRunState();
        openDataModule(
            "insert into LPU (ID, NAME, IS_STAC) values (10, 'ГБ1', 1);"
            "insert into LPU (ID, NAME, IS_STAC) values (20, 'ЦРБ  ', 1);"
            "insert into LPU (ID, NAME, IS_STAC) values (30, 'ГБ3', 1);"
            "insert into LPU (ID, NAME, IS_STAC) values (40, 'Поликлиника', 0);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
            "SEE1, SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);");
        // The list has to be open before the dialog is shown. Its filter drops institution 40,
        // hence three combo rows for four rows in LPU.
        zr->LPUSQL()->setSql(zr->LpuSqlFor(QString::fromLatin1(LpuWhereWithHospital)));
        zr->LPUSQL()->open(zr->MainSDB());
    }

    QList<int> institutions() {
        // Sorted by ID so that the result can be compared directly with an ordered list such as
        // kAll.
        const auto t =
            Query(zr->MainSDB(), QStringLiteral("select ID from LPU order by ID")).open();
        QList<int> ids;
        for (int row = 0; row < t.rowCount(); ++row) {
            ids << static_cast<int>(t.integer(row, 0));
        }
        return ids;
    }

    // Shows the dialog, picks the combo row (-1: none) and presses the button
    // with the given text.
    void prune(int comboRow, const QString& button) {
        ui::ScopedModalHandler modal([&](QDialog& shown) {
            auto& f = static_cast<TfmDellpu&>(shown);
            EXPECT_EQ(f.windowTitle(), "Удаление лишних ЛПУ");
            EXPECT_EQ(f.lpucb->currentText(), "") << "nothing is chosen at first";
            EXPECT_EQ(f.lpucb->count(), 3);
            f.lpucb->setCurrentIndex(comboRow);
            // The button is found by its exact caption, so the captions passed to prune() must
            // match those of the dialog, "Отмена" included.
            for (QAbstractButton* b : f.buttons->buttons()) {
                if (b->text() == button) {
                    b->click();
                }
            }
            return shown.result();
        });
        ShowDelLpu(*zr);
    }
};

const QList<int> kAll{10, 20, 30, 40};

} // namespace

TEST_F(DelLpuTest, KeepsOnlyTheChosenInstitution) {
    // Combo row 1 is institution 20; rows count from 0 over the hospitals 10, 20 and 30.
    prune(1, QStringLiteral("OK"));
    EXPECT_EQ(institutions(), QList<int>{20});
    // The list that was opened in SetUp shows the deletion too, not only the table.
    EXPECT_EQ(zr->LPUSQL()->rowCount(), 1);
    ASSERT_EQ(dialogs.messages().size(), 1);
    const ui::Message& m = dialogs.messages().first();
    // The name is stored with two trailing blanks, 'ЦРБ  ', and the message has to show it without
    // them.
    EXPECT_EQ(m.text, "Все ЛПУ, кроме ЦРБ, были успешно удалены");
    EXPECT_EQ(m.title, "Информация");
    EXPECT_EQ(m.icon, ui::Icon::Information);
    // Registers name institutions without a foreign key and stay.
    EXPECT_EQ(
        Query(zr->MainSDB(), QStringLiteral("select count(*) from REPORTS")).open().integer(0, 0),
        1);
}

TEST_F(DelLpuTest, NoChoiceOrCancelDeletesNothingAndSaysNothing) {
    prune(-1, QStringLiteral("OK"));
    // Here a row is chosen, so only the button keeps the institutions from being deleted.
    prune(0, QStringLiteral("Отмена"));
    EXPECT_EQ(institutions(), kAll);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DelLpuTest, FailureDeletesNothingAndReachesTheCaller) {
    // Institution 30 refuses to go, after 10 was already deleted.
    year.run("create exception E_KEEP 'kept';"
             "set term ^;"
             "create trigger LPU_KEEP30 for LPU before delete as begin"
             " if (old.ID = 30) then exception E_KEEP; end^"
             "set term ;^");
    // The error passes through ShowDelLpu and prune() to the test. Finding 10 present afterwards
    // means that its deletion was rolled back together with the failed one.
    EXPECT_THROW(prune(1, QStringLiteral("OK")), platform::fb::EngineError);
    EXPECT_EQ(institutions(), kAll);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The data module can go on.
    EXPECT_EQ(KeepOnlyInstitution(*zr, 30), "ГБ3");
    // The trigger is still in place but does not fire for 30, because that is now the row being
    // kept.
    EXPECT_EQ(institutions(), QList<int>{30});
}
