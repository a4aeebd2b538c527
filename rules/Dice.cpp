#include "rules/Dice.h"

#include <chrono>
#include <random>

namespace {

struct Generator {
    std::uint64_t key = 0x853C49E6748FEA9Bull;
    std::uint64_t position = 0; // number of draws made since seeding
    // The key of the block last drawn from, so that a die costs one hash, not two.
    std::uint64_t cachedBlock = ~std::uint64_t{0};
    std::uint32_t cachedBlockKey = 0;
};

Generator g_generator;
DieSource* g_source = nullptr;

std::uint64_t splitMix64(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A well-avalanching 32-bit integer hash (three multiply-xorshift rounds).
inline std::uint32_t hash32(std::uint32_t x) {
    x ^= x >> 17;
    x *= 0xED5AD4BBu;
    x ^= x >> 11;
    x *= 0xAC4C1B51u;
    x ^= x >> 15;
    x *= 0x31848BABu;
    x ^= x >> 14;
    return x;
}

// Draws are numbered by a 64-bit position. Its high half selects a 32-bit block key, its low half is hashed
// with that key.
std::uint32_t blockKey(std::uint64_t position) {
    const std::uint64_t block = position >> 32;
    if (block != g_generator.cachedBlock) {
        g_generator.cachedBlock = block;
        g_generator.cachedBlockKey = static_cast<std::uint32_t>(splitMix64(g_generator.key ^ block));
    }
    return g_generator.cachedBlockKey;
}

// The generator as the standard library's distributions take it: every call is the next draw. The hash is
// written out here rather than called, so that it is inlined where the distribution draws (bench_dice's
// BM_RollDie times a die).
struct Draws {
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    result_type operator()() {
        const std::uint64_t position = g_generator.position++;
        return hash32(static_cast<std::uint32_t>(position) ^ blockKey(position));
    }
};

// Inlined into the loop of RollDice, whose dice are rolled by the million in a big battle (bench_dice times them).
[[gnu::always_inline]] inline std::int32_t drawFace() {
    Draws draws;
    return std::uniform_int_distribution<std::int32_t>(1, 6)(draws);
}

// How many of trials dice show a face that each shows with chance 1 / sides. The standard library's binomial
// draws become very slow for much larger numbers of trials than kTrialsPerDraw (they reject nearly every
// candidate there), so a larger number is split into parts of at most that many: a sum of binomial counts over
// the same chance is the binomial count over all their trials.
std::int32_t diceShowing(std::int32_t trials, std::int32_t sides, Draws& draws) {
    constexpr std::int32_t kTrialsPerDraw = std::int32_t{1} << 25;
    std::int32_t showing = 0;
    for (std::int32_t left = trials; left > 0; left -= kTrialsPerDraw) {
        const std::int32_t part = left < kTrialsPerDraw ? left : kTrialsPerDraw;
        showing += std::binomial_distribution<std::int32_t>(part, 1.0 / sides)(draws);
    }
    return showing;
}

// The sum of count dice drawn from its exact distribution: how many dice show a one is binomial over all of
// them with chance 1/6, how many of the rest show a two binomial with chance 1/5, and so on; the dice left
// after the fives show a six.
std::uint64_t sumFromDistribution(std::int32_t count) {
    Draws draws;
    std::uint64_t sum = 0;
    std::int32_t left = count;
    for (std::int32_t face = 1; face < 6 && left > 0; ++face) {
        const std::int32_t showing = diceShowing(left, 7 - face, draws);
        sum += static_cast<std::uint64_t>(face) * static_cast<std::uint64_t>(showing);
        left -= showing;
    }
    return sum + 6 * static_cast<std::uint64_t>(left);
}

} // namespace

void RandSeed(std::uint64_t seed, std::uint64_t firstDraw) {
    g_generator = Generator{splitMix64(seed), firstDraw};
}

void Randomize() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    RandSeed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

std::int32_t RollDie() {
    return g_source ? g_source->nextFace() : drawFace();
}

std::int32_t RollDice(std::int32_t count) {
    if (count <= 0) {
        return 0;
    }
    std::uint64_t sum = 0;
    if (g_source) {
        for (std::int32_t i = 0; i < count; ++i) {
            sum += static_cast<std::uint64_t>(static_cast<std::uint32_t>(g_source->nextFace()));
        }
    } else if (count > kDiceRolledOneByOne) {
        sum = sumFromDistribution(count);
    } else {
        for (std::int32_t i = 0; i < count; ++i) {
            sum += static_cast<std::uint64_t>(drawFace());
        }
    }
    // The sum of 2147483647 dice does not fit in 32 bits; like all the program's arithmetic it wraps.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
}

DieSource* installDieSource(DieSource* source) {
    DieSource* previous = g_source;
    g_source = source;
    return previous;
}
