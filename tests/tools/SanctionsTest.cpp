/*
 * Checks how a case's sanctions are drawn and how they are totalled, without a database. The
 * totals are tested on small hand-made lists, while the random draw is tested by rules that must
 * hold over 20000 cases. The fixed seed makes a failure repeatable.
 */
#include "testdata/Sanctions.h"
#include "testdata/Random.h"

#include <gtest/gtest.h>

using testdata::drawSanctions;
using testdata::Random;
using testdata::Sanction;
using testdata::totalsOf;

namespace {

// Sets the fields the totals tests vary and leaves the rest at zero or empty.
Sanction of(int kind, qint64 sum, int source = 1) {
    return {kind, source, sum, 0, 0, 0, {}};
}

} // namespace

TEST(SanctionTotals, MirrorTheKindsPresentInTheCaseColumns) {
    // An empty optional means no sanction of that kind. In the row with 700, 300 and 50, the two
    // of kind 1 add up to 750.
    const struct {
        std::vector<Sanction> sanctions;
        std::optional<qint64> mek, mee, ekmp;
        int expert;
    } cases[] = {
        {{}, {}, {}, {}, 0},
        // A sanction recorded without a sum still marks its kind: 0, not null.
        {{of(2, 0)}, {}, 0, {}, 1},
        {{of(3, 500)}, {}, {}, 500, 2},
        {{of(2, 100), of(3, 0)}, {}, 100, 0, 3},
        {{of(1, 10000)}, 10000, {}, {}, 4},
        {{of(1, 700), of(2, 300), of(1, 50)}, 750, 300, {}, 5},
        {{of(1, 1), of(3, 2)}, 1, {}, 2, 6},
        // All three kinds stay at 6.
        {{of(1, 1), of(2, 2), of(3, 3)}, 1, 2, 3, 6},
    };
    for (const auto& c : cases) {
        const auto totals = totalsOf(c.sanctions);
        EXPECT_EQ(totals.byKind[0], c.mek);
        EXPECT_EQ(totals.byKind[1], c.mee);
        EXPECT_EQ(totals.byKind[2], c.ekmp);
        EXPECT_EQ(totals.expertCode, c.expert);
    }
}

TEST(SanctionTotals, InsurerSumsCountOnlyExpertisesAddressedToTheInsurer) {
    // Only source 3 counts for the insurer: kind 2 gives 100 of its 140, and kind 3 gives 0
    // because the 7 has source 2.
    const auto totals =
        totalsOf({of(2, 100, 3), of(2, 40, 1), of(3, 0, 3), of(1, 900, 3), of(3, 7, 2)});
    EXPECT_EQ(totals.insurerMee, 100);
    EXPECT_EQ(totals.insurerEkmp, 0);
    EXPECT_EQ(totals.byKind[1], 140);
    EXPECT_FALSE(totalsOf({of(2, 100, 2)}).insurerMee.has_value());
}

TEST(DrawnSanctions, NeverWithholdMoreThanWasPaidAndUseKnownCodes) {
    Random random(42);
    int drawnCases = 0;
    for (int i = 0; i < 20000; ++i) {
        // Every fiftieth case is paid nothing, so its sanctions must add up to zero.
        const qint64 paid = i % 50 == 0 ? 0 : random.between(100, 500000) * 100LL;
        const bool death = i % 7 == 0;
        const auto sanctions = drawSanctions(paid, death, random);
        qint64 total = 0;
        for (const Sanction& sanction : sanctions) {
            ASSERT_GE(sanction.sumKopecks, 0);
            ASSERT_TRUE(sanction.kind >= 1 && sanction.kind <= 3);
            ASSERT_TRUE(sanction.source >= 0 && sanction.source <= 3);
            // МЭК has no reason group; the deaths' expertises have group 10.
            if (sanction.kind == 1) {
                EXPECT_EQ(sanction.reasonGroup, 0);
            }
            total += sanction.sumKopecks;
        }
        ASSERT_LE(total, paid);
        drawnCases += sanctions.empty() ? 0 : 1;
    }
    // Some cases and not most of them.
    EXPECT_GT(drawnCases, 500);
    // The bounds are 2.5% and 20% of the cases.
    EXPECT_LT(drawnCases, 4000);
}
