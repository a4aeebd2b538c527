// Column count changes and battle rolls on a StringGrid as large as it accepts.
//
// Each benchmark runs on a grid shown at the Battle page's size, with the captions the Battle page writes.
// Timed work includes, after each change, a round of the event loop and a full repaint, so the grid's
// deferred notification, the view's relayout and the painting are paid for too; BM_Repaint shows what the
// repaint alone costs. Memory is read from the C library's heap statistics (mallinfo2:
// bytes of chunks in use, mmapped blocks included).

#include "BattleRoll.h"
#include "Dice.h"
#include "StringGrid.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>
#include <cstdint>
#include <iterator>
#include <malloc.h>
#include <memory>

namespace {

const char* const kCaptions[] = {
    "Personal adds : ", "Weapon dice : ", "Weapon adds : ", "Weapon mult.  : ", "Combat total : "};

std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrappingMultiply(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
public:
    std::int64_t count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A grid as the Battle page has it: 8 columns, 6 rows, captions in column 0 at 100 pixels.
struct BattleGrid {
    StringGrid grid;
    PaintCounter viewportPaints;

    BattleGrid() {
        grid.resize(521, 185);
        grid.setColCount(8);
        grid.setRowCount(6);
        grid.setColWidths(0, 100);
        int row = 1;
        for (const char* caption : kCaptions) {
            grid.setCells(0, row++, QString::fromLatin1(caption));
        }
        grid.viewport()->installEventFilter(&viewportPaints);
        grid.show();
        if (!QTest::qWaitForWindowExposed(&grid)) {
            qFatal("the grid's window was not exposed");
        }
        showChanges();
    }

    // A benchmark whose repaints did not happen would time less than it claims.
    void checkRepainted(benchmark::State& state) const {
        if (viewportPaints.count < std::int64_t(state.iterations())) {
            state.SkipWithError("the grid was not repainted after every change");
        }
    }

    // What the user waits for after a change: the work left for the event loop (the grid's notification,
    // the view's relayout), then one full repaint.
    void showChanges() {
        QCoreApplication::sendPostedEvents();
        grid.repaint();
    }

    // Rows 1 to 4 of every column but the first, each cell a text of its own as if typed.
    void fill() {
        for (int col = 1; col < grid.ColCount(); ++col) {
            grid.setCells(col, 1, QString::number(col % 13));
            grid.setCells(col, 2, QString::number(1 + col % 3));
            grid.setCells(col, 3, QString::number(col % 7));
            grid.setCells(col, 4, QString::number(1 + col % 2));
        }
        showChanges();
    }

    // The Battle page's roll: for every column but the first, rows 1 to 4 read with Cells, the dice rolled,
    // the total written to row 5 with setCells. ToNumber and ToText turn text into numbers and back.
    template <std::int32_t (*ToNumber)(const QString&), QString (*ToText)(std::int32_t)> std::int32_t roll() {
        std::int32_t grandTotal = 0;
        for (int col = 1; col < grid.ColCount(); ++col) {
            const std::int32_t personalAdds = ToNumber(grid.Cells(col, 1));
            const std::int32_t weaponDice = ToNumber(grid.Cells(col, 2));
            const std::int32_t weaponAdds = ToNumber(grid.Cells(col, 3));
            const std::int32_t multiplier = ToNumber(grid.Cells(col, 4));
            const std::int32_t total =
                wrappingAdd(personalAdds, wrappingMultiply(multiplier, wrappingAdd(weaponAdds, RollDice(weaponDice))));
            grid.setCells(col, 5, ToText(total));
            grandTotal = wrappingAdd(grandTotal, total);
        }
        return grandTotal;
    }
};

// Plain decimal conversions, so that the grid's own reads and writes are what the roll measures: an optional
// minus and digits (anything else reads as 0), and decimal text with a minus for negatives.
std::int32_t plainNumber(const QString& text) {
    const bool negative = !text.isEmpty() && text.front() == u'-';
    std::uint32_t value = 0;
    for (const QChar c : QStringView(text).sliced(negative ? 1 : 0)) {
        if (c < u'0' || c > u'9') {
            return 0;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

QString plainText(std::int32_t value) {
    char16_t digits[12];
    char16_t* first = std::end(digits);
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
        *--first = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        *--first = u'-';
    }
    return QString(reinterpret_cast<const QChar*>(first), std::end(digits) - first);
}

// QString's own conversions.
std::int32_t qtNumber(const QString& text) {
    return text.toInt();
}
QString qtText(std::int32_t value) {
    return QString::number(value);
}

template <std::int32_t (*ToNumber)(const QString&), QString (*ToText)(std::int32_t)>
std::int32_t rollWith(BattleGrid& battle) {
    return battle.roll<ToNumber, ToText>();
}

// The Battle page's own roll, with the program's conversions and their error handling.
std::int32_t rollAsTheBattlePage(BattleGrid& battle) {
    return rollParty(battle.grid);
}

void BM_ColCountToNAndBack(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BattleGrid battle;
    for (auto _ : state) {
        benchmark::DoNotOptimize(battle.grid.setColCount(count));
        battle.showChanges();
        benchmark::DoNotOptimize(battle.grid.setColCount(8));
        battle.showChanges();
    }
    battle.checkRepainted(state);
    if (battle.grid.ColCount() != 8 || battle.grid.ColWidths(0) != 100) {
        state.SkipWithError("the grid did not come back to 8 columns with its caption column");
    }
}

// Heap bytes per column are measured around the first roll only: from the 8-column grid to N columns
// filled and rolled, shared out over the N - 1 columns added. store_B/col is the cell store's own share.
template <std::int32_t (*Roll)(BattleGrid&)> void rollBenchmark(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RandSeed(1);
    BattleGrid battle;
    const double heapBefore = heapInUse();
    battle.grid.setColCount(count);
    battle.fill();
    benchmark::DoNotOptimize(Roll(battle));
    battle.showChanges();
    const double columns = count - 1;
    state.counters["heap_B/col"] = (heapInUse() - heapBefore) / columns;
    state.counters["store_B/col"] = double(battle.grid.cellStorageBytes()) / columns;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Roll(battle));
        battle.showChanges();
    }
    battle.checkRepainted(state);
    if (battle.grid.Cells(count - 1, 5).isEmpty()) {
        state.SkipWithError("the last column got no total");
    }
}

// One full repaint of a filled grid, the share of every other benchmark that does not depend on the count.
void BM_Repaint(benchmark::State& state) {
    BattleGrid battle;
    battle.grid.setColCount(static_cast<int>(state.range(0)));
    battle.fill();
    for (auto _ : state) {
        battle.grid.viewport()->update();
        battle.showChanges();
    }
    battle.checkRepainted(state);
}

// The first roll after the grid was filled, when every total is written to a cell that was blank.
void BM_FirstRoll(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RandSeed(1);
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<BattleGrid>();
        battle->grid.setColCount(count);
        battle->fill();
        state.ResumeTiming();
        benchmark::DoNotOptimize(rollParty(battle->grid));
        battle->showChanges();
        state.PauseTiming();
        battle.reset();
        state.ResumeTiming();
    }
}

void BM_Roll(benchmark::State& state) {
    rollBenchmark<rollWith<plainNumber, plainText>>(state);
}
void BM_RollQStringConversions(benchmark::State& state) {
    rollBenchmark<rollWith<qtNumber, qtText>>(state);
}
void BM_RollBattlePage(benchmark::State& state) {
    rollBenchmark<rollAsTheBattlePage>(state);
}

void columnCounts(benchmark::internal::Benchmark* benchmark) {
    for (const int count : {1'000, 10'000, 100'000, StringGrid::kMaxColCount}) {
        benchmark->Arg(count);
    }
    benchmark->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Repaint)->Apply(columnCounts);
BENCHMARK(BM_ColCountToNAndBack)->Apply(columnCounts);
BENCHMARK(BM_FirstRoll)->Apply(columnCounts)->Iterations(5);
BENCHMARK(BM_Roll)->Apply(columnCounts);
BENCHMARK(BM_RollQStringConversions)->Apply(columnCounts);
BENCHMARK(BM_RollBattlePage)->Apply(columnCounts);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
