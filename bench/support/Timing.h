#pragma once

#include <functional>

namespace bench {

// The goals of the generator benchmarks: a generator within 1.5 times its
// statements alone (both with the file written) and none longer than 10 s.
inline constexpr double kGoalRatio = 1.5;
inline constexpr double kGoalSeconds = 10.0;

// How long `work` takes, in seconds.
double seconds(const std::function<void()>& work);

// A generator's time against its statements' alone, the file's time added
// to both.
struct GeneratorVerdict {
    double ratio = 0;
    bool met = false;
};
GeneratorVerdict judgeGenerator(double generated, double query, double file);

} // namespace bench
