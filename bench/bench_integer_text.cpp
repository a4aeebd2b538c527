// Reading the text of an entry field or grid cell, as a battle roll reads four cells of every column: the short
// cut for plain digits, other short texts, and the conversion with its optional result, per call.
#include "platform/IntegerText.h"

#include <benchmark/benchmark.h>
#include <string_view>

namespace {

void BM_ReadIntegerEntryUtf16(benchmark::State& state, std::u16string_view text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(ReadIntegerEntry(text));
    }
}
BENCHMARK_CAPTURE(BM_ReadIntegerEntryUtf16, plain_digits, u"12");
BENCHMARK_CAPTURE(BM_ReadIntegerEntryUtf16, sign_and_blank, u" -12");

void BM_ReadIntegerEntry(benchmark::State& state, std::string_view text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(ReadIntegerEntry(text));
    }
}
BENCHMARK_CAPTURE(BM_ReadIntegerEntry, plain_digits, "12");
BENCHMARK_CAPTURE(BM_ReadIntegerEntry, sign_and_blank, " -12");

void BM_TryStrToInt(benchmark::State& state, std::string_view text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(tryStrToInt(text));
    }
}
BENCHMARK_CAPTURE(BM_TryStrToInt, plain_digits, "12");

} // namespace

BENCHMARK_MAIN();
