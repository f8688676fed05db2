#pragma once

#include <QString>

#include <functional>

namespace bench {

// The goals of the generator benchmarks: a generator within 1.5 times its
// statements alone (both with the file written) and none longer than 10 s.
inline constexpr double kGoalRatio = 1.5;
inline constexpr double kGoalSeconds = 10.0;

// How long `work` takes, in seconds.
double seconds(const std::function<void()>& work);

// CPU seconds (user and system) of this process, threads included, or of
// its finished children: wall time is unreliable on a machine that others
// use.
double ownCpuSeconds();
double childrenCpuSeconds();

// A timed run: its wall seconds (negative when it failed) and CPU seconds.
struct Timed {
    double seconds = 0;
    double cpu = 0;
};

// The two sides of a comparison timed in turns, `runs` times each, the
// fastest run of each counting; a failed run (negative seconds) ends the
// turns and is what its side gives. The machines these run on change speed
// from one minute to the next by more than the goal's margin: one run of
// each side, or all of one side before the other, would decide a comparison
// by chance. An empty side is not run and gives zero.
struct Turns {
    Timed first;
    Timed second;
};
Turns fastestInTurns(int runs, const std::function<Timed()>& first,
                     const std::function<Timed()>& second);
// One side alone: the fastest of `runs` runs, or the first that failed.
Timed fastest(int runs, const std::function<Timed()>& run);

// `work` timed on the wall and on this process's CPU clock.
Timed timed(const std::function<void()>& work);

// Seconds isql takes for the script, its text in `charset`; negative when a
// statement failed (said on stderr), so that a comparison against failed
// queries is never reported as met. `cpu` gets its CPU seconds.
double runIsql(const QString& scriptFile, const QString& database, const QString& charset,
               double* cpu = nullptr);

// A generator's time against its statements' alone, the file's time added
// to both.
struct GeneratorVerdict {
    double ratio = 0;
    bool met = false;
};
GeneratorVerdict judgeGenerator(double generated, double query, double file);

} // namespace bench
