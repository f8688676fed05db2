#include "support/Timing.h"

#include <QElapsedTimer>

#include <algorithm>

namespace bench {

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

GeneratorVerdict judgeGenerator(double generated, double query, double file) {
    const double total = generated + file;
    GeneratorVerdict verdict;
    verdict.ratio = total / std::max(query + file, 1e-6);
    verdict.met = verdict.ratio <= kGoalRatio && total <= kGoalSeconds;
    return verdict;
}

} // namespace bench
