/*
 * Measures the wall and CPU time of work done in this process or by isql-fb, and judges generator
 * times against the goals. Wall time comes from QElapsedTimer, CPU time from the difference of two
 * getrusage readings. A failed run travels as negative seconds: runIsql returns -1, and
 * fastestInTurns stops at such a value and keeps it as that side's result.
 */
#include "support/Timing.h"

#include <QElapsedTimer>
#include <QProcess>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace bench {

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

namespace {

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

double ownCpuSeconds() {
    return cpuSeconds(RUSAGE_SELF);
}

double childrenCpuSeconds() {
    return cpuSeconds(RUSAGE_CHILDREN);
}

Turns fastestInTurns(int runs, const std::function<Timed()>& first,
                     const std::function<Timed()>& second) {
    Turns best;
    auto take = [](const std::function<Timed()>& side, Timed& kept, bool firstRun) {
        if (!side) {
            return true;
        }
        const Timed t = side();
        // The first turn must replace the zero default, which no real time could beat. Times of
        // 3.0, 2.5 and 2.8 keep 2.5; 3.0 and then -1 keep -1 and end the turns.
        if (firstRun || t.seconds < 0 || t.seconds < kept.seconds) {
            kept = t;
        }
        return t.seconds >= 0;
    };
    for (int i = 0; i < std::max(runs, 1); ++i) {
        if (!take(first, best.first, i == 0) || !take(second, best.second, i == 0)) {
            break;
        }
    }
    return best;
}

Timed fastest(int runs, const std::function<Timed()>& run) {
    return fastestInTurns(runs, run, {}).first;
}

Timed timed(const std::function<void()>& work) {
    const double cpuBefore = ownCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e9, ownCpuSeconds() - cpuBefore};
}

double runIsql(const QString& scriptFile, const QString& database, const QString& charset,
               double* cpu) {
    // RUSAGE_CHILDREN counts a child only once it has been waited for, so the second reading has
    // to follow waitForFinished.
    const double cpuBefore = childrenCpuSeconds();
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    isql.start("isql-fb", {"-sql_dialect", "1", "-ch", charset, "-q", "-i", scriptFile, database});
    isql.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (cpu != nullptr) {
        *cpu = childrenCpuSeconds() - cpuBefore;
    }
    const QString errors = QString::fromUtf8(isql.readAllStandardError());
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 || !errors.isEmpty()) {
        std::fprintf(stderr, "isql-fb failed (exit %d): %s\n", isql.exitCode(),
                     qPrintable(errors.left(400)));
        return -1;
    }
    return seconds;
}

GeneratorVerdict judgeGenerator(double generated, double query, double file) {
    const double total = generated + file;
    GeneratorVerdict verdict;
    // The floor of 1e-6 prevents a zero divisor. With 2 s generated, 1 s of queries and 1 s of
    // file, the ratio is 3 / 2 = 1.5, which still meets the ratio goal.
    verdict.ratio = total / std::max(query + file, 1e-6);
    verdict.met = verdict.ratio <= kGoalRatio && total <= kGoalSeconds;
    return verdict;
}

} // namespace bench
