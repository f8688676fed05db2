// The selections' fragments, each one run inside the register query on a
// small register, so that a fragment the engine's dialect cannot read, or
// one that picks the wrong cases, shows here.
#include "platform/fb/Query.h"
#include "register/filter/FilterText.h"
#include "register/filter/FltrFormU.h"
#include "register/kit/ReestrSql.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace reg;
using namespace reg::flt;
using platform::fb::Query;

namespace {

// One report of March 2025 with three cases of one sheet each:
//  1  I10 (+E11), 12 days on the lettered standard ST01.001 (term 10), no
//     sanctions, district "Центральный р-н", discharged on Monday 10.03.
//  2  J18, 20 days on standard 1234567 (term 10), a МЭК sum, district
//     "г. Заречный", discharged on Wednesday 12.03.
//  3  K35 (+I10, E11; the card says K36), 5 days on 1050000 (no such
//     standard), district "Д'Арсi", discharged on Monday 10.03.
class FilterSqlTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, and SetUp inserts the same IDs every time, so
    // the rows must not outlive one test.
    testsupport::YearDatabase year;

    void SetUp() override {
        // The numbers are chosen to fall on different sides of the rules. Against a term of 10,
        // case 1 is 20% over with 12 days and case 2 is 100% over with 20. Case 3's code 1050000
        // has no row in MES. The average stay is given for I10 alone: 13 days, of which 12 is
        // about 92%.
        year.run(
            "insert into LPU (ID, NAME) values (10, 'Больница');"
            "insert into LPU_MCOD (LPU_ID, MCOD) values (10, '000010');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (1, 10, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 1);"
            "insert into MES (ID, KOD, SROK, DATEFROM) values (1, 'ST01.001', 10, '01.01.2025');"
            "insert into MES (ID, KOD, SROK, DATEFROM) values (2, '1234567', 10, '01.01.2025');"
            "insert into MID_KD_FOR_MKB (ID, MKB, KOLVO, MID_KD, DATEBEG, LAST) values (1, 'I10', "
            "5, 13, '01.03.2025', 1);"
            "insert into PROFIL (TIP_PROF, NAME, PROF_MES) values (5, 'Терапия', 1);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, STAC_DIAGS, RAION, MTLCNT, KDMTL, "
            "OUT_STAC) values (1, 1, 'О''Коннор', 'Иван', 'I10', 'Центральный р-н', 1, 12, "
            "'10.03.2025');"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, STAC_DIAGS, RAION, MTLCNT, KDMTL, "
            "OUT_STAC, SUM_MEK) values (2, 1, 'Петров', 'Пётр', 'J18', 'г. Заречный', 1, 20, "
            "'12.03.2025', 100);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, STAC_DIAGS, RAION, MTLCNT, KDMTL, "
            "OUT_STAC, VASEXP) values (3, 1, 'Сидоров', 'Семён', 'K36', 'Д''Арсi', 1, 5, "
            "'10.03.2025', 40);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, PR_FED, STAC_DIAG, "
            "ACCOMP1, KOD_MES, KD, KDSVMES, RES_LECHEN, ISHOD_LECE, INTERRUPT, EXTREN, INTENSIV, "
            "KURACIA) values (11, 1, 1, 1, 1, 5, 1, 'I10', 'E11', 'ST01.001', 12, 2, 1, 1, 1, 1, "
            "0, 1);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, PR_FED, STAC_DIAG, "
            "ACCOMP1, KOD_MES, KD, KDSVMES, RES_LECHEN, ISHOD_LECE, INTERRUPT, EXTREN, INTENSIV, "
            "KURACIA) values (21, 2, 1, 1, 1, 5, 1, 'J18', null, '1234567', 20, 10, 2, 1, 0, 0, "
            "3, 2);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, PR_FED, STAC_DIAG, "
            "ACCOMP1, ACCOMP2, KOD_MES, KD, KDSVMES, RES_LECHEN, ISHOD_LECE, INTERRUPT, EXTREN, "
            "INTENSIV, KURACIA) values (31, 3, 1, 1, 1, 5, 1, 'K35', 'I10', 'E11', '1050000', 5, "
            "0, 6, 9, 1, 0, 0, 1);");
    }

    // The cases the register lists with one macro set to a fragment.
    std::set<int> cases(const QString& macro, const Fragment& fragment) {
        // Macros put SQL text into the query, while parameters are bound as values. The report
        // condition and the date stay the same for each run, so a difference in the result comes
        // from the fragment under test.
        Query q(year.db(), QString::fromUtf8(reestrsql::ReestrSQL));
        q.setMacro(QStringLiteral("m_repn"), QStringLiteral("and stacion.repn = 1"));
        q.setMacro(macro, fragment.text);
        q.setParam(QStringLiteral("p_date"), QDate(2025, 3, 31));
        // A fragment's text refers to its parameters by name, so the two have to reach the query
        // together and before it is opened.
        for (auto it = fragment.params.begin(); it != fragment.params.end(); ++it) {
            q.setParam(it.key(), it.value());
        }
        const auto table = q.open();
        // A set folds repeated rows, so this checks which cases are listed and not how many times.
        std::set<int> ids;
        for (int r = 0; r < table.rowCount(); ++r) {
            ids.insert(int(table.integer(r, QStringLiteral("ID_ILL"))));
        }
        return ids;
    }
    // For macros whose text needs no parameters.
    std::set<int> cases(const QString& macro, const QString& text) {
        return cases(macro, Fragment{text, {}});
    }
    // Runs a look-up by itself, outside the register query, and takes the IDs from its first
    // column. Duplicates are kept, so unlike cases() it would show a case found twice.
    QList<int> lookUp(const char* sql, const QVariantMap& params) {
        Query q(year.db(), QString::fromUtf8(sql));
        for (auto it = params.begin(); it != params.end(); ++it) {
            q.setParam(it.key(), it.value());
        }
        const auto table = q.open();
        QList<int> ids;
        for (int r = 0; r < table.rowCount(); ++r) {
            ids << int(table.integer(r, 0));
        }
        // The expected lists are compared by position, so the result must not depend on the order
        // in which the engine returns rows.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

// Bounds are trimmed before use: "I10 " is bound as "I10", and a bound of one blank counts as
// missing.
TEST(FilterFragments, DiagnosisCodesAreParameters) {
    const Fragment main = MkbFragment(MkbMode::Main, "I10 ", "I15");
    EXPECT_EQ(main.params, (QVariantMap{{"flt_mkb_from", "I10"}, {"flt_mkb_to", "I15"}}));
    // Either bound missing: no selection at all.
    EXPECT_TRUE(MkbFragment(MkbMode::Main, "", "I15").isEmpty());
    EXPECT_TRUE(MkbFragment(MkbMode::Complications, "A", " ").params.isEmpty());
    // An empty count is no selection, while the text "0" is a real one that finds cases without
    // accompanying diagnoses.
    EXPECT_TRUE(MkbFragment(MkbMode::AccompanyingCount, "", "", "").isEmpty());
}

// The two flags after the number are the average-stay book and the expertise box. In these cases
// the mark follows the rule alone: 10 for the two overrun rules, 30 for ShorterThanX, with or
// without the flags.
TEST(FilterFragments, StandardOfCareRulesMarkTheirSamples) {
    struct Case {
        MesInput in;
        int mark; // 0: no sample marking
    } cases[] = {
        {{MesRule::ByCode, 1234567}, 0},
        {{MesRule::From90To100, 0}, 0},
        {{MesRule::From90To100, 0, true}, 0},
        {{MesRule::Over0To50, 0}, 10},
        {{MesRule::Over50, 0, false, true}, 10},
        {{MesRule::WithoutMes, 0, false, true}, 0},
        {{MesRule::OnlyWithMes, 0}, 0},
        {{MesRule::ShorterThanX, 90}, 30},
        {{MesRule::ShorterThanX, 125, true, true}, 30},
        {{MesRule::Exactly100, 0}, 0},
        {{MesRule::BySecondDigits, 5}, 0},
    };
    for (const Case& c : cases) {
        const MesSelection s = MesFragment(c.in);
        EXPECT_EQ(s.markSample, c.mark != 0) << int(c.in.rule);
        // Without marking, the value of sampleMark is left unchecked.
        if (c.mark) {
            EXPECT_EQ(s.sampleMark, c.mark);
        }
    }
    EXPECT_EQ(MesFragment({MesRule::ByCode, 1234567}).fragment.params.value(kMesCode), "1234567");
    // The number is padded to two digits and placed after a one-character wildcard, so 5 becomes
    // "_05%" and matches 1050000 by its second and third characters. Without the padding it would
    // look for a 5 in second place.
    EXPECT_EQ(MesFragment({MesRule::BySecondDigits, 5}).fragment.params.value(kMesDigits), "_05%");
    EXPECT_EQ(MesFragment({MesRule::BySecondDigits, 23}).fragment.params.value(kMesDigits), "_23%");
}

// The abbreviation is dropped whether it stands before or after the name, with or without a blank
// after its dot, and one word is kept: "с. Ивановка Большая" is searched as "Ивановка".
TEST(FilterFragments, DistrictIsSearchedByItsNameAlone) {
    struct Case {
        const char* typed;
        const char* cleaned;
    } cases[] = {
        {"р-н. Центральный", "Центральный"}, {"г.Заречный", "Заречный"},
        {"Центральный р-н", "Центральный"},  {"  Заречный  ", "Заречный"},
        {"с. Ивановка Большая", "Ивановка"}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanDistrict(QString::fromUtf8(c.typed)), QString::fromUtf8(c.cleaned))
            << c.typed;
    }
    EXPECT_EQ(RaionFragment("р-н. Д'Арсi").params.value(kRaion), "Д'Арсi");
    // Only a dot and blanks leave no name, and that must mean no selection.
    EXPECT_TRUE(RaionFragment(" . ").isEmpty());
}

// Some rows rest on small differences in the data. MesStacFragment finds case 3, whose card says
// K36 and whose sheet says K35. The accompanying counts are 1, 0 and 2 for cases 1, 2 and 3, and
// "?" takes those with at least one. Districts match in lower case and by a part of the name. With
// the second argument of WeekDayMacro true, Monday loses case 3, which has no days over its
// standard.
TEST_F(FilterSqlTest, EachFragmentSelectsItsCasesInTheRegisterQuery) {
    struct Case {
        const char* macro;
        Fragment fragment;
        // An empty set is a real expectation: the fragment must run and select nobody.
        std::set<int> expected;
    } table[] = {
        {"m_RESULT", {ResultFragment({1, 6}), {}}, {1, 3}},
        {"m_ISHOD", {IshodFragment({9}), {}}, {3}},
        {"m_PROF", {ProfFragment(5), {}}, {1, 2, 3}},
        {"m_MESSTAC", {MesStacFragment(), {}}, {3}},
        {"m_MIDKD_SPR", {MidKdFragment(true), {}}, {1}},
        {"m_MKB", MkbFragment(MkbMode::Main, "I00", "J99"), {1, 2}},
        {"m_MKB", MkbFragment(MkbMode::Accompanying, "E00", "E99"), {1, 3}},
        {"m_MKB", MkbFragment(MkbMode::Complications, "A00", "Z99"), {}},
        {"m_MKB", MkbFragment(MkbMode::AccompanyingCount, {}, {}, "0"), {2}},
        {"m_MKB", MkbFragment(MkbMode::AccompanyingCount, {}, {}, "1"), {1}},
        {"m_MKB", MkbFragment(MkbMode::AccompanyingCount, {}, {}, "2"), {3}},
        {"m_MKB", MkbFragment(MkbMode::AccompanyingCount, {}, {}, "?"), {1, 3}},
        {"m_RYN", RaionFragment("р-н. центральный"), {1}},
        {"m_RYN", RaionFragment("г.Заречный посёлок"), {2}},
        {"m_RYN", RaionFragment("Д'Арс"), {3}},
        {"m_WEEKDAY", {WeekDayMacro(1, false), {}}, {1, 3}},
        {"m_WEEKDAY", {WeekDayMacro(1, true), {}}, {1}},
        {"m_SVMES", {SvMesMacro(), {}}, {2}},
        {"m_ID_ILL", {IdIllMacro({2, 3}), {}}, {2, 3}},
        {"m_ID_ILL", {IdIllMacro({}), {}}, {}},
        {"m_ID_ILL", {IdIllMacro({3, 2, 3}), {}}, {2, 3}},
        // Nobody was discharged on a Sunday; no day chosen keeps everyone.
        {"m_WEEKDAY", {WeekDayMacro(0, false), {}}, {}},
        {"m_WEEKDAY", {WeekDayMacro(-1, true), {}}, {1, 2, 3}},
        {"m_RESULT", {ResultFragment({}), {}}, {1, 2, 3}},
        {"m_MIDKD_SPR", {MidKdFragment(false), {}}, {1, 2, 3}},
    };
    for (const Case& c : table) {
        // Several rows share a macro, so the fragment's text is printed to tell which one failed.
        EXPECT_EQ(cases(c.macro, c.fragment), c.expected) << c.fragment.text.toStdString();
    }
}

// Traced on the fixture: 12 days against 10 is 20% over, so Over0To50 finds case 1, and 20 against
// 10 is Over50. ShorterThanX with 130 means under 13 days, which 12 meets and 20 does not.
// From90To100 finds nobody by the standard's term, but case 1 by the average stay, 12 of 13.
// ST01.001 is among the rows in each run, so a rule that turned codes into numbers would fail on
// it.
TEST_F(FilterSqlTest, StandardOfCareRulesCompareLetteredCodesAsText) {
    struct Case {
        MesInput in;
        std::set<int> expected;
    } table[] = {
        {{MesRule::ByCode, 1234567}, {2}},
        {{MesRule::Over0To50, 0}, {1}},
        {{MesRule::Over50, 0}, {2}},
        // Case 2 has a МЭК sum, so the expertise box leaves it out.
        {{MesRule::Over50, 0, false, true}, {}},
        {{MesRule::WithoutMes, 0}, {3}},
        {{MesRule::WithoutMes, 0, false, true}, {3}},
        {{MesRule::OnlyWithMes, 0}, {1, 2}},
        {{MesRule::ShorterThanX, 130}, {1}},
        {{MesRule::Exactly100, 0}, {}},
        {{MesRule::From90To100, 0}, {}},
        {{MesRule::From90To100, 0, true}, {1}},
        {{MesRule::BySecondDigits, 5}, {3}},
        {{MesRule::BySecondDigits, 23}, {2}},
    };
    for (const Case& c : table) {
        const Fragment f = MesFragment(c.in).fragment;
        EXPECT_EQ(cases("m_MES", f), c.expected) << f.text.toStdString();
    }
}

TEST_F(FilterSqlTest, CaseListsLongerThanTheEngineLimitStillSelect) {
    QList<int> ids;
    for (int i = 1000; i < 5000; ++i) {
        ids << i;
    }
    // The 4000 IDs before it belong to no case. The only real one comes last, so a list cut short
    // would lose it.
    ids << 3;
    EXPECT_EQ(cases("m_ID_ILL", IdIllMacro(ids)), std::set<int>{3});
}

TEST_F(FilterSqlTest, MenuLookUpsFindTheirCases) {
    // Profile 5's standards carry profile 1 in their second and third
    // characters ("01"); a 16-character code carries the federal profile in
    // its fourth to sixth ("001"). ST01.001 has letters there, which a
    // numeric reading could not even convert.
    year.run("update MTL set KOD_MES = '1010000' where ID = 21;"
             "update MTL set KOD_MES = 'A16001X00000000Z', PR_FED = 2 where ID = 31;");
    // Case 2 now has "01" in its second and third characters and agrees with its profile. Case 3
    // has "001" in the fourth to sixth but federal profile 2, so it is listed. Case 1 has "T0"
    // where "01" is needed, so it is listed too.
    EXPECT_EQ(lookUp(fltrsql::get_m_id_ill, {{"repn", 1}}), (QList<int>{1, 3}));
    // With federal profile 1 the long code of case 3 agrees, and only case 1 is left.
    year.run("update MTL set PR_FED = 1 where ID = 31;");
    EXPECT_EQ(lookUp(fltrsql::get_m_id_ill, {{"repn", 1}}), (QList<int>{1}));

    EXPECT_EQ(lookUp(fltrsql::get_stac_id, {{"repn", 1}, {"out_stac", QDate(2025, 3, 10)}}),
              (QList<int>{1, 3}));
    // Nobody was discharged that day: the register shows nobody.
    const QList<int> none =
        lookUp(fltrsql::get_stac_id, {{"repn", 1}, {"out_stac", QDate(2025, 3, 11)}});
    EXPECT_TRUE(none.isEmpty());
    // An empty look-up must become a condition that no case meets. If the macro came out empty
    // instead, the register would list everyone.
    EXPECT_TRUE(cases("m_ID_ILL", IdIllMacro(none)).empty());
}
