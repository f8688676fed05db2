/*
 * Checks how a window's opening time is judged against the engine's own time, which is taken from
 * query timings less the startup timings of an empty run. The cases cover both sides of the goal
 * and three engine times too small to decide on.
 */
#include "bench/support/EngineVerdict.h"

#include <gtest/gtest.h>

using bench::EngineVerdict;
using bench::judgeAgainstEngine;

namespace {

struct Case {
    const char* what;
    double window;
    std::vector<double> query;
    std::vector<double> startup;
    EngineVerdict::Outcome outcome;
};

} // namespace

// A ratio over an engine time the isql timings cannot resolve decides
// nothing; one over a measured time decides as before.
TEST(RegisterOpenVerdict, DecidesOnlyOnAMeasuredEngineTime) {
    using Outcome = EngineVerdict::Outcome;
    // The middle timings give engine times of -0.001, 0.000001 and 0.025 in the first three cases;
    // the third startup series alone spreads over 0.080. The last two have 1.0, so windows of 1.3
    // and 2.0 fall either side of the 1.5 goal.
    const Case cases[] = {
        {"empty run slower than the query",
         0.1,
         {0.050, 0.052, 0.049},
         {0.051, 0.060, 0.050},
         Outcome::Unmeasured},
        {"engine a microsecond", 0.1, {0.051}, {0.050999}, Outcome::Unmeasured},
        {"engine within the startup's jitter",
         0.3,
         {0.110, 0.115, 0.120},
         {0.050, 0.090, 0.130},
         Outcome::Unmeasured},
        {"window within the goal", 1.3, {1.050, 1.060, 1.040}, {0.050, 0.052, 0.049}, Outcome::Met},
        {"window over the goal",
         2.0,
         {1.050, 1.060, 1.040},
         {0.050, 0.052, 0.049},
         Outcome::Missed},
    };
    for (const Case& c : cases) {
        const EngineVerdict verdict = judgeAgainstEngine(c.window, c.query, c.startup, 1.5);
        EXPECT_EQ(verdict.outcome, c.outcome) << c.what << ": ratio " << verdict.ratio;
        if (c.outcome != Outcome::Unmeasured) {
            EXPECT_NEAR(verdict.ratio, c.window / 1.0, 1e-9) << c.what;
        }
    }
}
