/*
 * Drives the mark-clearing dialog against a database and compares every case's mark before and
 * after. SetUp builds four registers whose case ids encode register and mark, so that the expected
 * value of a row can be computed from its id. A modal handler plays the user while ShowClearMarks
 * runs; marks() then reads the table back, and resetMarks() restores the marks between rounds that
 * share one database. The mapping from boxes to marks is also tested alone, without a database.
 */
#include "core/admin/ClearUnit.h"
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace core;
namespace ui = platform::ui;
using platform::fb::Query;

namespace {

// Register 1 is accepted and paid by ОМС and holds one case of every mark
// (id = 100 + mark, and 199 without a mark); register 2 is accepted but paid
// from the budget, register 3 is not accepted by the economists and register
// 4 is accepted and paid as ВМП; each of them holds one case of every mark
// as well (id = register * 100 + mark).
class ClearMarksTest : public testsupport::DataModuleTest {
protected:
    // Each mark must stay below 100 and differ from 99: the id is repn * 100 + mark, resetMarks()
    // takes the mark back with mod 100, and 199 is kept for the case without a mark.
    static constexpr int kMarks[] = {0, 10, 20, 21, 30, 40};

    void SetUp() override {
        ResetRunState();
        QString script;
        const struct {
            int repn, oplat, see2;
        } reports[] = {{1, 1, 1}, {2, 2, 1}, {3, 1, 0}, {4, 6, 1}};
        for (const auto& r : reports) {
            script += QStringLiteral("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, "
                                     "DATE_BEG, DATE_END, SEE1, SEE2) values (%1, 10, 1, %2, '0', "
                                     "'01.03.2024', '31.03.2024', 1, %3);")
                          .arg(r.repn)
                          .arg(r.oplat)
                          .arg(r.see2);
            for (int mark : kMarks) {
                script += QStringLiteral(
                              "insert into STACION (ID_ILL, REPN, VASEXP) values (%1, %2, %3);")
                              .arg(r.repn * 100 + mark)
                              .arg(r.repn)
                              .arg(mark);
            }
        }
        script += "insert into STACION (ID_ILL, REPN) values (199, 1);";
        openDataModule(script);
    }

    // Case id -> mark (-1 for none).
    std::map<int, int> marks() {
        // An empty VASEXP is read as -1 because 0 is itself a mark and the two must stay
        // distinguishable.
        const auto t =
            Query(zr->MainSDB(), QStringLiteral("select ID_ILL, coalesce(VASEXP, -1) from STACION"))
                .open();
        std::map<int, int> result;
        for (int row = 0; row < t.rowCount(); ++row) {
            result[static_cast<int>(t.integer(row, 0))] = static_cast<int>(t.integer(row, 1));
        }
        return result;
    }

    void resetMarks() {
        // Id 421 gets mod(421, 100) = 21 again. Case 199 is left out, as it would otherwise
        // receive mark 99.
        year.run("update STACION set VASEXP = mod(ID_ILL, 100) where ID_ILL <> 199;");
    }
};

} // namespace

TEST(ClearedMarks, OnlyTickedBoxesGiveMarks) {
    // The lists are compared with their order, so 30 has to come before 20, 21 and 10.
    EXPECT_EQ(ClearedMarks(true, false, false, false), (QList<int>{40}));
    EXPECT_EQ(ClearedMarks(false, true, true, true), (QList<int>{30, 20, 21, 10}));
    EXPECT_TRUE(ClearedMarks(false, false, false, false).isEmpty());
}

TEST_F(ClearMarksTest, ClearsChosenMarksOfAcceptedNonBudgetRegistersOnly) {
    const struct {
        bool letal, ovShort, repeat, ovLong;
        std::set<int> cleared; // marks of registers 1 and 4 that become empty
    } cases[] = {
        // Mark 0 stays whatever is ticked; "Повторные" takes 20 and 21.
        {true, false, false, false, {40}},
        {false, true, true, false, {30, 20, 21}},
        {true, true, true, true, {40, 30, 20, 21, 10}},
        {false, false, false, false, {}},
    };
    for (const auto& c : cases) {
        resetMarks();
        // The handler must exist before ShowClearMarks is called, since it acts on the dialog
        // while that call is running. The click on OK sets the result that is handed back.
        ui::ScopedModalHandler modal([&](QDialog& shown) {
            auto& f = static_cast<TClearForm&>(shown);
            EXPECT_EQ(f.windowTitle(), "Сброс отметок о выборках");
            f.cbLetal->setChecked(c.letal);
            f.cbOvShort->setChecked(c.ovShort);
            f.cbRepeat->setChecked(c.repeat);
            f.cbOvLong->setChecked(c.ovLong);
            f.btnOK->click();
            return shown.result();
        });
        ShowClearMarks(*zr);

        const auto now = marks();
        for (int repn : {1, 2, 3, 4}) {
            for (int mark : kMarks) {
                // With the short-stay and repeat boxes ticked, id 420 is expected to become -1,
                // while id 220 of the budget register keeps 20.
                const bool clears = (repn == 1 || repn == 4) && c.cleared.count(mark) > 0;
                EXPECT_EQ(now.at(repn * 100 + mark), clears ? -1 : mark)
                    << "register " << repn << " mark " << mark << " boxes " << c.letal << c.ovShort
                    << c.repeat << c.ovLong;
            }
        }
        EXPECT_EQ(now.at(199), -1);
    }
    // Covers all four rounds, including the one accepted with no box ticked.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ClearMarksTest, CancelClearsNothing) {
    ui::ScopedModalHandler modal([](QDialog& shown) {
        auto& f = static_cast<TClearForm&>(shown);
        // The box is ticked before cancelling, so case 140 would lose its mark if the choice were
        // applied regardless of the button.
        f.cbLetal->setChecked(true);
        f.btnCancel->click();
        return shown.result();
    });
    ShowClearMarks(*zr);
    EXPECT_EQ(marks().at(140), 40);
    EXPECT_EQ(marks().at(100), 0);
}
