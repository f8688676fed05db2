/*
 * Drives the repair commands against two databases: the year database with registers, cases and
 * their sheets, and the acts database with the sanctions that are repaired or compared with it.
 * The rule tests work on plain values. The database tests add SANK rows, mostly next to the
 * registers of kYearData, run a command by its menu name or its function, and then check stored
 * rows, the returned outcome or the dialogs.
 */
#include "core/admin/ActsRepair.h"
#include "core/acts/ActsBackend.h"
#include "core/admin/ActsRepairMenu.h"
#include "core/data/RunState.h"
#include "core/main/MainMenusU.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/Query.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace core;
namespace ui = platform::ui;
using platform::fb::Query;

namespace {

// Registers of March 2024 of institution 10 (federal code 450010):
//   1 accepted, ОМС, local: case 100 (МЭК 50, МЭЭ 20; two sheets, key 9100,
//     insurer 2778), case 101 (ЭКМП 30; key 9101, insurer 1234), case 102
//     (no sums), case 103 (МЭК 7, ЭКМП 8)
//   2 not accepted: case 200 (МЭК 10)
//   3 accepted, budget, local: case 300 with a budget sheet
//   4 accepted, ОМС, out-of-region: case 400 (МЭК 5)
const char* const kYearData =
    "insert into LPU (ID, NAME, IS_STAC) values (10, 'Больница', 1);"
    "insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2)"
    " values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2)"
    " values (2, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 0);"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2)"
    " values (3, 10, 1, 2, '0', '01.03.2024', '31.03.2024', 1, 1);"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2)"
    " values (4, 10, 1, 1, '1', '01.03.2024', '31.03.2024', 1, 1);"
    "insert into STACION (ID_ILL, REPN, IDCASE, POLIS, SUM_MEK, SUM_MEE)"
    " values (100, 1, 9100, '2778', 50, 20);"
    "insert into STACION (ID_ILL, REPN, IDCASE, POLIS, SUM_EKMP) values (101, 1, 9101, '1234', 30);"
    "insert into STACION (ID_ILL, REPN, IDCASE) values (102, 1, 9102);"
    "insert into STACION (ID_ILL, REPN, IDCASE, SUM_MEK, SUM_EKMP) values (103, 1, 9103, 7, 8);"
    "insert into STACION (ID_ILL, REPN, IDCASE, SUM_MEK) values (200, 2, 9200, 10);"
    "insert into STACION (ID_ILL, REPN, IDCASE) values (300, 3, 9300);"
    "insert into STACION (ID_ILL, REPN, IDCASE, SUM_MEK) values (400, 4, 9400, 5);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (1, 100, 1, 1, 1);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (2, 100, 1, 2, 1);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (3, 101, 1, 1, 1);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (4, 102, 1, 1, 1);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (5, 103, 1, 1, 1);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (6, 200, 2, 1, 1);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (7, 300, 3, 1, 2);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (8, 400, 4, 1, 1);";

class ActsRepairTest : public testsupport::ActsDataModuleTest {
protected:
    // Run state is reset first, so that nothing set by an earlier test shows through. The acts
    // database is configured last but not connected; the status check test asserts that it is
    // still closed before its command.
    void SetUp() override {
        ResetRunState();
        openDataModule();
        zr->setIbDBParams(zr->MainSDB().params());
        configureActs();
    }

    // One sanction row; "null" stands for an empty act mark.
    void sank(int code, int report, const char* date, int caseId, int kind, double sum,
              const char* actMark = "null", int source = 2, int care = 1) {
        // Inserts directly, past addSanction and its checks, so a test can choose the code and the
        // mark. The place markers follow the column list, where care comes second although it is
        // the last parameter. The mark goes in unquoted, which makes the default an SQL null. The
        // sum keeps three decimals because amounts such as 30.004 are used.
        acts.run(QStringLiteral("insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE,"
                                " S_SUM, S_TIP, S_IST, ID_AKT) values (%1, %2, %3, '%4', %5, %6, "
                                "%7, %8, %9)")
                     .arg(code)
                     .arg(care)
                     .arg(report)
                     .arg(QString::fromLatin1(date))
                     .arg(caseId)
                     .arg(sum, 0, 'f', 3)
                     .arg(kind)
                     .arg(source)
                     .arg(QString::fromLatin1(actMark)));
    }

    platform::fb::ResultTable actsRows(const QString& sql) {
        Query q(acts.db(), sql);
        return q.open();
    }
    // Folds three outcomes into one text: gone for a deleted row, null for an empty mark,
    // otherwise the number. An integer alone could not keep them apart.
    QString actMark(int code) {
        const auto t =
            actsRows(QStringLiteral("select ID_AKT from SANK where S_CODE = %1").arg(code));
        if (t.rowCount() == 0) {
            return QStringLiteral("gone");
        }
        return t.isNull(0, 0) ? QStringLiteral("null") : QString::number(t.integer(0, 0));
    }
    QStringList sankCodes() {
        const auto t = actsRows(QStringLiteral("select S_CODE from SANK order by S_CODE"));
        QStringList codes;
        for (int r = 0; r < t.rowCount(); ++r) {
            codes << QString::number(t.integer(r, 0));
        }
        return codes;
    }
};

} // namespace

TEST(ActsRepairRules, UnlinkedKindsWalkTheRowsAgainstTheSums) {
    struct Case {
        const char* what;
        // Given in the order МЭК, МЭЭ, ЭКМП, that is kinds 1, 2 and 3, with -1 for a sum that is
        // absent.
        StacionSums sums;
        QList<int> kinds;
        QList<int> unlinked;
    } cases[] = {
        {"no acts rows: every kind with a sum", {50, 20, -1}, {}, {1, 2}},
        {"a zero sum is a sum", {0, -1, -1}, {}, {1}},
        {"no sums, no rows", {-1, -1, -1}, {}, {}},
        {"every kind has its rows", {50, 20, -1}, {1, 1, 2}, {}},
        {"only ЭКМП recorded for МЭК and ЭКМП", {7, -1, 8}, {3}, {1}},
        {"a row of a kind without a sum after the last kind", {50, -1, -1}, {1, 3}, {1}},
        {"rows of the only kind", {-1, -1, 30}, {3}, {}},
    };
    for (const Case& c : cases) {
        // With sums 7, none and 8 and one row of kind 3 the answer is kind 1: the row covers ЭКМП
        // and nothing covers МЭК. Case 103 is the same situation in the database test below.
        EXPECT_EQ(UnlinkedKinds(c.sums, c.kinds), c.unlinked) << c.what;
    }
}

TEST(ActsRepairRules, CaseTotalsAreComparedPerRunOfACase) {
    const auto row = [](int caseId, int kind, double sum) {
        core::acts::SanctionRow r;
        r.caseId = caseId;
        r.kind = kind;
        r.sum = sum;
        return r;
    };
    // Case 1 meets twice (two registers): each run is compared on its own.
    const QList<core::acts::SanctionRow> rows{row(1, 1, 10), row(2, 2, 5), row(1, 1, 10),
                                              row(3, 3, 1)};
    // Records the lookups to show where a run ends: the second run of case 1 is looked up anew
    // instead of being added to the first.
    QList<int> looked;
    SanctionCheckCounts counts;
    CountCaseTotals(
        rows,
        [&](int caseId) -> std::optional<StacionSums> {
            looked << caseId;
            if (caseId == 3) {
                return std::nullopt;
            }
            // Rounded to kopecks, 10.004 equals the 10 of case 1, while 5.01 differs from the 5 of
            // case 2. A sum whose kind has no row in the run, such as МЭЭ for case 1, is not
            // counted.
            return StacionSums{10.004, 5.01, -1};
        },
        counts);
    EXPECT_EQ(looked, (QList<int>{1, 2, 1, 3})); // the last row's case is compared too
    EXPECT_EQ(counts.sanctionKinds, 4);
    EXPECT_EQ(counts.kindsToAdd, 2); // case 2 differs by a kopeck, case 3 is not in STACION
}

TEST_F(ActsRepairTest, SourceFixFillsOnlyUnknownSourcesOfHandledCare) {
    year.run(QString::fromUtf8(kYearData));
    sank(1, 1, "31.03.2024", 100, 1, 10, "null", 0);
    sank(2, 1, "31.03.2024", 100, 1, 10, "null", 0, 13);
    sank(3, 1, "31.03.2024", 100, 1, 10, "null", 1);
    zr->setWhoDetail(2);
    // The source filled in follows setWhoDetail: 2 here, and 1 for the row added after the switch
    // below. Row 3 has a known source and keeps it.
    EXPECT_TRUE(ActsRepairClick(*zr, QStringLiteral("N108")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Исправление завершено"));
    const auto t = actsRows(QStringLiteral("select S_IST from SANK order by S_CODE"));
    EXPECT_EQ(t.integer(0, 0), 2);
    EXPECT_EQ(t.integer(1, 0), 0); // care condition 13 is not handled
    EXPECT_EQ(t.integer(2, 0), 1);

    zr->setWhoDetail(1);
    sank(4, 1, "31.03.2024", 100, 1, 10, "null", 0);
    ActsRepairClick(*zr, QStringLiteral("N108"));
    EXPECT_EQ(actsRows(QStringLiteral("select S_IST from SANK where S_CODE = 4")).integer(0, 0), 1);
}

TEST_F(ActsRepairTest, ReportStatusCheckFollowsAcceptance) {
    year.run(QString::fromUtf8(kYearData));
    sank(1, 1, "31.03.2024", 100, 1, 10, "-1"); // accepted since: freed
    sank(2, 1, "31.03.2024", 100, 2, 10, "7");  // in an act: stays
    sank(3, 2, "31.03.2024", 200, 1, 10);       // not accepted: marked
    sank(4, 4, "31.03.2024", 400, 1, 5);        // accepted and free: left alone
    sank(5, 1, "29.02.2024", 100, 1, 10, "-1"); // no such register in this year
    // The connection is opened for the command when it is closed.
    ASSERT_FALSE(zr->con1()->isOpen());
    ActsRepairOutcome outcome = CheckReportStatuses(*zr);
    // Register 1 is accepted, so the -1 of row 1 is cleared; register 2 is not, so row 3 gets -1.
    // Row 5 also has register number 1 but a February date, so number and date together identify a
    // register.
    EXPECT_EQ(outcome.handled, 2);
    EXPECT_EQ(outcome.report, QStringLiteral("Исправлено 2 записей в базе актов"));
    EXPECT_EQ(actMark(1), "null");
    EXPECT_EQ(actMark(2), "7");
    EXPECT_EQ(actMark(3), "-1");
    EXPECT_EQ(actMark(4), "null");
    EXPECT_EQ(actMark(5), "-1");

    // A rerun finds nothing more to do.
    outcome = CheckReportStatuses(*zr);
    EXPECT_EQ(outcome.handled, 0);
    EXPECT_EQ(outcome.report, QStringLiteral("Исправлено 0 записей в базе актов"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ActsRepairTest, ReportStatusCheckWithoutActsDatabaseSaysSo) {
    struct Case {
        const char* what;
        // Kept as a function and called inside the loop, because each arrangement replaces the
        // acts database set by the one before.
        std::function<void()> arrange;
    } cases[] = {
        {"unreachable",
         [&] { zr->setActsDatabase(core::acts::createActsDatabase(folder.file("missing.fdb"))); }},
        {"not configured", [&] { zr->setActsDatabase(nullptr); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        const ActsRepairOutcome outcome = CheckReportStatuses(*zr);
        // The value -1 separates a check that could not run from one that found nothing to change,
        // which gives 0.
        EXPECT_EQ(outcome.handled, -1) << c.what;
        EXPECT_EQ(outcome.report, QStringLiteral("Отсутствует подключение к базе актов"));
    }
}

TEST_F(ActsRepairTest, RepeatedExpertisesGoFromAcceptedLocalRegisters) {
    year.run(QString::fromUtf8(kYearData));
    sank(1, 1, "31.03.2024", 100, 3, 0);            // accepted local ОМС: deleted
    sank(2, 3, "31.03.2024", 300, 3, 0);            // accepted local budget: deleted
    sank(3, 2, "31.03.2024", 200, 3, 0);            // not accepted
    sank(4, 4, "31.03.2024", 400, 3, 0);            // out-of-region
    sank(5, 1, "31.03.2024", 100, 3, 0, "null", 1); // the insurer's expertise
    sank(6, 1, "31.03.2024", 100, 2, 0);            // МЭЭ
    sank(7, 1, "31.03.2024", 100, 3, 0, "7");       // already in an act
    sank(8, 1, "31.03.2024", 101, 3, 30);           // the only ЭКМП of case 101: deleted
    // The command must leave in ibq1 the text it found there, which the last check of the test
    // compares.
    const QString previous = zr->ibq1().sql();
    // Refused, nothing goes.
    dialogs.answer(ui::Button::No);
    ActsRepairClick(*zr, QStringLiteral("N119"));
    EXPECT_EQ(sankCodes().size(), 8);
    dialogs.answer(ui::Button::Yes);
    EXPECT_TRUE(ActsRepairClick(*zr, QStringLiteral("N119")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Исправлено 3 записей")) << "sanctions deleted";
    // Rows 1, 2 and 8 are gone. Row 8 shows that no duplicate is needed: kind 3, source 2, no act
    // and an accepted local register are enough.
    EXPECT_EQ(sankCodes(), (QStringList{"3", "4", "5", "6", "7"}));
    // Case 101 keeps the sums the acts database now has: no ЭКМП, no code.
    const auto cases = Query(year.db(), "select ID_ILL, SUM_EKMP, coalesce(EXPERT, '') from "
                                        "STACION where ID_ILL = 101")
                           .open();
    // STACION had 30 here. With row 8 gone the case has no ЭКМП left, so the sum becomes null and
    // not 0, which would still count as a sum.
    EXPECT_TRUE(cases.isNull(0, 1));
    EXPECT_EQ(cases.text(0, 2), "");
    EXPECT_TRUE(zr->ibDB().isAttached());
    EXPECT_EQ(zr->ibq1().sql(), previous);
}

TEST_F(ActsRepairTest, RepeatedExpertisesOfAnEmptyYear) {
    sank(1, 1, "31.03.2024", 100, 3, 0);
    dialogs.answer(ui::Button::Yes);
    // The registers to treat come from the year database. It has none here, so the sanction stays
    // although its kind and source match.
    ActsRepairClick(*zr, QStringLiteral("N119"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Исправлено 0 записей"));
    EXPECT_EQ(sankCodes(), QStringList{"1"});
}

TEST_F(ActsRepairTest, RekeyingMovesSanctionsToTheCaseKeysOfThisDatabase) {
    year.run(QString::fromUtf8(kYearData));
    sank(1, 1, "31.03.2024", 9100, 1, 50, "7");
    sank(2, 1, "31.03.2024", 9100, 2, 20);
    sank(3, 1, "31.03.2024", 9101, 3, 30);
    sank(4, 2, "31.03.2024", 9100, 1, 10); // the same key in another register
    acts.run("insert into EXPERTISES (FOREIGNID, ACTID) values (9100, 7);"
             "insert into EXPERTISES (FOREIGNID, ACTID) values (9100, 8)");
    // SANK holds the IDCASE of the year database before the call and its ID_ILL afterwards: 9100
    // becomes 100 and 9101 becomes 101.
    const ActsRepairOutcome outcome = RekeySanctionsToMainDatabase(*zr);
    // Sheets of cases 100 (two), 101, 103 and 400 (out-of-region registers count too).
    EXPECT_EQ(outcome.handled, 5);
    EXPECT_EQ(outcome.report, QStringLiteral("Исправлено 5 записей"));
    const auto t = actsRows(QStringLiteral("select IDCASE, SMO from SANK order by S_CODE"));
    ASSERT_EQ(t.rowCount(), 4);
    // The insurer is derived from POLIS: 2778 gives 45001 and 1234 gives 45. Row 4 belongs to
    // register 2 and keeps its key; its SMO was not filled and reads as 0.
    const QList<std::pair<int, int>> expected{{100, 45001}, {100, 45001}, {101, 45}, {9100, 0}};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(t.integer(r, 0), expected[r].first) << r;
        EXPECT_EQ(t.integer(r, 1), expected[r].second) << r;
    }
    EXPECT_EQ(
        actsRows(QStringLiteral("select FOREIGNID from EXPERTISES where ACTID = 7")).integer(0, 0),
        100);
    EXPECT_EQ(
        actsRows(QStringLiteral("select FOREIGNID from EXPERTISES where ACTID = 8")).integer(0, 0),
        9100);
}

TEST_F(ActsRepairTest, SanctionCheckCountsAndListsUnlinkedCases) {
    year.run(QString::fromUtf8(kYearData));
    sank(1, 1, "31.03.2024", 100, 1, 30.004);
    sank(2, 1, "31.03.2024", 100, 1, 19.996); // МЭК 50 to kopecks
    sank(3, 1, "31.03.2024", 100, 2, 20.001);
    sank(4, 1, "31.03.2024", 101, 3, 25);      // STACION says 30
    sank(5, 1, "31.03.2024", 103, 3, 8);       // МЭК 7 of case 103 has no row
    sank(6, 1, "31.03.2024", 101, 1, 99, "7"); // in an act: not counted
    sank(7, 1, "31.12.2015", 101, 1, 99);      // before 2016
    sank(8, 5, "30.04.2024", 999, 1, 10);      // last row, case not in STACION
    const QString errorFile = ActsErrorFilePath(folder.path());
    {
        // The old content must be replaced, not extended. The braces close the file before the
        // check writes to the same path.
        QFile stale(errorFile);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale\n");
    }
    const QStringList before = sankCodes();

    const SanctionCheckOutcome outcome = CheckSanctions(*zr);
    // Counted by case and kind: МЭК and МЭЭ of case 100, ЭКМП of 101 and 103, МЭК of 999. Case 100
    // agrees, as 30.004 + 19.996 = 50 and 20.001 rounds to 20.00. The two to add are case 101,
    // with 25 against 30, and the unknown case 999.
    EXPECT_EQ(outcome.counts.sanctionKinds, 5);
    EXPECT_EQ(outcome.counts.kindsToAdd, 2);
    // Looks the other way, from sums in STACION to rows in SANK: case 103 has no row for its МЭК 7
    // and case 400 has no row at all. Case 200 is in the same position, but its register is not
    // accepted.
    EXPECT_EQ(outcome.counts.unlinkedCases, 2);
    EXPECT_EQ(outcome.report,
              QStringLiteral("Всего карт с санкциями - 5\nИз них нужно добавить в экспертизу - 2\n"
                             "Карт с несвязанными санкциями в экспертизе - 2\nФайл с ошибками - ") +
                  errorFile);
    QFile written(errorFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines = QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts);
    // Sorted so that the test does not depend on the order in which the cases are written.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("103 - несвязанные санкции в экспертизе"),
                                  QStringLiteral("400 - несвязанные санкции в экспертизе")}));
    // The check only reports; it must neither add nor delete sanctions.
    EXPECT_EQ(sankCodes(), before);
}

TEST_F(ActsRepairTest, SanctionCheckStopsWhenItsFileCannotBeWritten) {
    year.run(QString::fromUtf8(kYearData));
    // The folder does not exist, so the error file cannot be created there. The failure has to
    // reach the caller as an exception, with no dialog shown and ibDB not left attached.
    zr = std::make_unique<TZrDBase>(hooks, folder.file("no/such/folder"));
    EXPECT_THROW(CheckSanctions(*zr), std::runtime_error);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_FALSE(zr->ibDB().isAttached());
}

TEST(ActsRepairItems, OnlyTheFiveCommandsAreServed) {
    EXPECT_EQ(ActsRepairItems(), (QStringList{"N108", "N114", "N119", "N5141", "N1211"}));
    for (const QString& name : ActsRepairItems()) {
        const MainMenuItem* item = FindMainMenuItem(name);
        // ASSERT is needed, since the next check reads through the pointer.
        ASSERT_NE(item, nullptr) << name.toStdString();
        EXPECT_STREQ(item->parent, "N107");
    }
}
