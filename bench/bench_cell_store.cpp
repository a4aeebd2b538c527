// The grid's cell store (its blocks found through an open-addressing table of its own, its short texts kept in
// the cells themselves) side by side with the same store finding its blocks through a QHash, and with the same
// store holding a QString in every cell, on what the Battle page asks of the store over 1,000,000 columns:
//
//   fill    rows 1 to 4 of every column written, each cell a text of its own, as if typed;
//   roll    what rollParty does with the store: rows 1 to 4 of every column read as numbers, the dice rolled,
//           row 5 written (totals of the same value converted once);
//   repaint the cells a repaint of the Battle page's grid reads (8 columns by 6 rows);
//   memory  heap bytes per column once the columns are filled and rolled (mallinfo2: chunks in use).
//
// A change of the column count does not touch the store, so both stores cost the same there (bench_grid).
// After the timings it prints whether ours wins against either by a margin that counts.
#include "bench/QHashCellStore.h"
#include "bench/QStringCellStore.h"
#include "rules/Dice.h"
#include "ui/controls/GridCellStore.h"
#include "ui/pages/EntryText.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 1'000'000;

double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// Texts made once, so that the timings are the store's and not QString::number's.
struct Texts {
    std::vector<QString> small;
    Texts() {
        for (int i = 0; i < 64; ++i) {
            small.push_back(QString::number(i));
        }
    }
};

const Texts& texts() {
    static const Texts shared;
    return shared;
}

template <typename Store> void fill(Store& store) {
    const std::vector<QString>& small = texts().small;
    for (int col = 1; col < kColumns; ++col) {
        // Copies detach nothing: a typed cell holds a text of its own, which a copy stands in for here.
        store.setText(col, 1, QString(small[col % 13]).append(QLatin1Char(' ')).trimmed());
        store.setText(col, 2, QString(small[1 + col % 3]).append(QLatin1Char(' ')).trimmed());
        store.setText(col, 3, QString(small[col % 7]).append(QLatin1Char(' ')).trimmed());
        store.setText(col, 4, QString(small[1 + col % 2]).append(QLatin1Char(' ')).trimmed());
    }
}

// The text of each total, converted once for every column with that total, as the Battle page keeps them.
class TotalTexts {
public:
    const QString& of(std::int32_t value) {
        Slot& slot = m_slots[static_cast<std::uint32_t>(value) % m_slots.size()];
        if (slot.text.isNull() || slot.value != value) {
            slot = {value, toText(value)};
        }
        return slot.text;
    }

private:
    struct Slot {
        std::int32_t value = 0;
        QString text;
    };
    std::array<Slot, 1024> m_slots;
};

template <typename Store> std::int32_t roll(Store& store) {
    const auto totals = std::make_unique<TotalTexts>();
    std::uint32_t grandTotal = 0;
    for (int col = 1; col < kColumns; ++col) {
        const std::uint32_t personalAdds = std::uint32_t(ReadIntegerEntry(store.view(col, 1)));
        const std::int32_t weaponDice = ReadIntegerEntry(store.view(col, 2));
        const std::uint32_t weaponAdds = std::uint32_t(ReadIntegerEntry(store.view(col, 3)));
        const std::uint32_t multiplier = std::uint32_t(ReadIntegerEntry(store.view(col, 4)));
        const auto total = std::int32_t(personalAdds + multiplier * (weaponAdds + std::uint32_t(RollDice(weaponDice))));
        store.setText(col, 5, totals->of(total));
        grandTotal += std::uint32_t(total);
    }
    return std::int32_t(grandTotal);
}

template <typename Store> qsizetype repaint(const Store& store) {
    qsizetype read = 0;
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 8; ++col) {
            read += store.text(col, row).size();
        }
    }
    return read;
}

template <typename Store> void BM_Fill(benchmark::State& state) {
    for (auto _ : state) {
        auto store = std::make_unique<Store>();
        fill(*store);
        benchmark::DoNotOptimize(store->cellCount());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

template <typename Store> void BM_Roll(benchmark::State& state) {
    Store store;
    fill(store);
    const double before = heapInUse();
    roll(store);
    state.counters["heap_B/col"] = (heapInUse() - before) / (kColumns - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(roll(store));
    }
}

template <typename Store> void BM_Repaint(benchmark::State& state) {
    Store store;
    fill(store);
    for (auto _ : state) {
        benchmark::DoNotOptimize(repaint(store));
    }
}

template <typename Store> void BM_Memory(benchmark::State& state) {
    for (auto _ : state) {
        const double before = heapInUse();
        auto store = std::make_unique<Store>();
        fill(*store);
        roll(*store);
        state.counters["heap_B/col"] = (heapInUse() - before) / (kColumns - 1);
        state.counters["store_B/col"] = double(store->bytes()) / (kColumns - 1);
    }
}

BENCHMARK(BM_Fill<GridCellStore>)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Fill<QHashCellStore>)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Fill<QStringCellStore>)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Roll<GridCellStore>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Roll<QHashCellStore>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Roll<QStringCellStore>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint<GridCellStore>);
BENCHMARK(BM_Repaint<QHashCellStore>);
BENCHMARK(BM_Repaint<QStringCellStore>);
BENCHMARK(BM_Memory<GridCellStore>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Memory<QHashCellStore>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Memory<QStringCellStore>)->Unit(benchmark::kMillisecond)->Iterations(1);

// The time of one roll's store work, in milliseconds, on a store filled beforehand.
template <typename Store> double rollMs(Store& store) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(roll(store));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename Store> double heapPerColumn() {
    const double before = heapInUse();
    auto store = std::make_unique<Store>();
    fill(*store);
    roll(*store);
    return (heapInUse() - before) / (kColumns - 1);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The first store filled pays for the heap's growth; neither benchmark should.
    {
        GridCellStore warm;
        fill(warm);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // A player waits for the whole roll, which bench_grid's BM_Roll must keep under 60 ms: a store that costs a
    // tenth of that budget more is a margin that counts. Memory
    // counts against the budget of 300 bytes per column for the whole grid.
    constexpr double kNoticeableMs = 6;
    constexpr double kNoticeableBytes = 30;
    RandSeed(1);
    GridCellStore own;
    QHashCellStore qhash;
    QStringCellStore qstring;
    fill(own);
    fill(qhash);
    fill(qstring);
    // Taken in turns, so that a change in the machine's load falls on all alike.
    std::vector<double> ownTimes, qhashTimes, qstringTimes;
    for (int i = 0; i < 9; ++i) {
        ownTimes.push_back(rollMs(own));
        qhashTimes.push_back(rollMs(qhash));
        qstringTimes.push_back(rollMs(qstring));
    }
    const double ownMs = median(ownTimes);
    const double qhashMs = median(qhashTimes);
    const double qstringMs = median(qstringTimes);
    const double ownBytes = heapPerColumn<GridCellStore>();
    const double qhashBytes = heapPerColumn<QHashCellStore>();
    const double qstringBytes = heapPerColumn<QStringCellStore>();
    std::printf("\na roll over %d columns without the view (medians of 9, in turns): ours %.1f ms, on QHash %.1f ms, "
                "with QString cells %.1f ms\n",
                kColumns, ownMs, qhashMs, qstringMs);
    std::printf("heap per column: ours %.1f B, on QHash %.1f B, with QString cells %.1f B\n", ownBytes, qhashBytes,
                qstringBytes);
    const auto wins = [&](double otherMs, double otherBytes) {
        return otherMs - ownMs >= kNoticeableMs || otherBytes - ownBytes >= kNoticeableBytes;
    };
    std::printf("verdict on the table: %s\n",
                wins(qhashMs, qhashBytes) ? "ours wins by a margin that counts (a tenth of the roll's 60 ms, or 30 B a "
                                            "column): keep the open-addressing table"
                                          : "no margin that counts (a tenth of the roll's 60 ms, or 30 B a column): "
                                            "use QHash");
    std::printf("verdict on the cells: %s\n",
                wins(qstringMs, qstringBytes)
                    ? "ours win by a margin that counts (a tenth of the roll's 60 ms, or 30 "
                      "B a column): keep short texts in the cells"
                    : "no margin that counts (a tenth of the roll's 60 ms, or 30 B a column): "
                      "use a QString in every cell");
    return 0;
}
