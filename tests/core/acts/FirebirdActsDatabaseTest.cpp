/*
 * Exercises the acts interface on a real Firebird database supplied by a fixture. Sanctions go in
 * through addSanction, while act marks and reference rows are written, and results read back, over
 * the fixture's separate attachment. The act mark ID_AKT decides much of what is allowed: empty
 * means free, -1 stands for a register not accepted and 7 for an act. Several tests count whole
 * tables and so rely on SANK being empty when they begin.
 */
#include "core/acts/ActsBackend.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/Query.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

using namespace core::acts;

namespace {

// Both registers have the same date and differ in number alone, so a statement that matched by
// date without the number would mix their rows.
const RegisterRef kJanuary{100, QDate(2017, 1, 31)};
const RegisterRef kOtherJanuary{101, QDate(2017, 1, 31)};

class FirebirdActs : public ::testing::Test {
protected:
    // Must stay declared before acts, whose initialiser takes the path from it. Destruction runs
    // the other way round, so the backend goes before the database it is connected to.
    testsupport::ActsDatabase fixture;
    std::unique_ptr<ActsDatabase> acts = createActsDatabase(fixture.path());

    void SetUp() override {
        ASSERT_EQ(acts->backend(), Backend::Firebird);
        acts->open();
    }

    // Leaves basis, penalty, comment, case cost, reason group and act mark at the defaults of
    // SanctionRow; a test then sets just the fields it is about.
    static SanctionRow sanction(int caseId, int kind, double sum,
                                const RegisterRef& report = kJanuary, int careCondition = 1) {
        SanctionRow row;
        row.careCondition = careCondition;
        row.reportNo = report.reportNo;
        row.reportDate = report.reportDate;
        row.caseId = caseId;
        row.mcod = "450001";
        row.insurer = 45001;
        row.sum = sum;
        row.kind = kind;
        row.source = 2;
        return row;
    }

    int add(const SanctionRow& row) { return acts->addSanction(row); }

    // Reads through the fixture's own attachment: only committed work shows.
    platform::fb::ResultTable read(const QString& sql) {
        platform::fb::Query query(fixture.db(), sql);
        return query.open();
    }

    qint64 count(const QString& where) {
        return read("select count(*) from SANK where " + where).integer(0, 0);
    }

    std::optional<int> actIdOf(int code) { return acts->actMarkOfSanction(code).actId; }

    // Writes the mark straight into the table, so a test can produce 0 and -1 as well as an act.
    // No ACTS row is needed for the number.
    void putInAct(int code, int actId) {
        fixture.run(
            QStringLiteral("update SANK set ID_AKT = %1 where S_CODE = %2").arg(actId).arg(code));
    }
};

} // namespace

TEST_F(FirebirdActs, AddedSanctionsAreListedWithTheirActAndReasonGroup) {
    fixture.run("insert into PARAMGROUPS (ID, FULLNAME) values (10, 'Дефекты оформления');"
                "insert into ACTS (ID, ACTNUMBER) values (7, 'А-7')");
    SanctionRow mek = sanction(1000, 1, 6000.5);
    mek.penalty = 120.25;
    mek.basis = 12;
    mek.comment = QStringLiteral("Повторная госпитализация «по тому же» поводу");
    mek.caseCost = 10000;
    SanctionRow ekmp = sanction(1000, 3, 0);
    ekmp.reasonGroup = 10;
    ekmp.insurer.reset();
    const int mekCode = add(mek);
    const int ekmpCode = add(ekmp);
    add(sanction(1001, 1, 1));                // another case
    add(sanction(1000, 1, 1, kOtherJanuary)); // the same key in another register
    EXPECT_GT(ekmpCode, mekCode);
    putInAct(ekmpCode, 7);

    // Four sanctions are stored. Those of case 1001 and of register 101 must drop out, so the case
    // key and the register have to be matched together.
    const QList<ListedSanction> listed = acts->sanctionsOfCase({1000, kJanuary});
    ASSERT_EQ(listed.size(), 2);
    const SanctionRow& first = listed.at(0).row;
    EXPECT_EQ(first.code, mekCode);
    EXPECT_EQ(first.careCondition, 1);
    EXPECT_EQ(first.reportNo, 100);
    EXPECT_EQ(first.reportDate, kJanuary.reportDate);
    EXPECT_EQ(first.caseId, 1000);
    EXPECT_EQ(first.mcod, "450001");
    EXPECT_EQ(first.insurer, 45001);
    EXPECT_DOUBLE_EQ(first.sum, 6000.5);
    EXPECT_DOUBLE_EQ(first.penalty, 120.25);
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.basis, 12);
    EXPECT_EQ(first.comment, mek.comment);
    EXPECT_EQ(first.source, 2);
    EXPECT_EQ(first.caseCost, 10000.0);
    EXPECT_EQ(first.reasonGroup, std::nullopt);
    EXPECT_EQ(first.actId, std::nullopt);
    EXPECT_EQ(listed.at(0).actNumber, "");
    EXPECT_EQ(listed.at(0).reasonGroupText, "");

    const ListedSanction& second = listed.at(1);
    EXPECT_EQ(second.row.insurer, std::nullopt);
    EXPECT_EQ(second.row.actId, 7);
    EXPECT_EQ(second.actNumber, QStringLiteral("А-7"));
    EXPECT_EQ(second.reasonGroupText, QStringLiteral("10 - Дефекты оформления"));

    // The arguments are case, register date, care condition and kind. The next three calls change
    // one of them at a time: condition 11, kind 2, February. No register number is passed, so
    // registers of the same date are not told apart.
    EXPECT_TRUE(acts->hasSanctionOfKind(1000, kJanuary.reportDate, 1, 3));
    EXPECT_FALSE(acts->hasSanctionOfKind(1000, kJanuary.reportDate, 11, 3));
    EXPECT_FALSE(acts->hasSanctionOfKind(1000, kJanuary.reportDate, 1, 2));
    EXPECT_FALSE(acts->hasSanctionOfKind(1000, QDate(2017, 2, 28), 1, 3));
}

TEST_F(FirebirdActs, TheProcedureRefusesWhatNoActCouldUse) {
    struct Case {
        const char* what;
        SanctionRow row;
    };
    // Each row spoils one field and leaves the others valid, so the text expected in the error can
    // be tied to a single cause.
    SanctionRow unknownCare = sanction(1, 1, 10, kJanuary, 5);
    SanctionRow unknownKind = sanction(1, 4, 10);
    SanctionRow unknownSource = sanction(1, 1, 10);
    unknownSource.source = 7;
    SanctionRow negative = sanction(1, 1, -10);
    SanctionRow noRegister = sanction(1, 1, 10, {100, QDate()});
    for (const Case& c :
         {Case{"USL_OK", unknownCare}, Case{"S_TIP", unknownKind}, Case{"S_IST", unknownSource},
          Case{"отрицательными", negative}, Case{"дата реестра", noRegister}}) {
        try {
            add(c.row);
            // ADD_FAILURE lets the loop go on to the other rows, where FAIL would leave the test
            // at the first one accepted.
            ADD_FAILURE() << "stored despite " << c.what;
        } catch (const ActsError& error) {
            EXPECT_EQ(error.kind(), ActsError::Kind::Statement);
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.what))) << error.what();
        }
    }
    EXPECT_EQ(count("1 = 1"), 0);
}

TEST_F(FirebirdActs, SumsOfACaseByKind) {
    add(sanction(1000, 1, 100.5));
    add(sanction(1000, 1, 200.25));
    add(sanction(1000, 3, 0));
    add(sanction(1000, 1, 999, kOtherJanuary));
    // Kind 1 adds up to 100.5 + 200.25 = 300.75, without the 999 of the other register. These
    // values are exact in binary, so plain equality works.
    const CaseSums sums = acts->sumsOfCase({1000, kJanuary});
    EXPECT_EQ(sums.mek, 300.75);
    // No row of a kind gives an empty sum, while the one kind 3 row with sum 0 gives 0.0. Callers
    // rely on the two staying distinct.
    EXPECT_EQ(sums.mee, std::nullopt);
    EXPECT_EQ(sums.ekmp, 0.0);
    EXPECT_EQ(sums.ofKind(1), 300.75);
    const CaseSums none = acts->sumsOfCase({1002, kJanuary});
    EXPECT_FALSE(none.mek || none.mee || none.ekmp);
}

TEST_F(FirebirdActs, ASanctionInAnActStaysAsItIs) {
    fixture.run("insert into ACTS (ID, ACTNUMBER) values (7, '7')");
    struct Case {
        std::optional<int> mark;
        bool deletable;
        bool sumChangeable;
    };
    // An empty mark allows both operations, -1 and 0 allow a new sum but no deletion, and 7 allows
    // neither. Zero is therefore not the same as empty here, and a statement that merged them
    // would delete too much.
    for (const Case& c : {Case{std::nullopt, true, true}, Case{-1, false, true},
                          Case{0, false, true}, Case{7, false, false}}) {
        const int code = add(sanction(1000, 1, 50));
        if (c.mark) {
            putInAct(code, *c.mark);
        }
        const SanctionActMark mark = acts->actMarkOfSanction(code);
        EXPECT_TRUE(mark.found);
        EXPECT_EQ(mark.actId, c.mark);
        // The sum has to be changed and read back first, since the deletion below removes the row
        // when the mark is empty. Answer and stored value are compared separately.
        EXPECT_EQ(acts->setSanctionSum(code, 75), c.sumChangeable);
        const double expectedSum = c.sumChangeable ? 75 : 50;
        EXPECT_DOUBLE_EQ(
            read(QStringLiteral("select S_SUM from SANK where S_CODE = %1").arg(code)).number(0, 0),
            expectedSum);
        EXPECT_EQ(acts->deleteFreeSanction(code), c.deletable);
        EXPECT_EQ(count(QStringLiteral("S_CODE = %1").arg(code)), c.deletable ? 0 : 1);
    }
    EXPECT_FALSE(acts->actMarkOfSanction(999999).found);
    EXPECT_FALSE(acts->deleteFreeSanction(999999));
}

TEST_F(FirebirdActs, DeletingARegisterStopsAtAnAct) {
    add(sanction(1000, 1, 10));
    add(sanction(1001, 2, 20));
    add(sanction(1002, 1, 30, kJanuary, 22)); // day stay in the same register
    add(sanction(1003, 1, 40, kOtherJanuary));
    // The two rows of register 100 with care condition 1 go. The one with condition 22 and the one
    // of register 101 remain, hence 2 in the whole table.
    EXPECT_TRUE(acts->deleteRegisterSanctions(1, kJanuary));
    EXPECT_EQ(count("ID_REPORT = 100 and USL_OK = 1"), 0);
    EXPECT_EQ(count("1 = 1"), 2);

    const int inAct = add(sanction(1004, 3, 0, kOtherJanuary));
    putInAct(inAct, 7);
    // The refusal covers the register as a whole: the sanction of case 1003 is free, yet it stays
    // along with the one in act 7.
    EXPECT_FALSE(acts->deleteRegisterSanctions(1, kOtherJanuary));
    EXPECT_EQ(count("ID_REPORT = 101"), 2);

    // A register without sanctions is simply done.
    EXPECT_TRUE(acts->deleteRegisterSanctions(1, {555, QDate(2017, 3, 31)}));
}

TEST_F(FirebirdActs, FreeSanctionsFollowTheAcceptanceOfTheirRegister) {
    const int free = add(sanction(1000, 1, 10));
    const int notAccepted = add(sanction(1001, 1, 10));
    const int inAct = add(sanction(1002, 1, 10));
    const int elsewhere = add(sanction(1003, 1, 10, kOtherJanuary));
    putInAct(notAccepted, -1);
    putInAct(inAct, 7);

    // The result counts rows written, not rows that end up different: the sanction already at -1
    // is included.
    EXPECT_EQ(acts->markFreeSanctions(kJanuary, false), 2);
    EXPECT_EQ(actIdOf(free), -1);
    EXPECT_EQ(actIdOf(notAccepted), -1);
    EXPECT_EQ(actIdOf(inAct), 7);
    EXPECT_EQ(actIdOf(elsewhere), std::nullopt);

    EXPECT_EQ(acts->markFreeSanctions(kJanuary, true), 2);
    EXPECT_EQ(actIdOf(free), std::nullopt);
    EXPECT_EQ(actIdOf(notAccepted), std::nullopt);
    EXPECT_EQ(actIdOf(inAct), 7);
}

TEST_F(FirebirdActs, ReconciliationReadsAndRepairs) {
    const RegisterRef march2016{90, QDate(2016, 3, 31)};
    const RegisterRef december2015{80, QDate(2015, 12, 31)};
    // The six sanctions below differ in what matters to the calls: an unknown source, mark -1, a
    // day stay, a 2015 register, care condition 13 and a place in act 7. The repairs change rows
    // that later calls read, so the order of the calls is part of the test.
    SanctionRow unknownSource = sanction(1000, 1, 10);
    unknownSource.source = 0;
    const int a = add(unknownSource);
    const int b = add(sanction(1001, 2, 20, kOtherJanuary));
    putInAct(b, -1);
    const int c = add(sanction(1002, 3, 30, march2016, 22));
    const int d = add(sanction(1003, 1, 40, december2015));
    const int old = add(sanction(1004, 1, 50, {103, kJanuary.reportDate}, 13));
    const int acted = add(sanction(1005, 1, 60, {104, kJanuary.reportDate}));
    putInAct(acted, 7);
    fixture.run(QStringLiteral("update SANK set S_IST = 0 where S_CODE = %1").arg(old));

    // Care condition 13 is not handled; a register whose sanctions are all in acts has no entry.
    const QList<RegisterActState> states = acts->registersWithFreeSanctions();
    ASSERT_EQ(states.size(), 4);
    EXPECT_EQ(states.at(0).report.reportNo, 80);
    EXPECT_EQ(states.at(0).report.reportDate, december2015.reportDate);
    EXPECT_EQ(states.at(2).report.reportNo, 100);
    // The empty mark of case 1000 is given as 0, while -1 comes through as it is.
    EXPECT_EQ(states.at(2).actMark, 0);
    EXPECT_EQ(states.at(3).report.reportNo, 101);
    EXPECT_EQ(states.at(3).actMark, -1);

    EXPECT_EQ(acts->fillUnknownSource(1), 1);
    EXPECT_EQ(count("S_IST = 0"), 1); // the row of care condition 13

    const QList<SanctionRow> since = acts->freeSanctionsSince(QDate(2016, 1, 1));
    QList<int> codes;
    for (const SanctionRow& row : since) {
        codes.append(row.code);
    }
    EXPECT_EQ(codes, (QList<int>{c, a})); // by register date; -1, acts, 2015 and 13 left out
    // Depends on fillUnknownSource above, which turned the source of case 1000 from 0 into 1.
    EXPECT_EQ(since.at(1).source, 1);

    // Condition 1 becomes 11 within one register. The lone March sanction has condition 22, so
    // nothing matches there.
    EXPECT_EQ(acts->recodeCareCondition(kJanuary, 11), 1);
    EXPECT_EQ(acts->recodeCareCondition(march2016, 11), 0); // day stay stays
    EXPECT_EQ(acts->sanctionsOfCase({1000, kJanuary}).at(0).row.careCondition, 11);

    // No sanction knows its case cost yet; here the old condition 13 counts too.
    const QList<CaseWithoutCost> withoutCost = acts->casesWithoutCost();
    // All six sanctions appear, whatever their act mark, one entry for each case. The year is that
    // of the register date, and the oldest comes first.
    ASSERT_EQ(withoutCost.size(), 6);
    EXPECT_EQ(withoutCost.at(0).year, 2015);
    EXPECT_EQ(withoutCost.at(0).caseId, 1003);
    EXPECT_EQ(withoutCost.at(1).year, 2016);
    EXPECT_EQ(acts->setCaseCost({1003, 2016, 80}, 1.0), 0); // register 80 of 2015 only
    // An entry of the list serves as the key unchanged. Once its cost is stored the same key
    // matches nothing, so a later run cannot overwrite it.
    EXPECT_EQ(acts->setCaseCost(withoutCost.at(0), 1234.5), 1);
    EXPECT_EQ(acts->setCaseCost(withoutCost.at(0), 1.0), 0); // filled once only
    EXPECT_DOUBLE_EQ(
        read(QStringLiteral("select SUMV from SANK where S_CODE = %1").arg(d)).number(0, 0),
        1234.5);
}

TEST_F(FirebirdActs, RepeatedExpertisesGoUnlessInAnAct) {
    SanctionRow ekmp = sanction(1000, 3, 0); // source 2: fund to institution
    const int repeated = add(ekmp);
    const int repeatedInAct = add(ekmp);
    putInAct(repeatedInAct, 7);
    SanctionRow ofInsurer = ekmp;
    ofInsurer.source = 1;
    const int keptSource = add(ofInsurer);
    const int keptKind = add(sanction(1000, 2, 0));
    const int elsewhere = add(sanction(1000, 3, 0, kOtherJanuary));

    // What goes is a kind 3 sanction of source 2 without an act. The others differ from it in one
    // respect each: act 7, source 1, kind 2, register 101.
    EXPECT_EQ(acts->deleteRepeatedExpertises(kJanuary), 1);
    EXPECT_FALSE(acts->actMarkOfSanction(repeated).found);
    for (int code : {repeatedInAct, keptSource, keptKind, elsewhere}) {
        EXPECT_TRUE(acts->actMarkOfSanction(code).found) << code;
    }
}

TEST_F(FirebirdActs, RekeyingMovesSanctionsAndTheirActs) {
    fixture.run("insert into EXPERTISES (FOREIGNID, ACTID) values (500, 7);"
                "insert into EXPERTISES (FOREIGNID, ACTID) values (500, 8)");
    const int acted = add(sanction(500, 3, 0));
    putInAct(acted, 7);
    add(sanction(500, 1, 10));
    add(sanction(500, 1, 10, kJanuary, 13));  // care condition not handled
    add(sanction(500, 1, 10, kOtherJanuary)); // another register's case 500

    // The arguments are register number, old key, new key and insurer. The sanction with condition
    // 13 and the one of register 101 keep key 500, which is the count of 2 checked below.
    EXPECT_EQ(acts->rekeyCase(100, 500, 900, 45002), 2);
    const QList<SanctionRow> moved = acts->sanctionsOfCaseKey(900);
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved.at(0).kind, 1); // by kind
    EXPECT_EQ(moved.at(1).kind, 3);
    EXPECT_EQ(moved.at(0).insurer, 45002);
    EXPECT_EQ(count("IDCASE = 500"), 2);
    // An expertise follows its sanction through the act. Act 7 holds a moved sanction; act 8 holds
    // none, so its expertise keeps the old key.
    EXPECT_EQ(read("select FOREIGNID from EXPERTISES where ACTID = 7").integer(0, 0), 900);
    EXPECT_EQ(read("select FOREIGNID from EXPERTISES where ACTID = 8").integer(0, 0), 500);
}

TEST_F(FirebirdActs, ListsOfTheDialogsAndAnalyses) {
    fixture.run("insert into PARAMGROUPS (ID, FULLNAME) values (10, 'Дефекты оформления');"
                "insert into PARAMGROUPS (ID, FULLNAME) values (0, 'Без группы');"
                "insert into SANCTIONS (KOD, CODE) values (12, '3.2.3');"
                "insert into SANCTIONS (KOD, CODE) values (14, '3.14.1')");
    const QList<ReasonGroup> groups = acts->reasonGroups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(0).id, 0);
    EXPECT_EQ(groups.at(1).fullName, QStringLiteral("Дефекты оформления"));
    EXPECT_EQ(groups.at(1).text, QStringLiteral("10 - Дефекты оформления"));

    const QList<ViolationCode> codes = acts->violationCodes();
    ASSERT_EQ(codes.size(), 2);
    EXPECT_EQ(codes.at(1).kod, 14);
    EXPECT_EQ(codes.at(1).code, "3.14.1");

    SanctionRow withBasis = sanction(1000, 3, 0);
    withBasis.basis = 12;
    const int inAct = add(withBasis);
    putInAct(inAct, 7);
    add(withBasis);       // not in an act
    withBasis.basis = 99; // no such violation
    putInAct(add(withBasis), 7);
    SanctionRow otherCare = sanction(1000, 3, 0, kJanuary, 11);
    otherCare.basis = 14;
    putInAct(add(otherCare), 7);
    // One of four sanctions qualifies: it is in an act, its basis 12 is a KOD in SANCTIONS and its
    // care condition is 1. The others fail on the missing act, on basis 99 and on condition 11.
    const QList<ActedViolation> found = acts->violationsInActs(1000, 1);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).sanctionCode, inAct);
    EXPECT_EQ(found.at(0).basis, 12);
    EXPECT_EQ(found.at(0).violationCode, "3.2.3");
}

TEST_F(FirebirdActs, SelectionsOfAYearAreReplacedAsAWhole) {
    ASSERT_TRUE(acts->hasQuestionnaire());
    fixture.run("insert into SELECTIONS (AGE, SEL_COUNT, MOCODE, SEX, SMOCODE, USL_OK, SEL_YEAR)"
                "  values (18, 5, '450001', 0, '45001', 1, 2017);"
                "insert into SELECTIONS (AGE, SEL_COUNT, MOCODE, SEX, SMOCODE, USL_OK, SEL_YEAR)"
                "  values (18, 6, '450001', 0, '45001', 3, 2017);"
                "insert into SELECTIONS (AGE, SEL_COUNT, MOCODE, SEX, SMOCODE, USL_OK, SEL_YEAR)"
                "  values (18, 7, '450001', 0, '45001', 1, 2016)");
    const QList<SelectionRow> rows{{0, 3, "450001", 1, "45001", 1},
                                   {55, 2, "450002", 1, "45002", 2}};
    EXPECT_EQ(acts->refillSelections(2017, rows), 2);
    const auto table = read("select AGE, SEL_COUNT, MOCODE, SEX, SMOCODE, USL_OK from SELECTIONS"
                            " where SEL_YEAR = 2017 order by SEL_COUNT");
    // The new rows with counts 2 and 3 and the old one with 6 make three. The old count 5, of care
    // condition 1, has been replaced.
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.integer(0, "SEL_COUNT"), 2);
    EXPECT_EQ(table.integer(0, "AGE"), 55);
    EXPECT_EQ(table.text(0, "SMOCODE"), "45002");
    EXPECT_EQ(table.integer(0, "USL_OK"), 2);
    EXPECT_EQ(table.integer(2, "SEL_COUNT"), 6); // care kind 3 is not the questionnaire's
    EXPECT_EQ(read("select sum(SEL_COUNT) from SELECTIONS where SEL_YEAR = 2016").integer(0, 0), 7);

    // A row the table cannot hold leaves the year as it was.
    const QList<SelectionRow> bad{{0, 1, "450001", 0, "45001", 1},
                                  {0, 1, "4500011234", 0, "45001", 1}};
    // The first row fits and the second has an institution code of ten characters, so work may
    // already be done when the error comes. Three rows afterwards show that it was taken back.
    EXPECT_THROW(acts->refillSelections(2017, bad), ActsError);
    EXPECT_EQ(read("select count(*) from SELECTIONS where SEL_YEAR = 2017").integer(0, 0), 3);

    // An empty year is emptied.
    EXPECT_EQ(acts->refillSelections(2017, {}), 0);
    EXPECT_EQ(read("select count(*) from SELECTIONS where SEL_YEAR = 2017").integer(0, 0), 1);
}

TEST_F(FirebirdActs, ConnectionStateAndFailures) {
    EXPECT_TRUE(acts->isOpen());
    // A closed object must answer with NotOpen instead of connecting unasked, and must still be
    // usable after the open further down.
    acts->close();
    EXPECT_FALSE(acts->isOpen());
    try {
        acts->sanctionsOfCase({1, kJanuary});
        FAIL() << "read from a closed connection";
    } catch (const ActsError& error) {
        EXPECT_EQ(error.kind(), ActsError::Kind::NotOpen);
    }
    acts->open();
    EXPECT_GT(add(sanction(1, 1, 1)), 0);

    const QString missing = fixture.dir().file("missing.fdb");
    const auto nowhere = createActsDatabase(missing);
    // The path is accepted at creation and fails at open. The message has to name it, so that the
    // user can see which database was meant.
    try {
        nowhere->open();
        FAIL() << "opened a database that does not exist";
    } catch (const ActsError& error) {
        EXPECT_EQ(error.kind(), ActsError::Kind::Connection);
        EXPECT_TRUE(error.message().contains(missing)) << error.what();
    }
    EXPECT_FALSE(nowhere->isOpen());
}
