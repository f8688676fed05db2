#pragma once

#include <QtGlobal>

#include <span>

namespace testdata {

// A seeded source of pseudo-random numbers (xoshiro256** seeded through
// splitmix64). Its own arithmetic, not <random>'s distributions, decides
// every value, so one seed gives the same data with every compiler and
// standard library.
class Random {
public:
    explicit Random(quint64 seed);
    // A stream of its own for one part of the data: parts that draw more or
    // fewer numbers do not shift each other.
    static Random stream(quint64 seed, quint64 part);

    quint64 next();
    // Uniform in [low, high], both included; low when high < low.
    int between(int low, int high);
    // Uniform in [0, 1).
    double unit();
    bool chance(double probability);
    // An index drawn in proportion to the weights (none of them negative,
    // at least one positive).
    int weighted(std::span<const double> weights);
    // Roughly normal around 1 with the given spread, never below 0.05: the
    // factor by which a typical value (a stay, a count) varies.
    double factor(double spread);

    template <typename Container> const auto& pick(const Container& items) {
        return items[static_cast<qsizetype>(between(0, int(std::size(items)) - 1))];
    }

private:
    quint64 state_[4];
};

} // namespace testdata
