// Throughput of the dice: nanoseconds per die for single dice and for pools, on both sides of the count above
// which a pool's sum is drawn from its distribution instead of die by die.
#include "rules/Dice.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void BM_RollDie(benchmark::State& state) {
    RandSeed(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RollDie());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RollDie);

void BM_RollDice(benchmark::State& state) {
    RandSeed(1);
    const auto count = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RollDice(count));
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_die"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(count > kDiceRolledOneByOne ? "sum from its distribution" : "die by die");
}
BENCHMARK(BM_RollDice)
    ->Arg(3)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(kDiceRolledOneByOne)
    ->Arg(kDiceRolledOneByOne + 1)
    ->Arg(1'000'000)
    ->Arg(100'000'000);

// The largest weapon-dice cell a battle grid accepts.
void BM_RollDiceLargestCell(benchmark::State& state) {
    RandSeed(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RollDice(2147483647));
    }
    state.SetItemsProcessed(state.iterations() * 2147483647LL);
}
BENCHMARK(BM_RollDiceLargestCell)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::AddCustomContext("dice", "one die: std::uniform_int_distribution over the program's generator; up to " +
                                            std::to_string(kDiceRolledOneByOne) +
                                            " dice die by die, more as a sum of std::binomial_distribution counts");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
