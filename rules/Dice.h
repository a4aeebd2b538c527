#pragma once

#include <cstdint>

// Every random number in the program is a roll of six-sided dice drawn from one generator.
//
// The generator is counter based: draw number n is a keyed hash of n, so a test can start the sequence at
// any draw.

// Seeds the generator from the clock; the window does it once when it is created.
void Randomize();

// Starts the generator's sequence from a fixed seed, so that every roll after it is reproducible. The next
// draw is draw number firstDraw of that seed's sequence.
void RandSeed(std::uint64_t seed, std::uint64_t firstDraw = 0);

// One die: uniform over 1..6.
std::int32_t RollDie();

// The sum of count dice, wrapping in 32 bits like all the program's arithmetic. A count of 0 or less draws
// nothing and gives 0. Up to kDiceRolledOneByOne dice are rolled one after another with RollDie. A larger
// count would keep the window waiting for its dice, so its sum is drawn from the exact distribution of the
// sum of that many dice instead, with a few draws of the same generator: the sums are distributed as before
// and a fixed seed still repeats them; only the number of draws taken from the generator differs.
constexpr std::int32_t kDiceRolledOneByOne = 250'000;
std::int32_t RollDice(std::int32_t count);

// Where the faces come from instead of the generator while one is installed: tests script their dice
// through it (see tests/ScriptedDice.h). Returns the source that was installed before.
class DieSource {
public:
    virtual ~DieSource() = default;
    virtual std::int32_t nextFace() = 0;
};
DieSource* installDieSource(DieSource* source);
