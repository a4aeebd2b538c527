#include "rules/Dice.h"

#include <chrono>
#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MURKHOLLOW_HAVE_AVX2_PATH 1
#endif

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
// with that key; RollDice never lets a batch straddle two blocks, so a batch has one key.
std::uint32_t blockKey(std::uint64_t position) {
    const std::uint64_t block = position >> 32;
    if (block != g_generator.cachedBlock) {
        g_generator.cachedBlock = block;
        g_generator.cachedBlockKey = static_cast<std::uint32_t>(splitMix64(g_generator.key ^ block));
    }
    return g_generator.cachedBlockKey;
}

std::uint32_t drawWord(std::uint64_t position) {
    return hash32(static_cast<std::uint32_t>(position) ^ blockKey(position));
}

// Lemire's multiply-shift reduction of a 32-bit word to 0..5. The low word of the product is below
// 2^32 mod 6 = 4 for exactly those words that would make the reduction biased; they are redrawn.
constexpr std::uint32_t kRejectBelow = 4;

std::int32_t drawFace() {
    for (;;) {
        const std::uint64_t product = std::uint64_t{drawWord(g_generator.position++)} * 6u;
        if (static_cast<std::uint32_t>(product) >= kRejectBelow) {
            return static_cast<std::int32_t>(product >> 32) + 1;
        }
    }
}

struct Batch {
    std::uint64_t sum = 0;
    bool needsRedraw = false;
};

// Sums `count` faces starting at the generator's position, as if none of them had to be redrawn.
Batch batchPortable(std::uint32_t firstLow, std::uint32_t key, std::uint32_t count) {
    Batch batch;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t product = std::uint64_t{hash32((firstLow + i) ^ key)} * 6u;
        batch.sum += (product >> 32) + 1;
        batch.needsRedraw |= static_cast<std::uint32_t>(product) < kRejectBelow;
    }
    return batch;
}

#ifdef MURKHOLLOW_HAVE_AVX2_PATH
// The same computation eight lanes at a time; count must be a multiple of 8.
__attribute__((target("avx2"))) Batch batchAvx2(std::uint32_t firstLow, std::uint32_t key, std::uint32_t count) {
    const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
    const __m256i m1 = _mm256_set1_epi32(static_cast<int>(0xED5AD4BBu));
    const __m256i m2 = _mm256_set1_epi32(static_cast<int>(0xAC4C1B51u));
    const __m256i m3 = _mm256_set1_epi32(static_cast<int>(0x31848BABu));
    const __m256i six = _mm256_set1_epi32(6);
    const __m256i eight = _mm256_set1_epi32(8);
    const __m256i signBit = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    const __m256i rejectBelow = _mm256_xor_si256(_mm256_set1_epi32(kRejectBelow), signBit);
    __m256i index =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(firstLow)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i sumEven = _mm256_setzero_si256();
    __m256i sumOdd = _mm256_setzero_si256();
    __m256i rejected = _mm256_setzero_si256();
    for (std::uint32_t done = 0; done < count; done += 8) {
        __m256i x = _mm256_xor_si256(index, keys);
        x = _mm256_mullo_epi32(_mm256_xor_si256(x, _mm256_srli_epi32(x, 17)), m1);
        x = _mm256_mullo_epi32(_mm256_xor_si256(x, _mm256_srli_epi32(x, 11)), m2);
        x = _mm256_mullo_epi32(_mm256_xor_si256(x, _mm256_srli_epi32(x, 15)), m3);
        x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 14));
        const __m256i productEven = _mm256_mul_epu32(x, six);
        const __m256i productOdd = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), six);
        sumEven = _mm256_add_epi64(sumEven, _mm256_srli_epi64(productEven, 32));
        sumOdd = _mm256_add_epi64(sumOdd, _mm256_srli_epi64(productOdd, 32));
        const __m256i lowWords = _mm256_blend_epi32(productEven, _mm256_slli_epi64(productOdd, 32), 0xAA);
        rejected = _mm256_or_si256(rejected, _mm256_cmpgt_epi32(rejectBelow, _mm256_xor_si256(lowWords, signBit)));
        index = _mm256_add_epi32(index, eight);
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi64(sumEven, sumOdd));
    Batch batch;
    batch.sum = lanes[0] + lanes[1] + lanes[2] + lanes[3] + count; // faces are the reductions plus one
    batch.needsRedraw = !_mm256_testz_si256(rejected, rejected);
    return batch;
}

bool cpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

Batch batchOfFaces(std::uint32_t firstLow, std::uint32_t key, std::uint32_t count) {
#ifdef MURKHOLLOW_HAVE_AVX2_PATH
    if (cpuHasAvx2() && count % 8 == 0) {
        return batchAvx2(firstLow, key, count);
    }
#endif
    return batchPortable(firstLow, key, count);
}

// Rolls count dice from the generator, a batch at a time. A batch in which some word would have been redrawn
// (about one in 2^30 words) is thrown away and rolled again die by die, which redraws exactly as RollDie does.
std::uint64_t rollFromGenerator(std::uint32_t count) {
    constexpr std::uint32_t kBatch = 4096;
    constexpr std::uint32_t kWorthABatch = 16;
    std::uint64_t sum = 0;
    if (count < kWorthABatch) {
        for (std::uint32_t i = 0; i < count; ++i) {
            sum += static_cast<std::uint64_t>(drawFace());
        }
        return sum;
    }
    while (count > 0) {
        const std::uint64_t position = g_generator.position;
        const std::uint64_t leftInBlock = (std::uint64_t{1} << 32) - static_cast<std::uint32_t>(position);
        std::uint32_t size = count < kBatch ? count : kBatch;
        if (size > leftInBlock) {
            size = static_cast<std::uint32_t>(leftInBlock);
        }
        const Batch batch = batchOfFaces(static_cast<std::uint32_t>(position), blockKey(position), size);
        if (batch.needsRedraw) {
            for (std::uint32_t i = 0; i < size; ++i) {
                sum += static_cast<std::uint64_t>(drawFace());
            }
        } else {
            sum += batch.sum;
            g_generator.position += size;
        }
        count -= size;
    }
    return sum;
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
    } else {
        sum = rollFromGenerator(static_cast<std::uint32_t>(count));
    }
    // The sum of 2147483647 dice does not fit in 32 bits; like all the program's arithmetic it wraps.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
}

DieSource* installDieSource(DieSource* source) {
    DieSource* previous = g_source;
    g_source = source;
    return previous;
}
