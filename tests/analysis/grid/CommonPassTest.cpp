// Which institutions the common pass takes and where their figures go.
#include "analysis/grid/CommonPass.h"

#include <gtest/gtest.h>

using namespace analysis;

namespace {

// Sets only the fields these rules depend on; the others keep their defaults.
Institution lpu(int id, int group, bool rural = false, int oldGroup = 0) {
    Institution i;
    i.id = id;
    i.group = group;
    i.rural = rural;
    i.oldGroup = oldGroup;
    return i;
}

} // namespace

// Each case ticks at most one box, so the outcome can be put down to that box alone. The pairs
// that differ in one field show the limits: group 2 is not taken by "ЦРБ", and a rural institution
// is taken by "ЦРБ Село" only when the calculation reads that box.
TEST(CommonPassTest, SelectionRules) {
    enum Box { None, Mark, Crb, Talmir, Zelvinsk, Regional, Region, Departmental, Selo };
    struct Case {
        Institution lpu;
        Box box;
        bool readsSelo;
        bool taken;
    } cases[] = {
        {lpu(1, 1), None, true, false},
        {lpu(1, 1), Mark, true, true},
        {lpu(1, 1), Crb, true, true},
        {lpu(1, 2), Crb, true, false},
        {lpu(2, 2), Talmir, true, true},
        {lpu(3, 3), Zelvinsk, true, true},
        {lpu(4, 4), Regional, true, true},
        {lpu(5, 5), Departmental, true, true},
        {lpu(5, 5), Regional, true, false},
        {lpu(6, 1, true), Selo, true, true},
        {lpu(6, 1, true), Selo, false, false}, // a calculation that ignores "ЦРБ Село"
        {lpu(7, 1, false), Selo, true, false},
        {lpu(8, 0), Region, true, true}, // group 0 too
        {lpu(8, 0), Crb, true, false},
        {lpu(48, 5, false, 2), Departmental, true, true},
        {lpu(48, 5, false, 2), Talmir, true, false}, // selection sees group 5
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so that no box stays ticked from the one before.
        PassOptions options;
        GroupBoxes& g = options.groups;
        switch (c.box) {
        case Mark:
            options.marked.insert(c.lpu.id);
            break;
        case Crb:
            g.crb = true;
            break;
        case Talmir:
            g.talmir = true;
            break;
        case Zelvinsk:
            g.zelvinsk = true;
            break;
        case Regional:
            g.regional = true;
            break;
        case Region:
            g.wholeRegion = true;
            break;
        case Departmental:
            g.departmental = true;
            break;
        case Selo:
            g.crbSelo = true;
            break;
        case None:
            break;
        }
        EXPECT_EQ(TakesInstitution(c.lpu, options, c.readsSelo), c.taken)
            << "id " << c.lpu.id << " box " << c.box;
    }
}

// The first line meets all the conditions: institution 48, group 5, year 2009. Each of the others
// breaks one of them, by year, group or institution, and keeps the current group.
TEST(CommonPassTest, Institution48CountsInItsFormerGroupFrom2009) {
    EXPECT_EQ(AccumulatorGroup(lpu(48, 5, false, 2), 2009), 2);
    EXPECT_EQ(AccumulatorGroup(lpu(48, 5, false, 2), 2008), 5);
    EXPECT_EQ(AccumulatorGroup(lpu(48, 4, false, 2), 2025), 4);
    EXPECT_EQ(AccumulatorGroup(lpu(47, 5, false, 2), 2025), 5);
}

// The boxes are ticked out of order on purpose of the check: the region is set first yet its block
// comes last. Four boxes give three blocks.
TEST(CommonPassTest, GroupBlocksInTheirOrder) {
    PassOptions options;
    options.groups.wholeRegion = true;
    options.groups.talmir = true;
    options.groups.crbSelo = true;
    options.groups.departmental = true; // no block of its own
    const auto blocks = GroupBlocks(options, true);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].prefix, QStringLiteral("ЦРБ Село,"));
    // The rural block carries group 1, the same group that the "ЦРБ" box selects.
    EXPECT_EQ(blocks[0].group, 1);
    EXPECT_EQ(blocks[1].prefix, QStringLiteral("г. Тальмир,"));
    EXPECT_EQ(blocks[2].prefix, QStringLiteral("Вся область,"));
    EXPECT_EQ(blocks[2].group, kRegionGroup);
    // A calculation that ignores "ЦРБ Село" has no group-1 block for it.
    EXPECT_EQ(GroupBlocks(options, false).size(), 2u);
}

// A single payment kind is compared with "=", several with "in"; PaymentList keeps its brackets
// even for one.
TEST(CommonPassTest, PaymentConditionsAndMonthColumns) {
    EXPECT_EQ(PaymentCondition(QStringLiteral("r.oplat"), {1}), QStringLiteral("r.oplat=1"));
    EXPECT_EQ(PaymentCondition(QStringLiteral("r.oplat"), {1, 6}),
              QStringLiteral("r.oplat in (1,6)"));
    EXPECT_EQ(PaymentList({1}), QStringLiteral("(1)"));
    // One index is left free after every three months, so month m stands at m + (m - 1) / 3 in
    // whole numbers: month 4 at 5, month 12 at 15. Indexes 4, 8 and 12 are skipped.
    const int expected[] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(PeriodIndexOfMonth(m), expected[m - 1]);
    }
}

// With the heading in row 10, indicator k stands in row 10 + k: 59 is indicator 49 and 61 is
// indicator 51. The grid therefore needs 62 rows, 0 to 61.
TEST(CommonPassTest, IndicatorHeaderBlock) {
    TextGrid grid(5, 62);
    OutHeader5(grid, 10);
    EXPECT_EQ(grid.cell(1, 10), QStringLiteral("Показатель\\Профиль койки"));
    EXPECT_EQ(grid.cell(1, 59), QStringLiteral("Население (тыс. чел.)"));
    EXPECT_EQ(grid.cell(0, 61), QStringLiteral("51"));
    EXPECT_EQ(grid.cell(1, 16), QStringLiteral("Структура МЭС по срокам"));
    EXPECT_EQ(grid.cell(2, 17), QStringLiteral("90<МЭС<100%"));
    // The name of a group of rows stands only beside its first row, 16; the next band has just its
    // own label in column 2.
    EXPECT_EQ(grid.cell(1, 17), QString());
}
