#pragma once

#include <algorithm>
#include <vector>

namespace bench {

// A window's time against the engine's own, the engine's time being what
// isql takes for the query less what it takes to start and attach. That
// difference of two process timings is only as fine as their jitter: below
// it, the engine's time is noise, and a ratio over it can come out at any
// size (a 0.1 s window once read 205,946 times an engine time of a
// microsecond). Such a ratio decides nothing; the window's own goal in
// seconds still does.
struct EngineVerdict {
    enum class Outcome { Met, Missed, Unmeasured };
    double engine = 0;     // seconds; the median difference
    double resolution = 0; // seconds the timings cannot tell apart
    double ratio = 0;      // window / engine, when measured
    Outcome outcome = Outcome::Unmeasured;
};

// Below this no two process timings on these machines are told apart, however
// steady a few runs happened to be.
inline constexpr double kProcessTimingFloor = 0.02;

inline double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double spreadOf(const std::vector<double>& values) {
    if (values.empty()) {
        return 0;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *high - *low;
}

// `queryRuns` and `startupRuns` are the isql timings with the query and with
// an empty statement; `window` the window's median seconds.
inline EngineVerdict judgeAgainstEngine(double window, const std::vector<double>& queryRuns,
                                        const std::vector<double>& startupRuns, double goalRatio) {
    EngineVerdict verdict;
    verdict.engine = medianOf(queryRuns) - medianOf(startupRuns);
    verdict.resolution =
        std::max({spreadOf(queryRuns), spreadOf(startupRuns), kProcessTimingFloor});
    if (verdict.engine <= verdict.resolution) {
        return verdict;
    }
    verdict.ratio = window / verdict.engine;
    verdict.outcome =
        verdict.ratio <= goalRatio ? EngineVerdict::Outcome::Met : EngineVerdict::Outcome::Missed;
    return verdict;
}

inline const char* outcomeText(EngineVerdict::Outcome outcome) {
    switch (outcome) {
    case EngineVerdict::Outcome::Met:
        return "met";
    case EngineVerdict::Outcome::Missed:
        return "missed";
    case EngineVerdict::Outcome::Unmeasured:
        break;
    }
    return "not measured";
}

} // namespace bench
