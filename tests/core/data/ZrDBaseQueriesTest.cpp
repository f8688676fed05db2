/*
 * Runs the query texts held by TZrDBase against a real database and compares the rows with a small
 * set of cases made for the purpose. The fixture fills a year database through its own connection,
 * then attaches MainSDB of the data module to the same file. Tests bind parameters, and macros
 * where a text has them, on the module's queries, open them, and change single rows in between to
 * see a condition take effect. A last test runs the main report texts on generated data, where it
 * checks that they execute and agree with each other.
 */
#include "core/data/CodeSets.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"
#include "support/TestData.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace core;
using platform::fb::EngineError;
using platform::fb::Query;
using platform::fb::ResultTable;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

const QDate kMarch1(2025, 3, 1);
const QDate kMarch31(2025, 3, 31);

// Institutions 10 and 20 of group 1 and 30 of group 2. Register 1 is
// accepted, register 2 (same month) is not. Иванов was treated twice for
// I20 in register 1 (cases 100, 101; case 100 in two sheets and ended by
// death; case 101 carries a МЭК sum) and once more in register 2 (case 104).
// Петров was treated twice for C50 (cases 102, 103); case 105 has no sheet.
class ZrDBaseQueriesTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so zr goes first, before the hooks and folder it was
    // given and before the database it is attached to. Keep zr last.
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    NoHooks hooks;
    std::unique_ptr<TZrDBase> zr;

    void SetUp() override {
        ResetRunState();
        // The rows differ just where a test needs it. Register 2 lacks the second acceptance mark,
        // case 100 alone has a discharge date and a treatment result, and the KDMTL values 9, 4,
        // 3, 2 and 1 show in a sum which cases were counted.
        year.run(
            "insert into LPU (ID, NAME, FNAME, LPU_GRPS, PPLWORK, PPLALL, PPLNWORK)"
            " values (10, 'ГБ1', 'Городская больница 1', 1, 1.5, 2, 0.5);"
            "insert into LPU (ID, NAME, LPU_GRPS, PPLWORK, PPLALL, PPLNWORK)"
            " values (20, 'ГБ2', 1, 1, 1, 1);"
            "insert into LPU (ID, NAME, LPU_GRPS, PPLWORK, PPLALL, PPLNWORK)"
            " values (30, 'ЦРБ', 2, 10, 0, 0);"
            "insert into LPU_MCOD (LPU_ID, MCOD) values (10, '101');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (1, 'I20', 'Стенокардия');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (2, 'C50', 'Новообразование');"
            "insert into PROFIL (TIP_PROF, NAME) values (5, 'Терапия');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (1, 10, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (2, 10, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 0);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, KDMTL, IN_STAC, OUT_STAC,"
            " SRES_LECHEN, VASEXP, EXPERT) values (100, 1, 'Иванов', 'Иван', 'Иванович', "
            "'01.01.1950', 9, '01.03.2025', '10.03.2025', 6, 40, '4');"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, KDMTL, SUM_MEK, VASEXP)"
            " values (101, 1, 'Иванов', 'Иван', 'Иванович', '01.01.1950', 4, 10, 21);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, KDMTL)"
            " values (102, 1, 'Петров', 'Пётр', 'Петрович', '02.02.1960', 3);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, KDMTL)"
            " values (103, 1, 'Петров', 'Пётр', 'Петрович', '02.02.1960', 2);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, KDMTL)"
            " values (104, 2, 'Иванов', 'Иван', 'Иванович', '01.01.1950', 1);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR)"
            " values (105, 1, 'Сидоров', 'Сидор', 'Сидорович', '03.03.1970');"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PR_OMS, STAC_DIAG, STARTD, "
            "FINISH, OCNCOST) values (1, 100, 1, 1, 0, 1, 5, 'I20', '01.03.2025', '05.03.2025', "
            "100);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PR_OMS, STAC_DIAG, STARTD, "
            "FINISH, OCNCOST) values (2, 100, 1, 2, 0, 1, 5, 'I20', '05.03.2025', '10.03.2025', "
            "200);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, STAC_DIAG, STARTD, FINISH)"
            " values (3, 101, 1, 1, 1, 5, 'I20', '20.03.2025', '24.03.2025');"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, STAC_DIAG, STARTD, FINISH)"
            " values (4, 102, 1, 1, 1, 5, 'C50', '02.03.2025', '05.03.2025');"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, STAC_DIAG, STARTD, FINISH)"
            " values (5, 103, 1, 1, 1, 5, 'C50', '12.03.2025', '14.03.2025');"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, STAC_DIAG, STARTD, FINISH)"
            " values (6, 104, 2, 1, 1, 5, 'I20', '26.03.2025', '27.03.2025');");
        // The module makes its own connection to the file, so the rows above have to be in place
        // before a query of the module runs.
        zr = std::make_unique<TZrDBase>(hooks, folder.path());
        platform::fb::ConnectParams params;
        params.path = year.path();
        zr->MainSDB().attach(params);
    }

    // Reads through the fixture's connection, not the module's, so it sees a change made by zr
    // once that change is committed.
    QVariant vasexp(int idIll) {
        Query q(year.db(), QStringLiteral("select VASEXP from STACION where ID_ILL = :id"));
        q.setParam(QStringLiteral("id"), idIll);
        return q.open().value(0, 0);
    }

    // Binds the four parameters of rep_gosp. A tipStac of 5 stands for the day-care kinds
    // together; an expf of 1 turns the expertise filter on and 0 turns it off.
    void setRepGospParams(Query& q, int tipStac, int expf) {
        q.setParam(QStringLiteral("pDB"), kMarch1);
        q.setParam(QStringLiteral("pDE"), kMarch31);
        q.setParam(QStringLiteral("TIP_STAC"), tipStac);
        q.setParam(QStringLiteral("EXPF"), expf);
    }

    // Binds the parameters of qSmert and builds its origin condition. The origin is a macro, a
    // piece of SQL put into the text, because the choice of both origins needs no condition at
    // all. The vmtl macro is not touched, so it keeps what a test gave it last.
    void setSmertParams(int inog, int expf) {
        zr->qSmert().setParam(QStringLiteral("p_b"), kMarch1);
        zr->qSmert().setParam(QStringLiteral("p_e"), kMarch31);
        zr->qSmert().setParam(QStringLiteral("p_v_o"), 1);
        zr->qSmert().setMacro(QStringLiteral("inog"),
                              core::andOriginCondition(static_cast<core::OriginChoice>(inog),
                                                       QStringLiteral("r.inogor")));
        zr->qSmert().setParam(QStringLiteral("expf"), expf);
    }
};

TEST_F(ZrDBaseQueriesTest, QUp1RaisesAMarkButNeverLowersIt) {
    // The fixture leaves 102 and 103 without a mark; 10 is put in to have a lower mark beside a
    // missing one. A missing mark needs its own row because in SQL a comparison with null is not
    // true.
    year.run("update STACION set VASEXP = 10 where ID_ILL = 102;"
             "update STACION set VASEXP = null where ID_ILL = 103;");
    struct Case {
        int idIll;
        QVariant expected;
    };
    // 102: 10 -> 20; 103: none -> 20; 101: 21 stays; 100: 40 stays.
    for (const Case& c : {Case{102, 20}, Case{103, 20}, Case{101, 21}, Case{100, 40}}) {
        zr->qUp1().setParam(QStringLiteral("exp"), 20);
        zr->qUp1().setParam(QStringLiteral("id_ill"), c.idIll);
        zr->qUp1().exec();
        EXPECT_EQ(vasexp(c.idIll).toInt(), c.expected.toInt()) << c.idIll;
    }
    // Case 104 was not passed to the query, so its mark must still be missing.
    EXPECT_TRUE(vasexp(104).isNull()) << "only the named case changes";
}

TEST_F(ZrDBaseQueriesTest, GetPlsCountSQLSumsAnInstitutionOrAGroup) {
    struct Case {
        int lpu;
        int group;
        double expected;
    };
    // A value of -1 switches that condition off. The three population columns are added: 1.5 + 2 +
    // 0.5 = 4 for institution 10, and with the 3 of institution 20 group 1 has 7.
    for (const Case& c : {Case{10, -1, 4.0}, Case{-1, 1, 7.0}, Case{30, -1, 10.0}}) {
        zr->GetPlsCountSQL().setParam(QStringLiteral("p_LPU"), c.lpu);
        zr->GetPlsCountSQL().setParam(QStringLiteral("p_LPU_GRPS"), c.group);
        const ResultTable t = zr->GetPlsCountSQL().open();
        ASSERT_EQ(t.rowCount(), 1);
        EXPECT_DOUBLE_EQ(t.number(0, QStringLiteral("CNT")), c.expected) << c.lpu << c.group;
    }
}

TEST_F(ZrDBaseQueriesTest, RepGospListsRepeatedStaysOfAcceptedRegisters) {
    setRepGospParams(zr->rep_gosp(), 1, 0);
    ResultTable t = zr->rep_gosp().open();
    // Case 104 is in an unaccepted register; C50 stays do not count.
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.text(0, QStringLiteral("FAMILY")), QStringLiteral("Иванов"));
    EXPECT_EQ(t.text(0, QStringLiteral("STAC_DIAG")), QStringLiteral("I20"));
    EXPECT_EQ(t.text(0, QStringLiteral("NAIM")), QStringLiteral("Стенокардия"));
    // Stays are counted, not sheets: case 100 has two sheets and case 101 one, yet the count is 2.
    EXPECT_EQ(t.integer(0, QStringLiteral("CNT")), 2);

    // With the expertise filter case 101 (a МЭК sum) drops out, leaving one stay.
    setRepGospParams(zr->rep_gosp(), 1, 1);
    EXPECT_EQ(zr->rep_gosp().open().rowCount(), 0);
    // 5 is every day-care kind: the round-the-clock register does not match.
    setRepGospParams(zr->rep_gosp(), 5, 0);
    EXPECT_EQ(zr->rep_gosp().open().rowCount(), 0);
    // Once the register is of day-care kind 3, the parameters still bound from the last call find
    // it. Changing the register and not the parameter shows that 5 covers kind 3.
    year.run("update REPORTS set TIP_STAC = 3 where REPN = 1;");
    EXPECT_EQ(zr->rep_gosp().open().rowCount(), 1);
}

TEST_F(ZrDBaseQueriesTest, RepGospTakesTheInsurerInsertionOfItsCaller) {
    const QString text = zr->rep_gosp().sql();
    // The caller finds its place by searching for the words, so each clause may occur once in the
    // whole text, subqueries included; a second one could take the insertion instead.
    ASSERT_EQ(text.count(QStringLiteral("group by"), Qt::CaseInsensitive), 1);
    ASSERT_EQ(text.count(QStringLiteral("order by"), Qt::CaseInsensitive), 1);
    QString split = text;
    // The 8 is the length of "group by" and of "order by", so the new key lands right behind the
    // words as the first one. Its closing comma joins it to the keys already there.
    split.insert(split.indexOf(QStringLiteral("group by"), 0, Qt::CaseInsensitive) + 8,
                 QStringLiteral(" s.polis,"));
    split.insert(split.indexOf(QStringLiteral("order by"), 0, Qt::CaseInsensitive) + 8,
                 QStringLiteral(" s.polis,"));
    zr->rep_gosp().setSql(split);
    setRepGospParams(zr->rep_gosp(), 1, 0);
    // No case of the fixture is given a polis, and equal or null keys fall into one group, so the
    // extra key must not split the row.
    EXPECT_EQ(zr->rep_gosp().open().rowCount(), 1);
}

TEST_F(ZrDBaseQueriesTest, RgDetListsTheSheetsOfOnePatientAndDiagnosisByFinish) {
    Query& q = zr->rg_det();
    q.setParam(QStringLiteral("PDB"), kMarch1);
    q.setParam(QStringLiteral("PDE"), kMarch31);
    q.setParam(QStringLiteral("TIP_STAC"), 1);
    q.setParam(QStringLiteral("expf"), 0);
    q.setParam(QStringLiteral("family"), QStringLiteral("Иванов"));
    q.setParam(QStringLiteral("name"), QStringLiteral("Иван"));
    q.setParam(QStringLiteral("father"), QStringLiteral("Иванович"));
    q.setParam(QStringLiteral("dr"), QDate(1950, 1, 1));
    q.setParam(QStringLiteral("stac_diag"), QStringLiteral("I20"));
    ResultTable t = q.open();
    // Rows come by the finish of the sheet: 5 and 10 March for case 100, then 24 March for case
    // 101. The index 2 used below for case 101 rests on that order.
    ASSERT_EQ(t.rowCount(), 3); // two sheets of 100, one of 101; not 104
    EXPECT_EQ(t.integer(0, QStringLiteral("ID_ILL")), 100);
    EXPECT_EQ(t.integer(2, QStringLiteral("ID_ILL")), 101);
    EXPECT_EQ(t.value(2, QStringLiteral("FINISH")).toDate(), QDate(2025, 3, 24));
    EXPECT_EQ(t.text(0, QStringLiteral("NAME")), QStringLiteral("ГБ1"));
    EXPECT_EQ(t.text(0, QStringLiteral("PROF_NAME")), QStringLiteral("Терапия"));
    EXPECT_EQ(t.text(0, QStringLiteral("EXPERT_TEXT")), QStringLiteral("МЭК"));
    // Case 101 has no expertise code, so its text is null and not an empty string; case 100 has
    // code 4.
    EXPECT_TRUE(t.isNull(2, t.requireColumn(QStringLiteral("EXPERT_TEXT"))));

    // The expertise filter keeps a mark of 21, drops 40 and a МЭК sum.
    q.setParam(QStringLiteral("expf"), 1);
    EXPECT_EQ(q.open().rowCount(), 0);
    // With the mark lowered from 40 to 21 both sheets of case 100 pass the filter. Case 101 has a
    // mark of 21 as well, but its МЭК sum still keeps it out.
    year.run("update STACION set VASEXP = 21 where ID_ILL = 100;");
    EXPECT_EQ(q.open().rowCount(), 2);
}

TEST_F(ZrDBaseQueriesTest, QSmertListsDeathsWithTheClosingSheetAndTheCaseCost) {
    setSmertParams(0, 0);
    ResultTable t = zr->qSmert().open();
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.integer(0, QStringLiteral("ID_ILL")), 100);
    EXPECT_EQ(t.integer(0, QStringLiteral("ID")), 10);
    // The case gives one row, taken from the closing sheet, but the cost is the sum over its
    // sheets: 100 + 200 = 300.
    EXPECT_DOUBLE_EQ(t.number(0, QStringLiteral("OCN")), 300.0);
    EXPECT_EQ(t.text(0, QStringLiteral("PROFIL_NAME")), QStringLiteral("Терапия"));
    EXPECT_EQ(t.text(0, QStringLiteral("LPU_NAME")), QStringLiteral("ГБ1"));
    EXPECT_EQ(t.text(0, QStringLiteral("MCOD")), QStringLiteral("101"));
    EXPECT_EQ(t.text(0, QStringLiteral("EXPERT_TEXT")), QStringLiteral("МЭК"));
    EXPECT_EQ(t.value(0, QStringLiteral("DATE_END")).toDate(), kMarch31);

    // Each row of the table is one set of choices on the deaths form: the sheet condition, the
    // origin (0 local, 1 out of region, 2 both) and the expertise filter.
    struct Case {
        const char* vmtl;
        int inog;
        int expf;
        int rows;
    };
    const Case cases[] = {
        {"and m.vidmtl=0", 0, 0, 1}, // the form's condition from 2008 on
        {"", 0, 0, 1},               // before 2008
        {"and m.vidmtl=1", 0, 0, 0}, // the macro reaches the closing sheet
        {"", 1, 0, 0},               // only out-of-town patients
        {"", 2, 0, 1},               // both origins
        {"", 0, 1, 1},               // mark 40 is still listed
    };
    for (const Case& c : cases) {
        // The macro keeps its value between openings. The last case leaves it empty, so the checks
        // after the loop run without a condition on the kind of sheet.
        zr->qSmert().setMacro(QStringLiteral("vmtl"), QString::fromUtf8(c.vmtl));
        setSmertParams(c.inog, c.expf);
        EXPECT_EQ(zr->qSmert().open().rowCount(), c.rows) << c.vmtl << " inog " << c.inog;
    }
    // A register of origin code 2 is out of the region too.
    year.run("update REPORTS set INOGOR = '2' where REPN = 1;");
    // The register now counts as out of region, so the answers of the table above turn round:
    // local finds nothing, the other choice finds the case, and both together find it still.
    for (const auto& [inog, rows] : {std::pair{0, 0}, {1, 1}, {2, 1}}) {
        setSmertParams(inog, 0);
        EXPECT_EQ(zr->qSmert().open().rowCount(), rows) << "origin 2, inog " << inog;
    }
    // The origin goes back to local first, so that the new mark is the one thing that can remove
    // the row. The limit lies between 40, listed above, and 41; rg_det differs and drops 40
    // already.
    year.run("update REPORTS set INOGOR = '0' where REPN = 1;");
    year.run("update STACION set VASEXP = 41 where ID_ILL = 100;");
    setSmertParams(0, 1);
    EXPECT_EQ(zr->qSmert().open().rowCount(), 0);
    // A last sheet that does not end on the discharge date is no closing sheet.
    year.run("update MTL set FINISH = '09.03.2025' where ID = 2;");
    // The expertise filter is off again, otherwise the mark of 41 would hide the case and the
    // changed date would prove nothing. The sheet now ends on 9 March and the discharge is on 10
    // March.
    setSmertParams(0, 0);
    EXPECT_EQ(zr->qSmert().open().rowCount(), 0);
}

// The deaths form finds both clauses with a case-sensitive search.
TEST_F(ZrDBaseQueriesTest, QSmertTextTakesTheInsurerInsertion) {
    QString text = zr->qSmert().sql();
    ASSERT_EQ(text.count(QStringLiteral("group by"), Qt::CaseInsensitive), 1);
    ASSERT_EQ(text.count(QStringLiteral("order by"), Qt::CaseInsensitive), 1);
    // This search respects case, while the count above does not. Were the words in capitals,
    // indexOf would give -1 and the key would go in at position 7, in the middle of the select
    // list, so the text must keep both clauses in lower case.
    text.insert(text.indexOf(QStringLiteral("group by")) + 8, QStringLiteral(" s.polis,"));
    text.insert(text.indexOf(QStringLiteral("order by")) + 8, QStringLiteral(" s.polis,"));
    zr->qSmert().setSql(text);
    setSmertParams(0, 0);
    EXPECT_EQ(zr->qSmert().open().rowCount(), 1);
}

// Sheets are joined so that a case without one still gives a row, with the sheet's columns null.
// The rows are ordered so that Иванов comes first and Сидоров last, which the row numbers below
// depend on.
TEST_F(ZrDBaseQueriesTest, QAdrRegGivesOneRowPerSheetOfTheInstitutionsAcceptedCases) {
    Query& q = zr->qAdrReg();
    q.setParam(QStringLiteral("lpu"), 10);
    q.setParam(QStringLiteral("p_b"), kMarch1);
    q.setParam(QStringLiteral("p_e"), kMarch31);
    ResultTable t = q.open();
    // 100 twice, 101, 102, 103, and 105 without a sheet; 104 is unaccepted.
    ASSERT_EQ(t.rowCount(), 6);
    EXPECT_EQ(t.text(0, QStringLiteral("FAMILY")), QStringLiteral("Иванов"));
    EXPECT_EQ(t.text(5, QStringLiteral("FAMILY")), QStringLiteral("Сидоров"));
    EXPECT_TRUE(t.isNull(5, t.requireColumn(QStringLiteral("OPLAT"))));
    EXPECT_EQ(t.text(0, QStringLiteral("FNAME")), QStringLiteral("Городская больница 1"));
    EXPECT_EQ(t.text(0, QStringLiteral("PNAME")), QStringLiteral("Терапия"));

    // Institution 20 exists but has no register, so the result is empty and not an error.
    q.setParam(QStringLiteral("lpu"), 20);
    EXPECT_EQ(q.open().rowCount(), 0);
}

TEST_F(ZrDBaseQueriesTest, ForRaloReadsItsIntegerFieldsFromTheCallersText) {
    // The caller supplies the whole text, and the module expects three integer columns in it: PR,
    // K_MTL and K_KD. The %1 takes the comparison with the institution, so one text serves both
    // for itself and for the others.
    const QString perProfile =
        QStringLiteral("select mtl.pr_oms PR, count(mtl.pr_oms) K_MTL, sum(s.kdmtl) K_KD\r\n"
                       "from stacion s join mtl on mtl.id_ill=s.id_ill\r\n"
                       "join profil p on p.tip_prof=mtl.pr_oms\r\n"
                       "join reports r on r.repn=s.repn\r\n"
                       "where r.inogor=0 and r.see1=1 and r.see2=1 and r.oplat=1\r\n"
                       "and (mtl.oplat=1) and r.tip_stac=1 and r.lpu%1\r\n"
                       "group by mtl.pr_oms");
    zr->For_Ralo().setSql(perProfile.arg(QStringLiteral("=10")));
    ResultTable own = zr->For_Ralo().open();
    ASSERT_EQ(own.rowCount(), 1);
    EXPECT_EQ(own.integer(0, QStringLiteral("PR")), 5);
    EXPECT_EQ(own.integer(0, QStringLiteral("K_MTL")), 5); // sheets 1 to 5
    // The join repeats a case for each of its sheets, so the 9 days of case 100 are added twice
    // and the sum is 27. Sheet 6 is left out with its unaccepted register.
    EXPECT_EQ(own.integer(0, QStringLiteral("K_KD")), 9 + 9 + 4 + 3 + 2);
    zr->For_Ralo1().setSql(perProfile.arg(QStringLiteral("<>10")));
    // Both registers belong to institution 10, so nothing is left for the others.
    EXPECT_EQ(zr->For_Ralo1().open().rowCount(), 0);

    // First a column is missing, then one has the right name but holds text. Both must fail when
    // the query is opened, before a report can read a wrong value.
    zr->For_Ralo().setSql(QStringLiteral("select 1 PR, 2 K_MTL from rdb$database"));
    EXPECT_THROW(zr->For_Ralo().open(), EngineError);
    zr->For_Ralo().setSql(QStringLiteral("select 1 PR, 2 K_MTL, 'x' K_KD from rdb$database"));
    EXPECT_THROW(zr->For_Ralo().open(), EngineError);
}

TEST_F(ZrDBaseQueriesTest, IbqQueriesRunInIbTrAndNeverWaitForALock) {
    platform::fb::ConnectParams params;
    params.path = year.path();
    // ibDB is a second connection to the same file, with its own transaction ibTr. Work done
    // through it is separate from MainSDB until it is committed.
    zr->ibDB().attach(params);
    zr->ibq33().setSql(QStringLiteral("update stacion s set s.g_s=:gs where s.id_ill=:id_ill"));
    zr->ibq33().setParam(QStringLiteral("gs"), 2);
    zr->ibq33().setParam(QStringLiteral("id_ill"), 100);
    EXPECT_EQ(zr->ibq33().exec(&zr->ibTr()), 1);
    zr->ibq1().setSql(QStringLiteral("select s.g_s from stacion s where s.id_ill=:id_ill"));
    zr->ibq1().setParam(QStringLiteral("id_ill"), 100);
    // The read shares the transaction of the update, so it sees the new value 2 before the commit.
    EXPECT_EQ(zr->ibq1().open(&zr->ibTr()).integer(0, 0), 2);
    // The commit gives up the lock on the row; without it the update through MainSDB below would
    // meet the lock of ibTr.
    zr->ibTr().commit();

    // Another workstation holds the row: the update fails at once.
    platform::fb::Transaction other(zr->MainSDB());
    Query hold(zr->MainSDB(), QStringLiteral("update stacion set g_s = 1 where id_ill = 100"));
    hold.exec(&other);
    // The text and parameters are those bound above, and ibTr is used again after its commit. This
    // one thread holds the other lock too, so a transaction that waited would hang the test here
    // instead of failing.
    EXPECT_THROW(zr->ibq33().exec(&zr->ibTr()), EngineError);
    zr->ibTr().rollback();
    other.rollback();
}

// The generator's year database: every text prepares and runs on real data.
TEST(ZrDBaseQueriesOnTestData, EveryTextRunsOnGeneratedData) {
    // The databases are made by a separate build step, so their absence skips the test and does
    // not fail it.
    if (!testsupport::TestDataDatabases::available()) {
        GTEST_SKIP() << "the build has not made the test data databases (db_testdata)";
    }
    ResetRunState();
    testsupport::TestDataDatabases data;
    testsupport::TempDir folder;
    NoHooks hooks;
    TZrDBase zr(hooks, folder.path());
    platform::fb::ConnectParams params;
    params.path = data.yearPath();
    zr.MainSDB().attach(params);
    // The range is the whole year of the generated data, so the queries have rows of each month to
    // work on.
    const QDate from(testsupport::TestDataDatabases::kYear, 1, 1);
    const QDate to(testsupport::TestDataDatabases::kYear, 12, 31);

    zr.GetPlsCountSQL().setParam(QStringLiteral("p_LPU"), -1);
    zr.GetPlsCountSQL().setParam(QStringLiteral("p_LPU_GRPS"), 1);
    EXPECT_NO_THROW(zr.GetPlsCountSQL().open());

    // Kind 1 is a single care kind and 5 the day-care kinds together, so both forms of the kind
    // condition are run.
    for (int tipStac : {1, 5}) {
        zr.rep_gosp().setParam(QStringLiteral("pDB"), from);
        zr.rep_gosp().setParam(QStringLiteral("pDE"), to);
        zr.rep_gosp().setParam(QStringLiteral("TIP_STAC"), tipStac);
        zr.rep_gosp().setParam(QStringLiteral("EXPF"), 1);
        ResultTable groups;
        ASSERT_NO_THROW(groups = zr.rep_gosp().open());
        // Rows of the report are handed to the detail query, as a check that the two agree. Three
        // are enough for that and keep the test short; with no rows at all the loop simply does
        // not run.
        for (int row = 0; row < std::min(groups.rowCount(), 3); ++row) {
            // A group is listed because the stays repeat, so a count of 1 must not occur.
            EXPECT_GT(groups.integer(row, QStringLiteral("CNT")), 1);
            // The column names of the report serve as parameter names of rg_det, which the
            // fixture's test binds in lower case: the case of a parameter name does not matter.
            for (const char* name : {"FAMILY", "NAME", "FATHER", "DR", "STAC_DIAG"}) {
                zr.rg_det().setParam(QString::fromLatin1(name),
                                     groups.value(row, QString::fromLatin1(name)));
            }
            zr.rg_det().setParam(QStringLiteral("PDB"), from);
            zr.rg_det().setParam(QStringLiteral("PDE"), to);
            zr.rg_det().setParam(QStringLiteral("TIP_STAC"), tipStac);
            zr.rg_det().setParam(QStringLiteral("expf"), 1);
            // With the same range, kind and filter as the report, a listed group must have at
            // least one sheet. An empty answer would mean that the conditions of the two texts
            // have drifted apart.
            EXPECT_GE(zr.rg_det().open().rowCount(), 1);
        }
    }

    zr.qSmert().setParam(QStringLiteral("p_b"), from);
    zr.qSmert().setParam(QStringLiteral("p_e"), to);
    zr.qSmert().setParam(QStringLiteral("p_v_o"), 1);
    zr.qSmert().setParam(QStringLiteral("expf"), 0);
    // No macro is set on this new module, so the text has to be valid SQL with the defaults it
    // starts with.
    EXPECT_NO_THROW(zr.qSmert().open()) << "with the default macro";

    // An institution taken from the registers is sure to have one, whatever numbers the generator
    // gave out.
    Query firstLpu(zr.MainSDB(), QStringLiteral("select min(LPU) from REPORTS"));
    zr.qAdrReg().setParam(QStringLiteral("lpu"), firstLpu.open().value(0, 0));
    zr.qAdrReg().setParam(QStringLiteral("p_b"), from);
    zr.qAdrReg().setParam(QStringLiteral("p_e"), to);
    EXPECT_NO_THROW(zr.qAdrReg().open());
}

} // namespace
