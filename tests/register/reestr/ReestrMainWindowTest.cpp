/*
 * Opens the register through the main window's button on generated data and compares what it shows
 * with figures the test reads by its own SQL. The fixture starts the main window and installs the
 * register first. The test then chooses a report row, computes the expected figures for it and
 * clicks the button. The checks on the window run inside a modal handler while the dialog is up,
 * so the expected values have to be ready before the click.
 */
#include "core/data/RunState.h"
#include "core/main/MainFormU.h"
#include "core/startup/SelectYearU.h"
#include "platform/fb/Query.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/reestr/FormReestrU.h"
#include "support/GridChecks.h"
#include "support/MainWindowStart.h"
#include "support/TestData.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace ui = platform::ui;
using platform::fb::Query;

namespace {

// The main window on a copy of the generator's test-scale year, with the
// register plugged in as the program does it.
class ReestrMainWindowTest : public testsupport::MainWindowTest {
protected:
    reg::TFormReestr* reestr = nullptr;

    void SetUp() override {
        MainWindowTest::SetUp();
        // A skip raised in the base set-up only returns from that function, so control comes back
        // here and mainForm must not be used until the skip is ruled out.
        if (IsSkipped()) {
            return;
        }
        reestr = reg::InstallReestr(*mainForm);
    }

    void TearDown() override { core::ResetRunState(); }

    // Binds :repn, so each statement passed in needs that parameter, and reads the first column of
    // the first row as an integer.
    qint64 scalar(const QString& sql, qint64 repn) {
        Query q(mainForm->ZrDBase->MainSDB(), sql);
        q.setParam("repn", repn);
        return q.open().integer(0, 0);
    }
};

} // namespace

TEST_F(ReestrMainWindowTest, RegisterButtonOpensTheChosenReport) {
    auto* reports = mainForm->ZrDBase->Reports();
    ASSERT_FALSE(reports->isEmpty());
    // The report with the most cases of the first institution.
    int best = 0;
    // Starting at -1 lets a report with 0 cases win, and the strict comparison keeps the first of
    // equals: counts 3, 7, 7 choose row 1.
    qint64 bestCases = -1;
    for (int row = 0; row < reports->rowCount(); ++row) {
        const qint64 cases = reports->table().integer(row, "CNT_CASES");
        if (cases > bestCases) {
            bestCases = cases;
            best = row;
        }
    }
    reports->setCurrentRow(best);
    const qint64 repn = reports->value("REPN").toLongLong();
    // The join can give several sheets for one case, hence the distinct count.
    const qint64 cases = scalar("select count(distinct s.id_ill) from stacion s join reports r on "
                                "r.repn = s.repn join mtl m on m.id_ill = s.id_ill and m.oplat = "
                                "r.oplat and m.nom_mtl = s.mtlcnt where s.repn = :repn",
                                repn);
    // With exists instead of a join, a case with two matching sheets still adds its kdmtl once.
    const qint64 kd = scalar("select sum(s.kdmtl) from stacion s where s.repn = :repn and exists "
                             "(select * from mtl m join reports r on r.repn = s.repn where "
                             "m.id_ill = s.id_ill and m.oplat = r.oplat)",
                             repn);
    const bool hasFfoms = scalar("select count(*) from mtl m join reports r on r.repn = m.repn and "
                                 "m.oplat = r.oplat where m.repn = :repn and m.mod_ffoms_cost > 0",
                                 repn) > 0;
    // The checks in the handler do not run if no dialog appears; this flag makes that a failure.
    bool opened = false;
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        opened = true;
        EXPECT_EQ(&dialog, reestr);
        EXPECT_TRUE(reestr->isReestrOpen()) << reestr->lastError().toStdString();
        EXPECT_EQ(reestr->shownRows().size(), cases);
        testsupport::expectColumnsWhole(*reestr->RxDBGrid2, "register");
        testsupport::expectColumnsWhole(*reestr->RxDBGrid1, "register's sheets");
        // The " (" after the number stops an expected 12 from matching a label that starts with
        // 120.
        EXPECT_TRUE(reestr->LabelILL->text().startsWith(QString::number(cases) + " ("));
        EXPECT_EQ(reestr->LabelKD->text(), QString::number(kd));
        EXPECT_EQ(!reestr->RxDBGrid2->isColumnHidden(reestr->reestrModel().columnOf("FFOMS")),
                  hasFfoms);
        EXPECT_EQ(reestr->value("REPN").toLongLong(), repn);
        EXPECT_GT(reestr->detailModel().rowCount(), 0);
        // Sorting by cost: the first row costs the least.
        reestr->action("N10")->trigger();
        const QList<int> rows = reestr->shownRows();
        // GoogleTest's ASSERT macros return without a value, which a lambda returning int cannot
        // do, so the emptiness check is followed by an if that guards first() and last().
        EXPECT_FALSE(rows.isEmpty());
        if (!rows.isEmpty()) {
            EXPECT_LE(reestr->valueAt(rows.first(), "MTLCOSTMTL").toDouble(),
                      reestr->valueAt(rows.last(), "MTLCOSTMTL").toDouble());
        }
        return int(QDialog::Rejected);
    });
    mainForm->SpeedButtonReestr->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(responder.messages().isEmpty()) << responder.lastText().toStdString();
}
