/*
 * Turns a 64-bit seed into a repeatable sequence of numbers. Splitmix fills the four state words,
 * next() advances them, and the other draws take their values from next(). The number and order of
 * calls therefore matter: one extra draw shifts everything drawn later from the same object.
 */
#include "testdata/Random.h"

#include <algorithm>
#include <bit>

namespace testdata {

namespace {

quint64 splitmix(quint64& state) {
    quint64 z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

Random::Random(quint64 seed) {
    for (quint64& word : state_) {
        word = splitmix(seed);
    }
}

Random Random::stream(quint64 seed, quint64 part) {
    quint64 mixed = seed * 0x9E3779B97F4A7C15ULL + part;
    return Random(splitmix(mixed));
}

quint64 Random::next() {
    const quint64 result = std::rotl(state_[1] * 5, 7) * 9;
    const quint64 t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
}

int Random::between(int low, int high) {
    // An empty or single-value range returns without drawing, so the state stays put.
    if (high <= low) {
        return low;
    }
    const quint64 span = quint64(qint64(high) - qint64(low)) + 1;
    return int(qint64(low) + qint64(next() % span));
}

double Random::unit() {
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

bool Random::chance(double probability) {
    return unit() < probability;
}

int Random::weighted(std::span<const double> weights) {
    double total = 0;
    for (double w : weights) {
        total += w;
    }
    // With weights {1, 3} and unit() at 0.5 the point is 2: it is past 1, drops to 1, and 1 < 3
    // gives index 1.
    double point = unit() * total;
    for (int i = 0; i < int(weights.size()); ++i) {
        if (point < weights[i]) {
            return i;
        }
        point -= weights[i];
    }
    // Rounding left the point at the very end: the last positive weight.
    for (int i = int(weights.size()) - 1; i >= 0; --i) {
        if (weights[i] > 0) {
            return i;
        }
    }
    return 0;
}

double Random::factor(double spread) {
    // Irwin-Hall: the sum of four uniforms has mean 2 and variance 1/3.
    const double sum = unit() + unit() + unit() + unit();
    // Multiplying by √3 brings the deviation to 1. A sum of 0 with spread 0.3 gives about -0.04,
    // which is raised to 0.05.
    const double normal = (sum - 2.0) * 1.7320508075688772;
    return std::max(0.05, 1.0 + normal * spread);
}

} // namespace testdata
