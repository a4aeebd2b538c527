#include "rules/Character.h"
#include "tests/ScriptedDice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<std::int32_t> dieSequence(std::uint64_t seed, int count) {
    RandSeed(seed);
    std::vector<std::int32_t> faces;
    for (int i = 0; i < count; ++i) {
        faces.push_back(RollDie());
    }
    return faces;
}

TEST(Dice, FixedSeedRepeatsAndOtherSeedsDiffer) {
    EXPECT_EQ(dieSequence(7, 50), dieSequence(7, 50));
    EXPECT_NE(dieSequence(7, 50), dieSequence(8, 50));
}

TEST(Dice, CountOfZeroOrLessDrawsNothing) {
    const std::int32_t first = dieSequence(99, 1).front();
    RandSeed(99);
    EXPECT_EQ(RollDice(0), 0);
    EXPECT_EQ(RollDice(-5), 0);
    EXPECT_EQ(RollDice(INT32_MIN), 0);
    EXPECT_EQ(RollDie(), first);

    ScriptedDice dice{4};
    EXPECT_EQ(RollDice(0), 0);
    EXPECT_EQ(RollDice(-1), 0);
    EXPECT_EQ(dice.drawn(), 0u);
}

// Up to the switch to the distribution of the sum, whatever the count, RollDice must equal RollDie called that
// many times, and leave the generator where those calls would have left it.
TEST(Dice, RollDiceEqualsRepeatedRollDie) {
    for (std::int32_t count : {1, 2, 3, 7, 8, 9, 4095, 4096, 4097, 20000, kDiceRolledOneByOne}) {
        SCOPED_TRACE(count);
        RandSeed(1234 + count);
        std::int32_t expected = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            expected += RollDie();
        }
        const std::int32_t afterLoop = RollDie();
        RandSeed(1234 + count);
        EXPECT_EQ(RollDice(count), expected);
        EXPECT_EQ(RollDie(), afterLoop);
    }
}

// About one word in 2^30 is redrawn to keep the dice unbiased; for seed 2026 draw 86680467 is one. A pool that
// meets it must still equal single dice.
TEST(Dice, RollDiceRedrawsLikeRollDie) {
    constexpr std::uint64_t kSeed = 2026;
    constexpr std::uint64_t kRedrawnWord = 86680467;
    // The test is only worth anything while that draw really is redrawn: a die rolled there takes two draws,
    // so the dice after it are the ones that start two draws later, not one.
    const auto diceFrom = [&](std::uint64_t position, int skip) {
        RandSeed(kSeed, position);
        for (int i = 0; i < skip; ++i) {
            RollDie();
        }
        std::vector<std::int32_t> faces(24);
        for (auto& face : faces) {
            face = RollDie();
        }
        return faces;
    };
    ASSERT_EQ(diceFrom(kRedrawnWord, 1), diceFrom(kRedrawnWord + 2, 0)) << "draw " << kRedrawnWord << " is not redrawn";
    ASSERT_NE(diceFrom(kRedrawnWord, 1), diceFrom(kRedrawnWord + 1, 0));

    for (std::int32_t count : {96, 100}) {
        SCOPED_TRACE(count);
        RandSeed(kSeed, kRedrawnWord - 40);
        std::int32_t expected = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            expected += RollDie();
        }
        const std::int32_t afterLoop = RollDie();
        RandSeed(kSeed, kRedrawnWord - 40);
        EXPECT_EQ(RollDice(count), expected);
        EXPECT_EQ(RollDie(), afterLoop);
    }
}

TEST(Dice, ThreeDiceStayInRange) {
    RandSeed(5);
    for (int i = 0; i < 10000; ++i) {
        const std::int32_t roll = RollDice(3);
        ASSERT_GE(roll, 3);
        ASSERT_LE(roll, 18);
    }
}

// Chi-square over 600,000 dice with a fixed seed: with 5 degrees of freedom, 20.5 is exceeded by chance
// only once in a thousand runs.
TEST(Dice, FacesAreUniform) {
    RandSeed(20261222);
    std::array<int, 7> seen{};
    constexpr int kRolls = 600000;
    for (int i = 0; i < kRolls; ++i) {
        const std::int32_t face = RollDie();
        ASSERT_GE(face, 1);
        ASSERT_LE(face, 6);
        ++seen[face];
    }
    const double expected = kRolls / 6.0;
    double chiSquare = 0;
    for (int face = 1; face <= 6; ++face) {
        chiSquare += (seen[face] - expected) * (seen[face] - expected) / expected;
    }
    EXPECT_LT(chiSquare, 20.5);
}

TEST(Dice, ScriptedFacesComeInOrderAndRestoreTheGenerator) {
    const auto real = dieSequence(3, 4);
    RandSeed(3);
    {
        ScriptedDice dice{6, 5, 4};
        EXPECT_EQ(RollDie(), 6);
        EXPECT_EQ(RollDice(2), 9);
        EXPECT_EQ(dice.drawn(), 3u);
    }
    std::vector<std::int32_t> after;
    for (int i = 0; i < 4; ++i) {
        after.push_back(RollDie());
    }
    EXPECT_EQ(after, real);
}

// A script that runs out ends the test at the die it lacks instead of making one up.
TEST(DiceDeathTest, DieBeyondTheScriptEndsTheTest) {
    EXPECT_DEATH(
        {
            ScriptedDice dice{6};
            RollDie();
            RollDice(2);
        },
        "die 2 was asked for, but the script holds only 1");
}

// Draws are hashed in blocks of 2^32 with one key each; a roll that starts just before the end of a block
// must carry on into the next one exactly as single dice would.
TEST(Dice, RollDiceCrossesABlockBoundary) {
    constexpr std::uint64_t kNearBlockEnd = (std::uint64_t{1} << 32) - 5000;
    RandSeed(77, kNearBlockEnd);
    std::int32_t expected = 0;
    for (int i = 0; i < 10000; ++i) {
        expected += RollDie();
    }
    RandSeed(77, kNearBlockEnd);
    EXPECT_EQ(RollDice(10000), expected);
}

// Chi-square of RollDice(count) over bins of its sums. For counts this large the normal distribution with its
// continuity correction gives each bin's chance to within about 1/count of the exact distribution of a sum of
// dice (the sum is symmetric, so the first correction vanishes), far below what these samples can resolve. The
// bins are the 20 of equal normal chance; with 19 degrees of freedom, 43.8 is exceeded by chance only once in a
// thousand runs.
double sumsChiSquare(std::int32_t count, int samples) {
    constexpr int kBins = 20;
    const double mean = 3.5 * count;
    const double spread = std::sqrt(count * 35.0 / 12.0);
    const auto normalBelow = [&](double sum) { return 0.5 * std::erfc(-(sum + 0.5 - mean) / spread / std::sqrt(2.0)); };
    // The last sum of each bin but the last, taken where the normal chance below reaches k / kBins.
    std::vector<double> edges;
    for (int k = 1; k < kBins; ++k) {
        double low = count;
        double high = 6.0 * count;
        while (high - low > 1) {
            const double middle = std::floor((low + high) / 2);
            (normalBelow(middle) < double(k) / kBins ? low : high) = middle;
        }
        edges.push_back(high);
    }
    std::vector<int> seen(kBins);
    for (int i = 0; i < samples; ++i) {
        const double sum = RollDice(count);
        ++seen[std::lower_bound(edges.begin(), edges.end(), sum) - edges.begin()];
    }
    double chiSquare = 0;
    for (int k = 0; k < kBins; ++k) {
        const double chance = (k + 1 < kBins ? normalBelow(edges[k]) : 1.0) - (k > 0 ? normalBelow(edges[k - 1]) : 0.0);
        const double expected = chance * samples;
        chiSquare += (seen[k] - expected) * (seen[k] - expected) / expected;
    }
    return chiSquare;
}

// Up to the switch the dice are rolled one by one; above it the sum is drawn from its distribution, in parts for
// the largest counts. Both sides must give the sums of that many dice.
TEST(Dice, SumsAreDistributedAsDiceOnBothSidesOfTheSwitch) {
    struct Case {
        std::int32_t count;
        int samples;
    };
    RandSeed(20261224);
    for (const Case c :
         {Case{kDiceRolledOneByOne, 1000}, Case{kDiceRolledOneByOne + 1, 100000}, Case{300'000'000, 20000}}) {
        SCOPED_TRACE(c.count);
        EXPECT_LT(sumsChiSquare(c.count, c.samples), 43.8);
    }
}

TEST(Dice, LargestCountsRepeatFromAFixedSeed) {
    const auto rolls = [] {
        RandSeed(31);
        std::vector<std::int32_t> sums;
        for (std::int32_t count : {kDiceRolledOneByOne + 1, 2147483647, 2147483647}) {
            sums.push_back(RollDice(count));
        }
        sums.push_back(RollDie());
        return sums;
    };
    const std::vector<std::int32_t> first = rolls();
    EXPECT_EQ(rolls(), first);
    EXPECT_NE(first[1], first[2]);
}

TEST(Character, RollsEightAttributesThenGold) {
    // The second character's Str from 1, 2 and 3, and its other 24 dice all ones.
    std::vector<std::int32_t> faces{1, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 4, 1, 1, 5,
                                    1, 1, 6, 2, 2, 2, 3, 3, 3, 6, 6, 6, 1, 2, 3};
    faces.resize(54, 1);
    ScriptedDice dice(faces);
    const TCharacter first;
    EXPECT_EQ(dice.drawn(), 27u);
    EXPECT_EQ(first.Str, 3);
    EXPECT_EQ(first.IQ, 4);
    EXPECT_EQ(first.Lck, 5);
    EXPECT_EQ(first.Con, 6);
    EXPECT_EQ(first.Dex, 7);
    EXPECT_EQ(first.Chr, 8);
    EXPECT_EQ(first.Pwr, 6);
    EXPECT_EQ(first.Spd, 9);
    EXPECT_EQ(first.Gold, 1800);
    EXPECT_TRUE(first.Name.empty());
    const TCharacter second;
    EXPECT_EQ(dice.drawn(), 54u);
    EXPECT_EQ(second.Str, 6);
}

TEST(Character, GoldIsAMultipleOfAHundredInRange) {
    RandSeed(11);
    for (int i = 0; i < 2000; ++i) {
        const TCharacter character;
        ASSERT_EQ(character.Gold % 100, 0);
        ASSERT_GE(character.Gold, 300);
        ASSERT_LE(character.Gold, 1800);
    }
}

} // namespace
