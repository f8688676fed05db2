/*
 * Checks the data module's queries, the rule and the load for one-channel costs, and the window
 * that drives both, against a year database. The query test fills the tables from one block of SQL
 * and compares sums that can be worked out by hand. The load tests write a small dBase file into a
 * temporary folder, load it and read ONECH_COST back. The window tests press the buttons by
 * calling their handlers, with the file choice, the answers and the dates dialog scripted
 * beforehand.
 */
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "refbooks/data/DMU.h"
#include "refbooks/data/NewRefU.h"
#include "refbooks/data/OneChannelLoad.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/dated/FormMESWorkU.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace refbooks;
using platform::fb::Query;
namespace ui = platform::ui;

namespace {

// Two institutions: 1 has a round-the-clock local register in March with
// two cases (insurers 2778 and 2779; the second a child) and an accepted
// day-care register of a patient of another region; 2 a local day-care
// register in February; register 503 is not accepted and never counts.
const char* const kFixture =
    "insert into LPU (ID, NAME, IN_TRAINIG) values (1, 'Больница А', 1);"
    "insert into LPU (ID, NAME) values (2, 'Больница Б');"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
    "values (500, 1, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 1);"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
    "values (501, 1, 2, 1, '1', '01.03.2025', '31.03.2025', 1, 1);"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
    "values (502, 2, 4, 1, '0', '01.02.2025', '28.02.2025', 1, 1);"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
    "values (503, 1, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 0);"
    "insert into STACION (ID_ILL, REPN, POLIS, VOZRAST) values (5000, 500, '2778', 40);"
    "insert into STACION (ID_ILL, REPN, POLIS, VOZRAST) values (5001, 500, '2779', 10);"
    "insert into STACION (ID_ILL, REPN, POLIS, VOZRAST) values (5010, 501, '2778', 30);"
    "insert into STACION (ID_ILL, REPN, POLIS, VOZRAST) values (5030, 503, '2778', 40);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, MOD_FFOMS_COST, MOD_ZIZAD_COST, "
    "MOD_TRAIN_COST) values (9000, 5000, 500, 1, 1, 10, 100, 50, 20);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, MOD_FFOMS_COST, MOD_ZIZAD_COST, "
    "MOD_TRAIN_COST) values (9001, 5000, 500, 2, 1, 2, 0, 0, 0);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, MOD_FFOMS_COST, MOD_ZIZAD_COST, "
    "MOD_TRAIN_COST) values (9002, 5001, 500, 1, 1, 7, 70, 30, 5);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) values (9003, 5010, 501, 1, 1, 4);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, MOD_FFOMS_COST, MOD_TRAIN_COST) "
    "values (9005, 5030, 503, 1, 1, 99, 999, 999)";

// The order of the members matters: dm is built from year.db() and scope from responder, so each
// must stand after the object it uses. C++ destroys them in reverse, which ends the users first.
// Every test gets a new set of them.
class DataModuleTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    TDM dm{year.db()};
    ui::ScriptedResponder responder;
    ui::ScopedResponder scope{responder};
};

} // namespace

// Parameters stay set between opens, so each query gets its own values once. The period covers the
// whole year, which means that only the acceptance flags, the kind of register and the patient's
// data decide what is left out. The large figures of register 503 (99 days, 999 of money) would
// show in any sum it slipped into.
TEST_F(DataModuleTest, AnalysisQueriesGiveTheFixturesFigures) {
    year.run(kFixture);
    const QDate from(2025, 1, 1), to(2025, 12, 31);

    // Institutions with accepted round-the-clock ОМС registers: only 1.
    dm.list_lpu.setParam("ts", 1);
    dm.list_lpu.setParam("pDB", from);
    dm.list_lpu.setParam("pDE", to);
    dm.list_lpu.setParam("oplat", 1);
    auto lpus = dm.list_lpu.open();
    ASSERT_EQ(lpus.rowCount(), 1);
    EXPECT_EQ(lpus.integer(0, "lpu"), 1);

    // March, one case per insurer; case 5000's two sheets count once.
    dm.q230.setParam("lpu", 1);
    dm.q230.setParam("ts", 1);
    dm.q230.setParam("pDB", from);
    dm.q230.setParam("pDE", to);
    auto cases = dm.q230.open();
    ASSERT_EQ(cases.rowCount(), 2);
    // The month number of the register's period, 1 to 31 March. The two counts are added because
    // the test does not rely on which insurer comes first.
    EXPECT_EQ(cases.integer(0, "months"), 3);
    EXPECT_EQ(cases.integer(0, "CNT") + cases.integer(1, "CNT"), 2);

    // Sheets with modernisation money: 9000 (insurer 2778) and 9002 (2779).
    dm.svodM.setParam("pDB", from);
    dm.svodM.setParam("pDE", to);
    auto svod = dm.svodM.open();
    // Sheet 9001 has zero in all three money columns and gives no row. Its 2 days are not added to
    // its case either: kdoms for insurer 2778 is the 10 of sheet 9000, not 12.
    ASSERT_EQ(svod.rowCount(), 2);
    EXPECT_EQ(svod.text(0, "polis"), "2778");
    EXPECT_EQ(svod.integer(0, "kdoms"), 10);
    EXPECT_EQ(svod.number(1, "ffoms"), 70);
    // The macro puts a condition into the query text itself, while the period set above still
    // holds. Of the patients aged 40 and 10 only the second passes, so one row remains.
    dm.svodM.setMacro("VOZ", "s.vozrast < 18");
    EXPECT_EQ(dm.svodM.open().rowCount(), 1);

    // Retraining money of local patients of institutions in training:
    // 20 (2778) and 5 (2779); the child's alone for the per-child query.
    dm.mod2per.setParam("pDB", from);
    dm.mod2per.setParam("pDE", to);
    auto training = dm.mod2per.open();
    ASSERT_EQ(training.rowCount(), 2);
    // Institution 1 is the one with IN_TRAINIG set. The total is compared, not the single rows, so
    // their order is free.
    EXPECT_EQ(training.number(0, "train") + training.number(1, "train"), 25);
    dm.mod2per_c.setParam("lpu", 1);
    dm.mod2per_c.setParam("pDB", from);
    dm.mod2per_c.setParam("pDE", to);
    auto children = dm.mod2per_c.open();
    ASSERT_EQ(children.rowCount(), 1);
    EXPECT_EQ(children.number(0, "train"), 5);
    EXPECT_EQ(children.integer(0, "kdoms"), 7);

    // The procedure queries answer with the columns the workbooks read.
    dm.mod_vol.setParam("lpu", 1);
    dm.mod_vol.setParam("db", from);
    dm.mod_vol.setParam("de", to);
    auto volumes = dm.mod_vol.open();
    ASSERT_EQ(volumes.rowCount(), 1);
    // 10 + 7 days from sheets 9000 and 9002. The 2 days of sheet 9001, which carries no money, are
    // not in it, unlike the 19 of ORDER146_SVOD below. The child's part is sheet 9002 alone.
    EXPECT_EQ(volumes.integer(0, "KD"), 17);
    EXPECT_EQ(volumes.integer(0, "KD_CHILD"), 7);
    dm.new_modern.setParam("ts", 1);
    dm.new_modern.setParam("pdb", from);
    dm.new_modern.setParam("pde", to);
    EXPECT_EQ(dm.new_modern.open().integer(0, "TRQ_KD_D"), 7);
    dm.ORDER146_SVOD.setParam("mon", 3);
    // Both values of INOGOR are asked for, so register 500 (local) and register 501 (another
    // region) both reach the one row: the first gives KD, the second KD_SPD.
    dm.ORDER146_SVOD.setParam("inogor1", "0");
    dm.ORDER146_SVOD.setParam("inogor2", "1");
    auto order = dm.ORDER146_SVOD.open();
    ASSERT_EQ(order.rowCount(), 1);
    EXPECT_EQ(order.integer(0, "KD"), 19);    // 10 + 2 + 7 round the clock
    EXPECT_EQ(order.integer(0, "KD_SPD"), 4); // the day-care patient
    // Only the presence of the column is checked, as columnIndex gives a negative number for a
    // name it does not find.
    EXPECT_GE(order.columnIndex("COST_SPST_ALL"), 0);
}

// Walks through the three verdicts in the order in which a table reaches them: empty, loaded from
// 1 January, then asked for a later start. A null QDate as the end stands for a period without an
// end. The steps build on each other, so moving one changes the rows the later ones count.
TEST_F(DataModuleTest, OneChannelLoadRule) {
    const QString file = folder.file("onech_cost.dbf");
    {
        // The block ends the writer's life before the load opens the same file.
        platform::dbf::DbfWriter writer(file,
                                        QStringList{"LPU;N;5;0", "TIP_STAC;N;1;0", "COST;N;12;2"},
                                        platform::text::CodePage::Win1251);
        writer.appendRecord({1, 1, 1500.5});
        writer.appendRecord({1, 2, 700});
        writer.commit();
    }
    // An empty table: straight to the load.
    EXPECT_EQ(judgeOneChannelLoad(year.db(), QDate(2025, 1, 1), QDate()), OneChannelVerdict::Load);
    EXPECT_EQ(loadOneChannel(year.db(), file, QDate(2025, 1, 1), QDate(), false), 2);
    // A start on the first stored day cuts nothing although rows reach it.
    EXPECT_EQ(judgeOneChannelLoad(year.db(), QDate(2025, 1, 1), QDate()),
              OneChannelVerdict::Forbidden);
    // A later start cuts the open rows.
    EXPECT_EQ(judgeOneChannelLoad(year.db(), QDate(2025, 7, 1), QDate()),
              OneChannelVerdict::CloseAndLoad);
    // Institution 2 is not in the file: its row stays open.
    year.run("insert into ONECH_COST (LPU, TIP_STAC, COST, DATEFROM) "
             "values (2, 1, 10, '01.01.2025')");
    // With the last argument true, stored rows are closed on the day before the new start: 1 July
    // gives 30 June. The result is again the number of records taken from the file.
    EXPECT_EQ(loadOneChannel(year.db(), file, QDate(2025, 7, 1), QDate(), true), 2);
    auto rows = Query(year.db(), "select LPU, TIP_STAC, DATEFROM, DATETO from ONECH_COST "
                                 "order by LPU, TIP_STAC, DATEFROM")
                    .open();
    // Two closed rows, two new ones and the row of institution 2. Sorted by institution, kind and
    // start they alternate for institution 1: rows 0 and 2 are the old ones, 1 and 3 the new.
    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(rows.date(0, "DATETO"), QDate(2025, 6, 30));
    EXPECT_TRUE(rows.isNull(1, rows.columnIndex("DATETO")));
    EXPECT_EQ(rows.date(2, "DATETO"), QDate(2025, 6, 30));
    EXPECT_TRUE(rows.isNull(4, rows.columnIndex("DATETO"))); // institution 2

    // A file that cannot be read changes nothing, closing included.
    EXPECT_THROW(
        loadOneChannel(year.db(), folder.file("none.dbf"), QDate(2026, 1, 1), QDate(), true),
        std::exception);
    // Still open are the two rows from July and the one of institution 2. A closing that stayed
    // behind after the failure would lower this number.
    EXPECT_EQ(Query(year.db(), "select count(*) from ONECH_COST where DATETO is null")
                  .open()
                  .integer(0, 0),
              3);
}

TEST_F(DataModuleTest, OneChannelWindowLoadsAndDeletesOnADate) {
    TFormMESWork dates;
    TfmNewRef window(dm, dates);
    window.Enter2NewRef(TfmNewRef::OneChannelPage, "Одноканальное финансирование");
    EXPECT_EQ(window.windowTitle(), "Одноканальное финансирование");
    EXPECT_EQ(window.onechDA->date(), QDate::currentDate());
    year.run("insert into LPU (ID, NAME) values (1, 'Больница А')");
    const QString file = folder.file("onech_cost.dbf");
    {
        platform::dbf::DbfWriter writer(file,
                                        QStringList{"LPU;N;5;0", "TIP_STAC;N;1;0", "COST;N;12;2"},
                                        platform::text::CodePage::Win1251);
        writer.appendRecord({1, 1, 1500});
        writer.commit();
    }
    QString loadText;
    // Plays the user in the dates dialog and serves both buttons: the load takes the period from
    // DEFrom and DETo, the deletion its day from DEEraseMES. It must be in place before the first
    // click. The label is copied here, while the dialog runs, because its usual text is back once
    // the click returns.
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        auto& form = static_cast<TFormMESWork&>(dialog);
        loadText = form.LLoadMES->text();
        form.DEFrom->setDate(QDate(2025, 1, 1));
        form.DETo->setDate(QDate());
        form.DEEraseMES->setDate(QDate(2025, 3, 1));
        return int(QDialog::Accepted);
    });
    responder.answerFile(file);
    window.BitBtn11Click();
    EXPECT_EQ(loadText, "Загрузить стоимости, действующие в период");
    EXPECT_EQ(dates.LLoadMES->text(), "Загрузить МЭСы, действующие в период"); // put back
    EXPECT_EQ(responder.lastText(), "Стоимости были успешно добавлены в базу");
    EXPECT_EQ(dm.qONECDS.rowCount(), 1);

    responder.clear();
    window.BitBtn11Click(); // the same start again: forbidden
    EXPECT_EQ(responder.lastText(),
              "Заперещено менять справочники внутри\rуже используемого периода");

    responder.clear();
    responder.answer(ui::Button::Yes);
    // The day entered is 1 March, which lies inside the open row that started on 1 January, so
    // that row goes and the table is empty. The Yes has to be scripted before the click, as the
    // handler runs to its end in one call.
    window.BitBtn10Click();
    EXPECT_EQ(Query(year.db(), "select count(*) from ONECH_COST").open().integer(0, 0), 0);
}

// setText makes the line edit emit textChanged, so the check has already run when the next line
// reads the message. Text that is not a whole number is replaced by 0, and the query parameter
// follows the field, so neither keeps the 12 at the start of "12a".
TEST_F(DataModuleTest, KsgNumberMustBeWhole) {
    TFormMESWork dates;
    TfmNewRef window(dm, dates);
    window.Enter2NewRef(TfmNewRef::KsgPage, "Справочник КСГ");
    EXPECT_EQ(window.deKSG->date(), QDate::currentDate());
    window.EditKSG->setText("12a");
    EXPECT_EQ(responder.lastText(), "В номере КСГ допускаются только числа");
    EXPECT_EQ(window.EditKSG->text(), "0");
    EXPECT_EQ(dm.qKSG.param("KSG").toInt(), 0);
}
