// The selections' fragments as texts, and each one run inside the register
// query on a small register, so that a fragment the engine's dialect cannot
// read, or one that picks the wrong cases, shows here.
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
    // GoogleTest builds a new fixture object for each test and SetUp() fills it, so a test may
    // update rows, as the menu look-ups do, without preparing them for another test.
    testsupport::YearDatabase year;

    void SetUp() override {
        // MTL rows hang on their case by ID_ILL and on the report by REPN; their ids are the case
        // number followed by 1. KDSVMES holds the days over the term: 12 - 10 = 2 for case 1, 20 -
        // 10 = 10 for case 2, and 0 for case 3. The average stay of 13 days exists for I10 alone,
        // so only case 1 has one. Expected sets in the tests below follow from these numbers, so a
        // change here has to be traced through them. A doubled quote in a literal stores one:
        // Д''Арсi becomes Д'Арсi.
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
        // Runs the real register query, limited to report 1, with one fragment put in. Macros are
        // pasted into the SQL as text, so a fragment has to be valid at its place in the query;
        // its values are bound as parameters afterwards.
        Query q(year.db(), QString::fromUtf8(reestrsql::ReestrSQL));
        q.setMacro(QStringLiteral("m_repn"), QStringLiteral("and stacion.repn = 1"));
        q.setMacro(macro, fragment.text);
        q.setParam(QStringLiteral("p_date"), QDate(2025, 3, 31));
        // The parameter names exist in the query only once the fragment's text is in it, so
        // binding follows setMacro().
        for (auto it = fragment.params.begin(); it != fragment.params.end(); ++it) {
            q.setParam(it.key(), it.value());
        }
        const auto table = q.open();
        std::set<int> ids;
        for (int r = 0; r < table.rowCount(); ++r) {
            // A set ignores the order of the rows and counts a case once, even if the query
            // returned it for several sheets.
            ids.insert(int(table.integer(r, QStringLiteral("ID_ILL"))));
        }
        return ids;
    }
    // For fragments that carry their values in the text and have nothing to bind.
    std::set<int> cases(const QString& macro, const QString& text) {
        return cases(macro, Fragment{text, {}});
    }
    // Runs one of the look-up queries behind the menu and reads the case ids from its first
    // column. The list is sorted because the order is not under test, but unlike a set it keeps
    // duplicates, so a case found twice fails the comparison.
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
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

// Texts are compared to the character, outer spaces included. An empty choice of results, or
// weekday -1, gives an empty text and so no restriction. An empty case list is different: it gives
// in (0), which keeps the condition and matches nobody. Repeated ids are written once, 4, 7, 4
// becoming (4,7).
TEST(FilterFragments, NumbersAndFixedTexts) {
    struct Case {
        QString actual;
        QString expected;
    } cases[] = {
        {ResultFragment({1, 3, 6}), "and mtl.RES_LECHEN in (1, 3, 6)"},
        {ResultFragment({}), ""},
        {IshodFragment({9}), "and mtl.ISHOD_LECE in (9)"},
        {ProfFragment(12), "and mtl.PR_OMS = 12"},
        {MesStacFragment(), "and mtl.stac_diag <> stacion.stac_diags"},
        {MidKdFragment(true), " and mk.mid_kd is not null"},
        {MidKdFragment(false), ""},
        {WeekDayMacro(0, false), "and WEEK_DAY=0"},
        {WeekDayMacro(6, true), "and WEEK_DAY=6 and KDSVMES>0"},
        {WeekDayMacro(-1, true), ""},
        {SvMesMacro(),
         " and mtl.kdsvmes>0 and ( ((mtl.accomp1=\"\") or (mtl.accomp1 is null)) and "
         "((mtl.accomp2=\"\") or (mtl.accomp2 is null)) and ((mtl.accomp3=\"\") or (mtl.accomp3 "
         "is null)) and ((mtl.comp1=\"\") or (mtl.comp1 is null)) and ((mtl.comp2=\"\") or "
         "(mtl.comp2 is null)) and ((mtl.comp3=\"\") or (mtl.comp3 is null)) ) "},
        {IdIllMacro({4, 7, 4}), " and STACION.ID_ILL in (4,7) "},
        {IdIllMacro({}), " and STACION.ID_ILL in (0) "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(FilterFragments, LongCaseListsStayWithinTheEngineLimit) {
    QList<int> ids;
    // 3001 ids are two full lists of 1500 and one id over, so the split is seen at both borders:
    // 1500 to 1501, and 3000 to 3001.
    for (int i = 1; i <= 3001; ++i) {
        ids << i;
    }
    const QString macro = IdIllMacro(ids);
    EXPECT_EQ(macro.count(QStringLiteral(" in (")), 3);
    // The bracket around the whole group matters: "and" binds tighter than "or", so without it the
    // second and third lists would let cases past the other conditions of the query.
    EXPECT_TRUE(macro.startsWith(" and (STACION.ID_ILL in (1,2,"));
    EXPECT_TRUE(macro.contains(",1500) or STACION.ID_ILL in (1501,"));
    EXPECT_TRUE(macro.endsWith(" or STACION.ID_ILL in (3001)) "));
}

TEST(FilterFragments, DiagnosisCodesAreParameters) {
    // The trailing blank of "I10 " must be gone from the bound value, or the comparison would be
    // made with the typed text instead of the code.
    const Fragment main = MkbFragment(MkbMode::Main, "I10 ", "I15");
    EXPECT_EQ(main.text, "and mtl.STAC_DIAG >= :flt_mkb_from and mtl.STAC_DIAG <= :flt_mkb_to");
    EXPECT_EQ(main.params, (QVariantMap{{"flt_mkb_from", "I10"}, {"flt_mkb_to", "I15"}}));
    // One pair of parameters serves all three columns, so two values are bound however many
    // columns are searched. The alternatives are bracketed to stay one condition.
    EXPECT_EQ(MkbFragment(MkbMode::Accompanying, "A", "B").text,
              "and (mtl.ACCOMP1 between :flt_mkb_from and :flt_mkb_to or mtl.ACCOMP2 between "
              ":flt_mkb_from and :flt_mkb_to or mtl.ACCOMP3 between :flt_mkb_from and "
              ":flt_mkb_to)");
    EXPECT_TRUE(MkbFragment(MkbMode::Complications, "A", "B").text.startsWith("and (mtl.COMP1 "));
    // Either bound missing: no selection at all.
    EXPECT_TRUE(MkbFragment(MkbMode::Main, "", "I15").isEmpty());
    // A bound of blanks alone counts as missing, and then no parameters may be left either, as the
    // query would have no place for them.
    EXPECT_TRUE(MkbFragment(MkbMode::Complications, "A", " ").params.isEmpty());
    EXPECT_TRUE(MkbFragment(MkbMode::AccompanyingCount, "", "", "").isEmpty());
    // The counting mode ignores the two bounds and goes by the fourth argument. "?" asks for at
    // least one accompanying diagnosis, whatever the number.
    EXPECT_EQ(MkbFragment(MkbMode::AccompanyingCount, "", "", "?").text,
              "and (mtl.ACCOMP1 is not null or mtl.ACCOMP2 is not null or mtl.ACCOMP3 is not "
              "null)");
}

TEST(FilterFragments, StandardOfCareRules) {
    // Goes in front of the rule when the fourth member of MesInput is set, and keeps only cases
    // with none of the three sums filled in.
    const QString e = "and stacion.sum_MEK is null and stacion.sum_mee is null and "
                      "stacion.sum_ekmp is null ";
    // The second member of MesInput means a code, a percentage or a pair of digits, depending on
    // the rule: 90 gives the factor 0.9 and 125 gives 1.25. The third compares with the average
    // stay mk.mid_kd instead of the term SROK. The ranges meet without overlap: exactly 100%
    // belongs to neither neighbour, and 150%, 15 days on a term of 10, is still in Over0To50 and
    // not in Over50.
    struct Case {
        MesInput in;
        QString text;
        int mark; // 0: no sample marking
    } cases[] = {
        {{MesRule::ByCode, 1234567}, "and mtl.KOD_MES = :flt_mes_kod", 0},
        {{MesRule::From90To100, 0}, "and (mtl.KD >= 0.9 * SROK) and (mtl.KD < SROK)", 0},
        {{MesRule::From90To100, 0, true},
         "and (mtl.KD >= 0.9 * mk.mid_kd) and (mtl.KD < mk.mid_kd)",
         0},
        {{MesRule::Over0To50, 0}, "and (mtl.KD > 1*SROK) and (mtl.KD <= 1.50 * SROK)", 10},
        {{MesRule::Over50, 0, false, true},
         e + "and coalesce(stacion.vasexp,0)<=10 and (mtl.KD > 1.50 * SROK)",
         10},
        {{MesRule::WithoutMes, 0, false, true}, e + "and mes.KOD is null", 0},
        {{MesRule::OnlyWithMes, 0}, "and mes.KOD is not null", 0},
        {{MesRule::ShorterThanX, 90}, "and (mtl.KD < 0.9 * SROK)", 30},
        {{MesRule::ShorterThanX, 125, true, true},
         e + "and coalesce(stacion.vasexp,0)<=30 and (mtl.KD < 1.25 * mk.mid_kd)",
         30},
        {{MesRule::Exactly100, 0}, "and (mtl.KD = SROK)", 0},
        {{MesRule::BySecondDigits, 5}, "and mtl.KOD_MES like :flt_mes_digits", 0},
    };
    for (const Case& c : cases) {
        const MesSelection s = MesFragment(c.in);
        EXPECT_EQ(s.fragment.text, c.text);
        // The mark, 10 for the longer stays and 30 for the shorter, is reported even without the
        // expertise box. With the box on, the same number also limits stacion.vasexp in the text.
        // Where no sample is marked, the value of sampleMark is left unchecked.
        EXPECT_EQ(s.markSample, c.mark != 0) << c.text.toStdString();
        if (c.mark) {
            EXPECT_EQ(s.sampleMark, c.mark);
        }
    }
    // The code is bound as text, because KOD_MES also holds lettered codes such as ST01.001 that
    // do not convert to a number.
    EXPECT_EQ(MesFragment({MesRule::ByCode, 1234567}).fragment.params.value(kMesCode), "1234567");
    // The digits are padded to two, so 5 becomes "_05%" and matches 1050000, where "_" stands for
    // the first character. Unpadded, "_5%" would look for a 5 in second place and miss it.
    EXPECT_EQ(MesFragment({MesRule::BySecondDigits, 5}).fragment.params.value(kMesDigits), "_05%");
    EXPECT_EQ(MesFragment({MesRule::BySecondDigits, 23}).fragment.params.value(kMesDigits), "_23%");
}

// Words and abbreviations for the kind of place fall away before or after the name, with or
// without a space after the dot. One word of the name remains: "с. Ивановка Большая" is searched
// as "Ивановка", which also finds the longer form.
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
    // The apostrophe stays as typed, since the name is bound as a parameter and needs no doubling.
    const Fragment f = RaionFragment("р-н. Д'Арсi");
    EXPECT_EQ(f.text, "and stacion.raion containing :flt_raion");
    EXPECT_EQ(f.params.value(kRaion), "Д'Арсi");
    // Text with nothing left after cleaning gives no condition at all.
    EXPECT_TRUE(RaionFragment(" . ").isEmpty());
}

// The main diagnosis is read from the sheet, so case 3 counts as K35 and falls outside I00 to J99,
// while the K36 on its card makes it the one found by m_MESSTAC. Accompanying E11 is found in
// ACCOMP1 for case 1 and in ACCOMP2 for case 3. Overstays without accompanying diagnoses leave
// case 2 alone, since case 1 has E11 and case 3 has no days over. Weekday 1 is Monday, 10.03.2025.
// "containing" ignores case, so "центральный" finds "Центральный р-н".
TEST_F(FilterSqlTest, EachFragmentSelectsItsCasesInTheRegisterQuery) {
    struct Case {
        const char* macro;
        Fragment fragment;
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
    };
    for (const Case& c : table) {
        EXPECT_EQ(cases(c.macro, c.fragment), c.expected) << c.fragment.text.toStdString();
    }
}

// Against a term of 10, case 1 with 12 days is at 120% and case 2 with 20 days at 200%. Case 3 has
// no standard, so its SROK is null and no comparison with it holds: its 5 days do not make it
// "shorter than 130%", where case 1 passes with 12 < 13. By the average stay of 13, case 1 lies
// between 0.9 * 13 = 11.7 and 13. With the expertise box on, WithoutMes still lists case 3
// although its VASEXP is 40, because that rule sets no sample limit.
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
    // These 4000 ids belong to no case in the register; with the 3 added below they need three
    // lists. The result shows that the split text runs in the engine and that the real case is
    // found among them.
    for (int i = 1000; i < 5000; ++i) {
        ids << i;
    }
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
    // The query lists the cases whose standard does not fit the profile. Case 2 fits now, "01" in
    // 1010000 being profile 1. Case 3 has "001" in its 16-character code against PR_FED 2, so it
    // is listed. Case 1 has "T0" where the digits should be and is listed as well.
    EXPECT_EQ(lookUp(fltrsql::get_m_id_ill, {{"repn", 1}}), (QList<int>{1, 3}));
    year.run("update MTL set PR_FED = 1 where ID = 31;");
    // With PR_FED back at 1 the code of case 3 fits, and only the lettered standard remains.
    EXPECT_EQ(lookUp(fltrsql::get_m_id_ill, {{"repn", 1}}), (QList<int>{1}));

    EXPECT_EQ(lookUp(fltrsql::get_stac_id, {{"repn", 1}, {"out_stac", QDate(2025, 3, 10)}}),
              (QList<int>{1, 3}));
    // Nobody was discharged that day: the register shows nobody.
    const QList<int> none =
        lookUp(fltrsql::get_stac_id, {{"repn", 1}, {"out_stac", QDate(2025, 3, 11)}});
    EXPECT_TRUE(none.isEmpty());
    // Follows the empty look-up through to the register: the macro becomes in (0), and no case has
    // that id. An empty text here would drop the condition and list all three cases.
    EXPECT_TRUE(cases("m_ID_ILL", IdIllMacro(none)).empty());
}
