/*
 * Drives the data module against throw-away databases and checks what a caller sees, which refusal
 * comes back and what is left stored. The fixture fills a year database and an acts database with
 * linked rows; its tests then open a list, move the cursor, edit, post or delete, and often read
 * the tables back with separate queries. Registers and their cases live in the year database,
 * while the sanctions that point to them by ID_REPORT and IDCASE live in the acts database, so one
 * change can concern both. The run state is reached through a free function rather than the
 * module, so the fixture resets it before a test starts. The plain tests at the top, middle and
 * near the end build what they need without the fixture.
 */
#include "core/acts/ActsDatabase.h"
#include "core/data/CostCertificate.h"
#include "core/data/DbfLayouts.h"
#include "core/data/LpuSql.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseConnections.h"
#include "platform/acts/ActsError.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

using namespace core;
namespace ui = platform::ui;
using platform::fb::Query;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

// A data module on a private year database and acts database, with two
// institutions and registers 1 (accepted, with a МЭК sum on its case) and
// 2 (a second register of the same month, not accepted).
class ZrDBaseTest : public testsupport::ActsDataModuleTest {
protected:
    void SetUp() override {
        // Clears the payment source and other run-wide values an earlier test may have left,
        // before the module is opened on top of them.
        ResetRunState();
        // Case 100 carries SUM_MEK 50 and belongs to register 1; case 200 of register 2 has no
        // sum, which the deletion tests depend on. The two MTL sheets sit on the same case and
        // differ in OPLAT, so a total that ignores the payment source shows up at once: KDOMS
        // would be 5 + 7 = 12 instead of 5.
        openDataModule(
            "insert into LPU (ID, NAME, UROV, LPU_GRPS, IS_STAC) values (10, 'Больница', 'Г', "
            "1, 1);"
            "insert into LPU (ID, NAME, UROV, LPU_GRPS, IS_STAC) values (20, 'Поликлиника', "
            "'Р', 2, 0);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
            "SUM_DBF, SEE1, SEE2)"
            " values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1000, 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
            "SUM_DBF, SEE1, SEE2)"
            " values (2, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 500, 1, 0);"
            "insert into STACION (ID_ILL, REPN, SUM_MEK) values (100, 1, 50);"
            "insert into STACION (ID_ILL, REPN) values (200, 2);"
            // sheets of the register's own source and of another one
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST, "
            "MOD_FFOMS_COST, ONECH_COST)"
            " values (1, 100, 1, 1, 1, 5, 600, 100, 10);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST, "
            "MOD_FFOMS_COST, ONECH_COST)"
            " values (2, 100, 1, 2, 2, 7, 300, 40, 20);");
        // Sanction 1 is free (ID_AKT is null) and sanction 2 already belongs to act 7. Both refer
        // to register 1, so that register cannot be deleted until a test frees sanction 2.
        acts.run("insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, S_SUM, S_TIP, "
                 "ID_AKT)"
                 " values (1, 1, 1, '31.03.2024', 100, 50, 1, null);"
                 "insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, S_SUM, S_TIP, "
                 "ID_AKT)"
                 " values (2, 1, 1, '31.03.2024', 100, 20, 2, 7);");
        configureActs();
        zr->con1()->open();
    }

    // Gives the sanction's ID_AKT as stored: null for a free one, a number for a marked or acted
    // one, and the text "gone" when the row no longer exists. It reads through the fixture's own
    // acts connection, so it also works in tests that close con1().
    QVariant actMark(int code) {
        Query q(acts.db(), QStringLiteral("select ID_AKT from SANK where S_CODE = :c"));
        q.setParam(QStringLiteral("c"), code);
        const auto t = q.open();
        return t.rowCount() == 0 ? QVariant(QStringLiteral("gone")) : t.value(0, 0);
    }
    int reportCount() {
        return static_cast<int>(Query(zr->MainSDB(), QStringLiteral("select count(*) from REPORTS"))
                                    .open()
                                    .integer(0, 0));
    }
    // Every column of every register, to compare two states whole.
    QStringList reportsSnapshot() {
        // The fixed order by REPN makes two snapshots comparable line by line. A null field
        // becomes an empty string here, so a change from null to an empty text would not show.
        const auto rows =
            Query(zr->MainSDB(), QStringLiteral("select * from REPORTS order by REPN")).open();
        QStringList lines;
        for (int row = 0; row < rows.rowCount(); ++row) {
            QStringList values;
            for (int column = 0; column < rows.columnCount(); ++column) {
                values.append(rows.value(row, column).toString());
            }
            lines.append(values.join(QLatin1Char('|')));
        }
        return lines;
    }
    void openAll() {
        zr->ReportsAll()->open(zr->MainSDB());
        ASSERT_TRUE(zr->ReportsAll()->locate(QStringLiteral("REPN"), 1));
    }
};

} // namespace

// An institution with several accepted registers is one row of the list,
// with the columns chosen; the where line narrows it.
TEST(LpuSqlText, OneRowPerInstitutionWithTheChosenColumns) {
    testsupport::YearDatabase year;
    QString script = "insert into LPU (ID, NAME, IS_STAC) values (1, 'Первая', 1);"
                     "insert into LPU (ID, NAME, IS_STAC) values (2, 'Вторая', 0);";
    // Gives institution 1 two accepted registers in different months; for repn 2 the dates become
    // 01.02.2025 and 28.02.2025. A plain join with REPORTS would return the institution twice,
    // which the row count below rules out.
    for (int repn : {1, 2}) {
        script += QStringLiteral("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, "
                                 "DATE_BEG, DATE_END, SEE1, SEE2) values (%1, 1, 1, 1, '0', "
                                 "'01.0%1.2025', '28.0%1.2025', 1, 1);")
                      .arg(repn);
    }
    year.run(script);
    struct Case {
        LpuOptionalColumns columns;
        QStringList names;
    } cases[] = {
        {{true, true}, {"ID", "NAME", "UROV", "LPU_GRPS", "OLD_GRPS", "LPU_SELO"}},
        {{false, true}, {"ID", "NAME", "UROV", "LPU_GRPS", "LPU_SELO"}},
        {{false, false}, {"ID", "NAME", "UROV", "LPU_GRPS"}},
    };
    // The first flag switches OLD_GRPS and the second LPU_SELO, while the four leading columns
    // stay. Names are compared in order, so moving a column fails the test as well as dropping it.
    for (const Case& c : cases) {
        const auto rows =
            Query(year.db(), LpuSqlText(QStringLiteral("where is_stac = 1"), c.columns)).open();
        QStringList names;
        for (int column = 0; column < rows.columnCount(); ++column) {
            names << rows.column(column).name;
        }
        EXPECT_EQ(names, c.names);
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.integer(0, "ID"), 1);
    }
    // With an empty where line institution 2 is listed too, although it has no register at all.
    // The order is not by name, since Вторая would then come before Первая.
    const auto all = Query(year.db(), LpuSqlText(QString(), {})).open();
    ASSERT_EQ(all.rowCount(), 2);
    EXPECT_EQ(all.integer(0, "ID"), 1);
    EXPECT_EQ(all.integer(1, "ID"), 2);
}

TEST_F(ZrDBaseTest, InstitutionListFollowsTheWhereLine) {
    // The text has to be set before OpenSharedTables(), which opens the list with it. Of the two
    // seeded institutions just number 10 has IS_STAC 1, hence one row.
    zr->LPUSQL()->setSql(zr->LpuSqlFor(QStringLiteral("where is_stac = 1")));
    zr->OpenSharedTables();
    EXPECT_EQ(zr->LPUSQL()->rowCount(), 1);
    EXPECT_EQ(zr->MONTH()->rowCount(), 12);
    // Changing the text alone is not relied on to reload the rows; the list is opened again. The
    // older text has no where line, so both institutions return, and OLD_GRPS stands at zero-based
    // index 4, right after LPU_GRPS.
    zr->LPUSQL()->setSql(zr->LpuSqlOld());
    zr->LPUSQL()->open(zr->MainSDB());
    EXPECT_EQ(zr->LPUSQL()->rowCount(), 2);
    EXPECT_EQ(zr->LPUSQL()->table().columnIndex("OLD_GRPS"), 4);
}

TEST_F(ZrDBaseTest, ReportSumsCountOnlyTheRegistersOwnSource) {
    // Register 1 has OPLAT 1, so a run set to source 2 would pick the other sheet if the sums
    // followed the run: 7 instead of 5 for ALLKDOMS.
    runState().switchPayMode(2); // the run's source must not matter
    openAll();
    const auto& all = *zr->ReportsAll();
    EXPECT_EQ(all.value("ALLKDOMS").toInt(), 5);
    EXPECT_DOUBLE_EQ(all.value("FFOMS").toDouble(), 100);
    EXPECT_DOUBLE_EQ(all.value("ONECHANEL").toDouble(), 10);
    // The remainder is taken from the register's SUM_DBF, not from the sheets' cost: 1000 - 100 -
    // 10 = 890, whereas OCNCOST 600 would give 490.
    EXPECT_DOUBLE_EQ(all.value("TER_PR").toDouble(), 890);
    EXPECT_EQ(all.value("LPUNAME").toString(), "Больница");
    EXPECT_EQ(all.value("MONTH").toString(), "март");
    EXPECT_EQ(all.value("INOG").toString(), "мест.");

    // The shared tables are opened before Reports() here and in the ordering test below; keep that
    // order when adding a test that reads this list.
    zr->OpenSharedTables();
    zr->Reports()->open(zr->MainSDB());
    ASSERT_EQ(zr->Reports()->rowCount(), 1); // only the accepted register of institution 10
    EXPECT_EQ(zr->Reports()->value("CNT_CASES").toInt(), 1);
    // Sheet 1 alone gives 600; counting the sheet of the other source as well would give 900.
    EXPECT_DOUBLE_EQ(zr->Reports()->value("OCNCOST").toDouble(), 600);
}

// The main window lists an institution's local registers first, then its
// out-of-region ones, a register without an origin code among the latter.
TEST_F(ZrDBaseTest, ReportsAreListedByOrigin) {
    // The dates are chosen to run against the expected order: register 6 is from January and the
    // earliest of the five, yet it must come last.
    year.run("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (5, 10, 1, 1, null, '01.05.2024', '31.05.2024', 1, 1);"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (6, 10, 1, 1, '1', '01.01.2024', '31.01.2024', 1, 1);"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (7, 10, 1, 1, '0', '01.06.2024', '30.06.2024', 1, 1);");
    zr->OpenSharedTables();
    zr->Reports()->open(zr->MainSDB());
    const auto& table = zr->Reports()->table();
    QList<qint64> order;
    QStringList origins;
    for (int row = 0; row < table.rowCount(); ++row) {
        order << table.integer(row, QStringLiteral("REPN"));
        origins << table.text(row, QStringLiteral("INOG"));
    }
    // Register 2 is absent because it is not accepted. Register 5 has a null INOGOR and still
    // lands in the out-of-region group, ahead of 6 although its period is later, so dates do not
    // decide the order within that group.
    EXPECT_EQ(order, (QList<qint64>{1, 7, 5, 6}));
    EXPECT_EQ(origins, (QStringList{"мест.", "мест.", "иног.", "иног."}));
}

TEST_F(ZrDBaseTest, SecondAcceptedRegisterOfTheMonthIsRefused) {
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 2));
    // Register 2 matches register 1 in institution, period, TIP_STAC, payment source and origin,
    // so setting SEE2 to 1 would make it the second accepted one. Setting the field is allowed;
    // the check comes at post().
    zr->ReportsAll()->setField("SEE2", 1);
    const core::ReportChange refused = zr->ReportsAll()->post();
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.refusal, "За данный месяц уже есть принятый отчет!");
    EXPECT_TRUE(refused.warning);
    EXPECT_TRUE(dialogs.lastText().isEmpty()) << "the window tells the user, not the list";
    // A refused post leaves the edit open with the user's values in it, which is why cancel()
    // follows before the cursor is moved.
    EXPECT_TRUE(zr->ReportsAll()->isEditing());

    // the same register posted again is no duplicate of itself
    zr->ReportsAll()->cancel();
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    // Edits a field that has nothing to do with acceptance, so the duplicate check meets register
    // 1 itself as the accepted one of its month.
    zr->ReportsAll()->setField("N_ST", "15");
    EXPECT_TRUE(zr->ReportsAll()->post());
}

TEST_F(ZrDBaseTest, PostingMarksFreeSanctionsAndLeavesActedOnes) {
    openAll();
    // Taking SEE1 from 1 to 0 must reach into the acts database: the free sanction is marked -1,
    // while the one in act 7 keeps its number, since overwriting it would cut its link to the act.
    zr->ReportsAll()->setField("SEE1", 0);
    ASSERT_TRUE(zr->ReportsAll()->post());
    EXPECT_EQ(actMark(1).toInt(), -1);
    EXPECT_EQ(actMark(2).toInt(), 7);

    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    zr->ReportsAll()->setField("SEE1", 1);
    ASSERT_TRUE(zr->ReportsAll()->post());
    // Setting SEE1 back to 1 undoes the mark, from -1 to null, so the sanction is free to go into
    // an act again.
    EXPECT_TRUE(actMark(1).isNull());
    EXPECT_TRUE(zr->ReportsAll()->value("DATE_PRIN").isNull()); // SEE2 was not touched
}

TEST_F(ZrDBaseTest, StatusChangeWithoutActsDatabaseIsRefused) {
    zr->con1()->close();
    openAll();
    // A change of SEE1 requires new marks on the sanctions, and those cannot be written while
    // con1() is closed. The post is therefore refused before the register is saved.
    zr->ReportsAll()->setField("SEE1", 0);
    const core::ReportChange refused = zr->ReportsAll()->post();
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.refusal, "Нельзя изменить статус отчёта без подключения к базе актов!");
    // Rereads the row from the database, so the value checked next is the stored status and not
    // the 0 typed into the edit.
    zr->ReportsAll()->refresh(zr->MainSDB());
    EXPECT_EQ(zr->ReportsAll()->value("SEE1").toInt(), 1);
}

TEST_F(ZrDBaseTest, EconStatusSetsTheAcceptanceDate) {
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 2));
    // The date is filled in by the field change itself: it is read from the edit buffer and
    // nothing has been posted yet.
    zr->ReportsAll()->setField("SEE2", 2);
    EXPECT_TRUE(zr->ReportsAll()->editBuffer().value("DATE_PRIN").toDateTime().isValid());
}

TEST_F(ZrDBaseTest, DeletionKeepsRegisterWhoseSanctionsAreInAnAct) {
    openAll();
    // Sanction 2 is in act 7, and one acted sanction is enough to stop the deletion even though
    // sanction 1 is free.
    const core::ReportChange refused = zr->ReportsAll()->deleteCurrent();
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.refusal, "По этому отчёту был создан акт. Сначала удалите акт.");
    EXPECT_EQ(reportCount(), 2);
    EXPECT_EQ(actMark(1).toInt(), 0); // still there
}

TEST_F(ZrDBaseTest, DeletionRemovesRegisterThenItsSanctions) {
    // Frees the sanction that was in act 7; otherwise the deletion would be refused before it
    // touched either database.
    acts.run("update SANK set ID_AKT = null where S_CODE = 2;");
    openAll();
    EXPECT_TRUE(zr->ReportsAll()->deleteCurrent());
    EXPECT_EQ(reportCount(), 1);
    EXPECT_EQ(actMark(1).toString(), "gone");
}

// The two databases are never left disagreeing: when one of them refuses
// its part, the other keeps what it had.
TEST_F(ZrDBaseTest, WhenTheMainDatabaseRefusesTheDeletionTheActsSanctionsStay) {
    acts.run("update SANK set ID_AKT = null where S_CODE = 2;");
    // The trigger makes the year database reject the delete itself, after the module's own checks
    // have passed. The terminator is switched to ^ because the trigger body contains semicolons,
    // which would otherwise end the statement too early.
    year.run("create exception E_KEEP 'the register is kept';"
             "set term ^;"
             "create trigger REPORTS_KEEP for REPORTS before delete as begin exception E_KEEP; "
             "end^"
             "set term ;^");
    openAll();
    const core::ReportChange refused = zr->ReportsAll()->deleteCurrent();
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.refusal,
              "Не возможно удалить реестр пролеченных больных за выбранный период");
    EXPECT_EQ(reportCount(), 2);
    // Both sanctions are free at this point, so a null mark is the right answer; what matters is
    // that the rows still exist.
    EXPECT_NE(actMark(1).toString(), "gone");
    EXPECT_NE(actMark(2).toString(), "gone");
}

TEST_F(ZrDBaseTest, AnActsDatabaseFailureLeavesTheRegisterAsItWas) {
    // The update must run before the trigger is created, because the trigger blocks updates as
    // well. Covering both update and delete lets one fixture state serve the two halves of the
    // test: removing sanctions and re-marking them.
    acts.run("update SANK set ID_AKT = null where S_CODE = 2;"
             "create exception E_STUCK 'the acts database is stuck';"
             "set term ^;"
             "create trigger SANK_STUCK for SANK before update or delete as begin "
             "exception E_STUCK; end^"
             "set term ;^");
    zr->con1()->open(); // sees the trigger from its first statement
    openAll();

    // Deleting: sp_del_sank fails, so the register stays.
    const core::ReportChange statusChange = zr->ReportsAll()->deleteCurrent();
    EXPECT_FALSE(statusChange);
    // Just the beginning is compared, since the text ends in a colon and what follows it is the
    // detail of the particular failure.
    EXPECT_TRUE(
        statusChange.refusal.startsWith("Санкции отчёта в базе актов не удалены, отчёт не удалён:"))
        << statusChange.refusal.toStdString();
    EXPECT_EQ(reportCount(), 2);
    EXPECT_NE(actMark(1).toString(), "gone");

    // Changing the status: the sanctions cannot be re-marked, so the register
    // keeps its old status.
    zr->ReportsAll()->refresh(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    zr->ReportsAll()->setField("SEE1", 0);
    const core::ReportChange refused = zr->ReportsAll()->post();
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.refusal.startsWith(
        "Отметки санкций отчёта в базе актов не изменены, отчёт не сохранён:"))
        << refused.refusal.toStdString();
    // Asks the database directly, because the list may still hold the edited 0. The stored status
    // must be 1 and the mark must still be null, not -1, so that the two databases agree.
    const auto stored =
        Query(zr->MainSDB(), QStringLiteral("select SEE1 from REPORTS where REPN = 1")).open();
    EXPECT_EQ(stored.integer(0, 0), 1);
    EXPECT_TRUE(actMark(1).isNull());
}

TEST_F(ZrDBaseTest, DeletionWithoutActsDatabaseIsRefusedOnlyWithSanctions) {
    zr->con1()->close();
    openAll();
    // Register 1 has a case with SUM_MEK 50, so there may be sanctions to remove, and that needs
    // the acts connection.
    const core::ReportChange deletion = zr->ReportsAll()->deleteCurrent();
    EXPECT_FALSE(deletion);
    EXPECT_EQ(deletion.refusal, "Нельзя удалять отчёт без подключения к базе актов!");
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 2));
    EXPECT_TRUE(zr->ReportsAll()->deleteCurrent()); // no sanction sums: sp_del_sank is not needed
    EXPECT_EQ(reportCount(), 1);
}

TEST_F(ZrDBaseTest, AuditPrintKeepsTheFirst250Characters) {
    // Two spaces on each side of 300 letters show the order of the steps: trim first, then cut.
    // Cutting first would leave 248 letters after the leading spaces. The letter is Cyrillic, two
    // bytes in UTF-8, so the limit is also shown to count characters and not bytes.
    const QString comment = "  " + QString(300, QChar(u'ж')) + "  ";
    zr->AuditPrint('P', comment, 1);
    const auto row =
        Query(zr->MainSDB(), QStringLiteral("select COMMENT, USER_ACTION, TYPE_P from AUDIT"))
            .open();
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, 0), QString(250, QChar(u'ж')));
    EXPECT_EQ(row.text(0, 1), "P");
}

TEST_F(ZrDBaseTest, YearDatabaseByYear) {
    // The list maps a year to a file. One entry points to a missing file and the other to the
    // fixture's real one, so both ways to fail can be tried.
    zr->setDataBaseList({rPath{"/nowhere/2023.fdb", 2023}, rPath{year.path(), 2024}});
    zr->setIbDBParams(platform::fb::ConnectParams{});
    EXPECT_TRUE(zr->ConnectYearDB(2024));
    EXPECT_TRUE(zr->ibDB().isAttached());
    // A file that cannot be attached (2023) and a year that is not in the list (2030) are both
    // reported as false, not thrown.
    EXPECT_FALSE(zr->ConnectYearDB(2023));
    EXPECT_FALSE(zr->ConnectYearDB(2030));
}

TEST_F(ZrDBaseTest, ConnectionListShowsAddressUntilNameComes) {
    ASSERT_TRUE(zr->ConnectIBX(year.path()));
    // A fixed answer replaces the name lookup, so the test does not depend on the network. It has
    // to be set before refresh(), which starts the resolving.
    zr->lstConn()->setResolver([](const QString&) { return QStringLiteral("host"); });
    zr->lstConn()->refresh(zr->ibDB());
    ASSERT_GT(zr->lstConn()->rowCount(), 0);
    QElapsedTimer timer;
    timer.start();
    // The event loop is kept turning so that finished lookups can be delivered to the list. The
    // limit of 5 seconds turns a lookup that does not end into a failed check below instead of a
    // hang.
    while (zr->lstConn()->resolving() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_FALSE(zr->lstConn()->resolving());
    // Users only, never the engine's own threads; times as the user writes them.
    const QRegularExpression time(QStringLiteral(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$)"));
    for (int row = 0; row < zr->lstConn()->rowCount(); ++row) {
        const auto cell = [&](int column) {
            return zr->lstConn()->index(row, column).data().toString();
        };
        EXPECT_NE(cell(ConnectionList::UserName), QStringLiteral("Cache Writer"));
        EXPECT_NE(cell(ConnectionList::UserName), QStringLiteral("Garbage Collector"));
        EXPECT_TRUE(time.match(cell(ConnectionList::UserTime)).hasMatch())
            << cell(ConnectionList::UserTime).toStdString();
    }
}

TEST(CostCertificateTest, OneBlockPerInstitutionWithItsSum) {
    auto book =
        platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(), "CostSpr.xlt");
    // The first two rows share institution 1, so their costs form one sum: 100.5 + 50 = 150.5. The
    // number just before the institution's name chooses the kind of treatment printed, 1 for
    // round-the-clock and 2 for day care.
    const QList<CostCertificateRow> rows{
        {"иванов",
         "иван",
         "иванович",
         {},
         {2024, 1, 10},
         {2024, 1, 20},
         100.5,
         0,
         {},
         1,
         1,
         "ЛПУ 1",
         true},
        {"", "", "", {}, {2024, 2, 1}, {2024, 2, 5}, 50, 0, {}, 1, 2, "ЛПУ 1", true},
        {"", "", "", {}, {2024, 3, 1}, {2024, 3, 9}, 70, 0, {}, 2, 1, "ЛПУ 2", true},
        {"", "", "", {}, {2024, 4, 1}, {2024, 4, 9}, 999, 0, {}, 3, 1, "ЛПУ 3", false},
    };
    WriteCostCertificate(*book, 0, "01.01.2024", "31.12.2024", rows, QDate(2024, 6, 1));
    // Switched off before show(), so that the saved file is not opened on the desktop. show()
    // returns the path, and the checks run on the file read back from disk.
    platform::sheet::Workbook::setDesktopOpening(false);
    auto saved = platform::sheet::Workbook::open(book->show());
    auto& sheet = saved->activeSheet();
    // The name parts are given in lower case and come out capitalised, taken from the first row;
    // the later rows leave them empty.
    EXPECT_EQ(sheet.cell(4, 2).text(), "Иванов Иван Иванович");
    EXPECT_EQ(sheet.cell(6, 2).text(), "с 01.01.2024 по 31.12.2024");
    // Block layout: two cases of ЛПУ 1 in rows 11 and 12, their sum in 13, then row 14 is skipped
    // and ЛПУ 2 starts in 15 with its sum in 16. Changing the block height shifts the expected
    // rows after it.
    EXPECT_EQ(sheet.cell(11, 1).text(), "ЛПУ 1");
    EXPECT_EQ(sheet.cell(12, 5).text(), "Лечение в дневном стационаре");
    EXPECT_EQ(sheet.cell(13, 1).text(), CostCertificateSumLine(150.5));
    EXPECT_EQ(sheet.cell(15, 1).text(), "ЛПУ 2");
    EXPECT_EQ(sheet.cell(15, 2).number(), 3);
    EXPECT_EQ(sheet.cell(16, 1).text(), CostCertificateSumLine(70));
    EXPECT_TRUE(sheet.cell(11, 1).isMerged());
}

TEST_F(ZrDBaseTest, SanctionListsComeFromBothDatabases) {
    // The keys are inserted in descending order and OSN carries trailing blanks, so neither
    // sorting nor trimming can pass by luck.
    year.run("insert into PROTKAZ (KOD, OSN, KOMMENT) values (2, '4.2  ', 'Нет документов');"
             "insert into PROTKAZ (KOD, OSN, KOMMENT) values (1, '3.1', 'Повторный случай');");
    acts.run("insert into PARAMGROUPS (ID, FULLNAME) values (10, 'Дефекты оформления');"
             "insert into PARAMGROUPS (ID, FULLNAME) values (3, 'Отказ в оплате');");
    zr->MainSDB().detach(); // the routine connects it again
    zr->OpenSanctionLists();
    EXPECT_TRUE(zr->MainSDB().isAttached());

    const auto& bases = zr->RxQuery1()->table();
    ASSERT_EQ(bases.rowCount(), 2);
    ASSERT_TRUE(zr->RxQuery1()->locate("KOD", 2));
    // The blanks are removed when the display text is built: '4.2  ' and the comment give "4.2 Нет
    // документов" with a single space between them.
    EXPECT_EQ(zr->RxQuery1()->value("LST_KOMMENT").toString(), "4.2 Нет документов");
    EXPECT_EQ(zr->RxQuery1()->value("OSN").toString().trimmed(), "4.2");

    const auto& groups = zr->qryPrich()->table();
    ASSERT_EQ(groups.rowCount(), 2);
    // The groups are sorted by number. Sorted as text, 10 would come before 3.
    EXPECT_EQ(groups.integer(0, groups.requireColumn("ID")), 3);
    EXPECT_EQ(groups.text(0, groups.requireColumn("ID_NAME")), "3 - Отказ в оплате");
    EXPECT_EQ(groups.text(1, groups.requireColumn("ID_NAME")), "10 - Дефекты оформления");
    EXPECT_EQ(groups.text(1, groups.requireColumn("FULLNAME")), "Дефекты оформления");

    // Reopened, not appended to; a closed acts database is the caller's error.
    zr->con1()->close();
    EXPECT_THROW(zr->OpenSanctionLists(), platform::acts::ActsError);
    // The first list is filled from the year database again before the acts error stops the call:
    // 2 rows, not 4. The groups have been emptied by then, so no stale ones remain on show.
    EXPECT_EQ(zr->RxQuery1()->rowCount(), 2);
    EXPECT_EQ(zr->qryPrich()->table().rowCount(), 0);
}

TEST_F(ZrDBaseTest, HistoryScrollFollowsThePaymentSource) {
    year.run("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (3, 10, 1, 2, '0', '01.04.2024', '30.04.2024', 1, 1);");
    bool visible = false;
    // An empty optional means the callback has not been called, which a plain bool could not tell
    // from a call with false.
    std::optional<bool> button;
    zr->attachHistoryWindow([&] { return visible; }, [&](bool on) { button = on; });
    // No register here has source 7, so the value changes visibly as soon as the list writes its
    // own.
    runState().switchPayMode(7);
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 3));
    EXPECT_FALSE(button.has_value()); // the history is not shown: nothing changes
    EXPECT_EQ(runState().payMode(), 7);

    visible = true;
    struct Case {
        int repn;
        bool button;
        int payMode;
    } cases[] = {{1, true, 1}, {3, false, 2}, {2, true, 1}};
    // The cursor stands on register 3, so each step moves it and flips both results: source 1,
    // then 2, then 1 again. A value left over from the previous register fails the next step.
    for (const Case& c : cases) {
        ASSERT_TRUE(zr->ReportsAll()->locate("REPN", c.repn));
        EXPECT_EQ(button, c.button) << c.repn;
        EXPECT_EQ(runState().payMode(), c.payMode) << c.repn;
    }

    // An empty list disables the button and keeps the run's source.
    zr->ReportsAll()->setFilter("REPN = -1");
    zr->ReportsAll()->setFiltered(true);
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->isEmpty());
    EXPECT_EQ(button, false);
    // Source 1 is what register 2 set in the last step of the loop.
    EXPECT_EQ(runState().payMode(), 1);
}

TEST_F(ZrDBaseTest, CertificateOnACopyOfTheChosenSheet) {
    runState().setExcelPath(testsupport::builtTemplates());
    zr->openCostCertificateWorkbook();
    // Count and name are taken before printing, to show afterwards that exactly one sheet was
    // added and which one is the original.
    const int sheets = zr->ExcelApp()->sheetCount();
    const QString originalName = zr->ExcelApp()->sheet(1).name();
    zr->setCostCertificateRows({{"петров",
                                 "пётр",
                                 "",
                                 {},
                                 {2024, 5, 2},
                                 {2024, 5, 12},
                                 1200,
                                 0,
                                 {},
                                 10,
                                 1,
                                 "Больница",
                                 true}});
    // The copy takes the position of the chosen sheet and the original moves one place on, so
    // after this call sheet 1 is the filled copy and sheet 2 the form.
    zr->PrintCostCertificate(1, "01.05.2024", "31.05.2024");

    platform::sheet::Workbook::setDesktopOpening(false);
    auto saved = platform::sheet::Workbook::open(zr->ExcelApp()->show());
    ASSERT_EQ(saved->sheetCount(), sheets + 1);
    auto& copy = saved->sheet(1);
    auto& original = saved->sheet(2);
    EXPECT_EQ(original.name(), originalName);
    EXPECT_NE(copy.name(), originalName);
    EXPECT_EQ(saved->activeSheet().name(), copy.name());
    // The trailing space is expected: the patronymic is empty, but the separator before it is
    // still written.
    EXPECT_EQ(copy.cell(4, 2).text(), "Петров Пётр ");
    EXPECT_EQ(copy.cell(6, 2).text(), "с 01.05.2024 по 31.05.2024");
    EXPECT_EQ(copy.cell(11, 1).text(), "Больница");
    EXPECT_EQ(copy.cell(11, 5).text(), "Лечение в круглосуточном стационаре");
    // One case fills row 11, so the sum follows directly in row 12.
    EXPECT_EQ(copy.cell(12, 1).text(), CostCertificateSumLine(1200));
    // No date is passed to PrintCostCertificate(), so the certificate bears today's, unlike the
    // direct call in the test above, which gives its own.
    EXPECT_EQ(copy.cell(2, 4).value().toDate(), QDate::currentDate());
    // The source sheet stays a blank form for the next certificate.
    EXPECT_TRUE(original.cell(11, 1).text().isEmpty());
    EXPECT_NE(original.cell(4, 2).text(), copy.cell(4, 2).text());
}

TEST(ZrDBaseRegister, StartTestOpensBothFilesOnce) {
    // One folder gets both tables and the other just POLIS. They are created empty, since the test
    // is about opening the files and not about their records.
    testsupport::TempDir full;
    testsupport::TempDir polisOnly;
    for (const auto* layout : {&polisLayout(), &archiveLayout()}) {
        platform::dbf::DbfWriter::createEmpty(full.file(layout->fileName), layout->dbfFields(),
                                              platform::text::CodePage::Cp866);
    }
    platform::dbf::DbfWriter::createEmpty(polisOnly.file(polisLayout().fileName),
                                          polisLayout().dbfFields(),
                                          platform::text::CodePage::Cp866);
    // The setting has three states: no value means the entry is not written, an empty string means
    // it exists without a path, and otherwise it names a folder.
    struct Case {
        const char* what;
        std::optional<QString> setting;
        bool opened;
        QString polisFolder;
        QString archiveFolder;
    } cases[] = {
        {"no setting", std::nullopt, false, "", ""},
        {"empty setting", QString(), false, "", ""},
        {"both files", full.path(), true, full.path(), full.path()},
        // Only the folder of POLIS is emptied; the archive keeps it until the next start.
        {"archive missing", polisOnly.path(), false, "", polisOnly.path()},
    };
    for (const Case& c : cases) {
        // A new module for each case keeps folders and the opened flag of one case from leaking
        // into the next.
        NoHooks hooks;
        TZrDBase data(hooks, QString());
        if (c.setting) {
            data.setSetting("Params", "PolPath", *c.setting);
        }
        data.testInsuredPersonsFolder();
        EXPECT_EQ(data.PolisOpened(), c.opened) << c.what;
        EXPECT_EQ(data.POLIS().folder(), c.polisFolder) << c.what;
        EXPECT_EQ(data.ARCHIVE().folder(), c.archiveFolder) << c.what;
        // PolisOpened() tells how the trial went and does not mean the files are still held: even
        // after success both are closed again and POLIS is not left in exclusive mode.
        EXPECT_FALSE(data.POLIS().isOpen() || data.ARCHIVE().isOpen()) << c.what;
        EXPECT_FALSE(data.POLIS().exclusive()) << c.what;
        // The stored setting survives a failed trial; just the folder in memory is emptied.
        if (c.setting) {
            EXPECT_EQ(data.IniFile().value("Params", "PolPath"), *c.setting) << c.what;
        }
    }
}

// Another user's committed change of a register is not overwritten by an
// edit of the history grid read before it, and an edit behind another
// user's open one is refused with his name after a short wait.
TEST_F(ZrDBaseTest, HistoryEditNeitherOverwritesAnotherUserNorWaitsForHim) {
    // A second attachment with the same parameters plays the other user, with transactions of its
    // own.
    platform::fb::Database other;
    other.attach(zr->MainSDB().params());
    // Reads the stored value past the list's own copy. The column name is put into the text
    // because SQL parameters can stand for values, not for names.
    const auto stored = [this](const char* column) {
        return Query(zr->MainSDB(), QStringLiteral("select %1 from REPORTS where REPN = 2")
                                        .arg(QLatin1String(column)))
            .open()
            .value(0, 0);
    };
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 2));
    // Runs without an explicit transaction and after the list has read the row, so the list still
    // holds the old N_ST when it posts. The same column is changed on both sides, which makes it a
    // conflict.
    Query(other, "update REPORTS set N_ST = 'чужой', SUM_DBF = 700 where REPN = 2").exec();
    zr->ReportsAll()->setField("N_ST", "мой");
    core::ReportChange refused = zr->ReportsAll()->post();
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.refusal.startsWith("Запись изменена или удалена другим пользователем"))
        << refused.refusal.toStdString();
    EXPECT_EQ(stored("N_ST").toString(), "чужой");
    EXPECT_FALSE(zr->ReportsAll()->isEditing());
    EXPECT_EQ(zr->ReportsAll()->value("N_ST").toString(), "чужой"); // the grid shows what is stored

    // A column the other user did not touch is written, and his stays.
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 2));
    // This time the other user changes a column that the edit leaves alone. Had the post written
    // back the whole row as it was read, SUM_DBF would return to 700.
    Query(other, "update REPORTS set SUM_DBF = 800 where REPN = 2").exec();
    zr->ReportsAll()->setField("N_ST", "мой");
    EXPECT_TRUE(zr->ReportsAll()->post());
    EXPECT_EQ(stored("N_ST").toString(), "мой");
    EXPECT_DOUBLE_EQ(stored("SUM_DBF").toDouble(), 800);

    const QStringList before = reportsSnapshot();
    // The update inside this transaction stays uncommitted and keeps the row locked, so the next
    // post meets a lock and not a finished change. The snapshot is taken beforehand as the state
    // to return to.
    platform::fb::Transaction open(other);
    Query(other, "update REPORTS set D_ST = '05.04.2024' where REPN = 2").exec(&open);
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 2));
    zr->ReportsAll()->setField("N_ST", "третий");
    refused = zr->ReportsAll()->post();
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.refusal.startsWith("Запись сейчас изменяет пользователь"))
        << refused.refusal.toStdString();
    EXPECT_TRUE(zr->ReportsAll()->isEditing()); // the user may try again
    open.rollback();
    // After the rollback the table matches the snapshot, so neither the other user's change nor
    // the refused edit left a trace.
    EXPECT_EQ(reportsSnapshot(), before);
    // The same change is made again and committed this time, while the refused edit is still open
    // in the list.
    open.start();
    Query(other, "update REPORTS set D_ST = '05.04.2024' where REPN = 2").exec(&open);
    open.commit();
    EXPECT_EQ(stored("N_ST").toString(), "мой");
    // Posted again without setting the field anew, which works because the edit outlived the lock
    // refusal. The other user changed D_ST and this edit N_ST, so both values end up stored.
    EXPECT_TRUE(zr->ReportsAll()->post());
    EXPECT_EQ(stored("N_ST").toString(), "третий");
    EXPECT_EQ(stored("D_ST").toDate(), QDate(2024, 4, 5));
}

// Deleting a register another user is editing waits a few seconds, not
// until he lets go, and names him; the register stays.
TEST_F(ZrDBaseTest, DeletionBehindAnotherUsersEditIsRefusedNamingHim) {
    platform::fb::Database other;
    other.attach(zr->MainSDB().params());
    platform::fb::Transaction open(other);
    Query(other, "update REPORTS set N_ST = 'чужой' where REPN = 2").exec(&open);
    // Taken while the other user's update is uncommitted, so it shows the register without that
    // change.
    const QStringList before = reportsSnapshot();
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 2));
    // Should the deletion wait without limit, the other user lets go after
    // a while, so that the test fails rather than hangs.
    std::promise<void> deleted;
    // The guard thread wakes when the promise is fulfilled or after 30 seconds, whichever comes
    // first, and then ends the transaction. Until it is joined the main thread must leave the
    // transaction alone.
    std::thread letGo([&] {
        deleted.get_future().wait_for(std::chrono::seconds(30));
        if (open.isActive()) {
            open.rollback();
        }
    });
    const core::ReportChange refused = zr->ReportsAll()->deleteCurrent();
    // Comes before join(): otherwise the test would sit out the full 30 seconds.
    deleted.set_value();
    letGo.join();
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.refusal.startsWith("Отчёт сейчас изменяет пользователь"))
        << refused.refusal.toStdString();
    // Compared after the join, when the other user's change has been rolled back, so an equal
    // snapshot means the refused deletion changed nothing.
    EXPECT_EQ(reportsSnapshot(), before);
}
