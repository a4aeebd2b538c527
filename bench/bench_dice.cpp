// Throughput of the dice: nanoseconds per die for single dice and for large pools.
#include "rules/Dice.h"

#include <benchmark/benchmark.h>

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
}
BENCHMARK(BM_RollDice)->Arg(3)->Arg(100)->Arg(10'000)->Arg(1'000'000)->Arg(100'000'000);

// The largest weapon-dice cell a battle grid accepts.
void BM_RollDiceLargestCell(benchmark::State& state) {
    RandSeed(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RollDice(2147483647));
    }
    state.SetItemsProcessed(state.iterations() * 2147483647LL);
}
BENCHMARK(BM_RollDiceLargestCell)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
