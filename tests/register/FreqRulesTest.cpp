/*
 * Checks the SQL text, statistics and captions of a search that counts how often the same patient
 * was in care. No database is opened: FreqCriteria goes in, a statement or a list of conditions
 * comes out, and the tests compare it by its start, its end or a fragment. The SQL tests start
 * from defaults() and change the fields they are about, so a new default value shifts several
 * expected strings at once.
 */
#include "register/search/FreqRules.h"

#include <gtest/gtest.h>

using namespace reg;

namespace {

// Six of the seven identity boxes are ticked; the third, which brings s.namef, is off. They give
// eight columns, because a box can bring a pair, as the sixth does with p.fmale and s.pol.
FreqCriteria defaults() {
    FreqCriteria c;
    c.monthFrom = c.monthTo = 2;
    c.identity = {true, true, false, true, true, true, true};
    c.careTypes = {true, false, false, false};
    return c;
}

TEST(FreqRulesTest, StatisticsCountPatientsPerNumberOfStays) {
    using Rows = QList<FreqStatRow>;
    // The input holds the number of stays of each patient. Three patients with 2 stays and one
    // with 4 give the first two rows; the last row totals stays, 3 * 2 + 4 = 10, not patients.
    EXPECT_EQ(FreqStatistics({2, 2, 2, 4}), (Rows{{"2", "3"}, {"4", "1"}, {"ВСЕГО", "10"}}));
    EXPECT_EQ(FreqStatistics({1, 2, 2, 5}),
              (Rows{{"1", "1"}, {"2", "2"}, {"5", "1"}, {"ВСЕГО", "10"}}));
    EXPECT_EQ(FreqStatistics({3}), (Rows{{"3", "1"}, {"ВСЕГО", "3"}}));
    EXPECT_EQ(FreqStatistics({}), (Rows{{"ВСЕГО", "0"}}));
}

TEST(FreqRulesTest, GroupsStatementGroupsByTickedBoxesInTheirOrder) {
    FreqCriteria c = defaults();
    const QString sql = FreqGroupsSql(c);
    EXPECT_TRUE(sql.startsWith("select s.family, s.name, s.father, s.dryear, p.fmale, s.pol, "
                               "s.seria, s.number, count(*) CNT from reports r\n"))
        << sql.toStdString();
    // The count is sorted by its position, one past the grouping columns: eight columns give 9,
    // and the three columns of the next case give 4.
    EXPECT_TRUE(sql.contains("\ngroup by s.family, s.name, s.father, s.dryear, p.fmale, s.pol, "
                             "s.seria, s.number\norder by 9"))
        << sql.toStdString();

    c.identity = {false, false, true, false, false, true, false};
    EXPECT_EQ(FreqGroupColumns(c), "s.namef, p.fmale, s.pol");
    EXPECT_TRUE(FreqGroupsSql(c).endsWith("order by 4"));

    // With no box ticked there is nothing to group by, and the result is an empty string instead
    // of a statement.
    c.identity = {};
    EXPECT_TRUE(FreqGroupsSql(c).isEmpty());
}

TEST(FreqRulesTest, MinimumCountAddsHavingOnlyWhenNotZero) {
    FreqCriteria c = defaults();
    EXPECT_FALSE(FreqGroupsSql(c).contains("having"));
    c.minCount = 2;
    EXPECT_TRUE(FreqGroupsSql(c).contains("\nhaving count(*) >= 2\n"));
}

TEST(FreqRulesTest, CareTypeConditionOnlyForSomeTypes) {
    // The box at index i selects tip_stac i + 1. No box ticked means the same as all four ticked:
    // no filter.
    const std::vector<std::pair<std::array<bool, 4>, QString>> cases{
        {{true, false, false, false}, "and r.tip_stac in (1)"},
        {{true, false, true, true}, "and r.tip_stac in (1,3,4)"},
        {{true, true, true, true}, ""},
        {{false, false, false, false}, ""},
    };
    for (const auto& [types, condition] : cases) {
        FreqCriteria c = defaults();
        c.careTypes = types;
        const QStringList lines = FreqCommonConditions(c, true);
        // Without the filter the last line is some other condition, which is turned into an empty
        // string to match the expected value.
        EXPECT_EQ(lines.last().startsWith("and r.tip_stac") ? lines.last() : QString(), condition);
    }
}

TEST(FreqRulesTest, PaymentConditions) {
    FreqCriteria c = defaults();
    c.mtlPaySplit = 1;
    // The order of the pieces matters. The payment and date lines end in "and", the see1/see2 line
    // has none at either end, and the filters after it begin with one, so moving a piece across
    // that line would double or lose an "and".
    EXPECT_EQ(FreqCommonConditions(c, true),
              (QStringList{"exists (select * from mtl where repn=r.repn and oplat=1 and "
                           "id_ill=s.id_ill) and",
                           "r.oplat = 1 and", "r.date_beg >= :p_DATEFROM and",
                           "r.date_end <= :p_DATETO and", "r.see1 = 1 and r.see2 = 1",
                           "and r.tip_stac in (1)"}));

    c.payMode = 2;
    c.allLpu = false;
    const QStringList groups = FreqCommonConditions(c, true);
    // In payment mode 2 the sheet condition drops its oplat=1 test, although mtlPaySplit is still
    // 1.
    EXPECT_EQ(groups.first(),
              "exists (select * from mtl where repn=r.repn and id_ill=s.id_ill) and");
    EXPECT_TRUE(groups.contains("and r.lpu = :p_LPU"));
    // A false second argument leaves the sheet condition out, so the report's payment comes first.
    EXPECT_EQ(FreqCommonConditions(c, false).first(), "r.oplat = 2 and");
    // Budget stays need a sheet and are listed once.
    EXPECT_TRUE(FreqStaysSql(c).contains(
        "\nwhere\nexists (select * from mtl m where m.id_ill=s.id_ill) and\nr.oplat = 2 and"));
    EXPECT_FALSE(FreqStaysSql(c).contains("join mtl"));
    c.payMode = 1;
    EXPECT_FALSE(FreqStaysSql(c).contains("from mtl m"));
}

TEST(FreqRulesTest, StaysStatementFindsOneGroupByTickedBoxes) {
    FreqCriteria c = defaults();
    const QString sql = FreqStaysSql(c);
    // An empty text identity matches an empty one: null and '' alike.
    EXPECT_TRUE(sql.endsWith("and coalesce(s.family, '') = :p_FAMILY\nand coalesce(s.name, '') = "
                             ":p_NAME\nand coalesce(s.father, '') = :p_FATHER\nand s.dryear = "
                             ":p_DRYEAR\nand s.pol = :p_POL\nand coalesce(s.seria, '') = :p_SERIA "
                             "and coalesce(s.number, '') = :p_NUMBER\norder by date_beg"))
        << sql.toStdString();
    c.identity = {false, false, true, false, false, false, false};
    EXPECT_TRUE(FreqStaysSql(c).endsWith(
        "and r.tip_stac in (1)\nand coalesce(s.namef, '') = :p_NAMEF\norder by date_beg"));
}

TEST(FreqRulesTest, Captions) {
    EXPECT_EQ(FreqTypesText({true, true, true, true}),
              "круглосуточного; дневного при поликлинике; на дому; дневного при стационаре");
    // A single type keeps its "; " tail, while the text for all four ends without one.
    EXPECT_EQ(FreqTypesText({false, true, false, false}), "дневного при поликлинике; ");
    EXPECT_EQ(FreqTypesList({true, false, true, false}), "(круглосуточный,на дому)");
    EXPECT_EQ(FreqTypesList({}), "()");
    EXPECT_EQ(FreqPatientLine("Иванов", " Иван ", "М", "1950"), "Иванов И, Муж., 1950г.р.");
    EXPECT_EQ(FreqPatientLine("Петрова", "Анна", "Ж", "1960"), "Петрова А, Жен., 1960г.р.");
    // An empty part disappears together with its separator.
    EXPECT_EQ(FreqPatientLine("Петрова", "", "", "1960"), "Петрова, 1960г.р.");
    EXPECT_EQ(FreqPatientLine("Петрова", "Анна", "", ""), "Петрова А");
    EXPECT_EQ(FreqListTitle("DRYEAR"), "Дата рождения");
    EXPECT_EQ(FreqListTitle("FMALE"), "Пол");
    EXPECT_EQ(FreqListTitle("POL"), "");
}

} // namespace
