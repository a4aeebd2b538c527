// Column count changes and battle rolls on a StringGrid as large as it accepts.
//
// Each benchmark runs on a grid shown at the Battle page's size and set up as the Battle page sets it up.
// Timed work includes, after each change, a round of the event loop and a full repaint, so the grid's
// deferred notification, the view's relayout and the painting are paid for too; BM_Repaint shows what the
// repaint alone costs. Memory is read from the C library's heap statistics (mallinfo2:
// bytes of chunks in use, mmapped blocks included).

#include "rules/Dice.h"
#include "ui/BattlePage.h"
#include "ui/StringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>
#include <cstdint>
#include <malloc.h>
#include <memory>

namespace {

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

// A grid as the Battle page has it: 8 columns, 6 rows and the page's caption column.
struct BattleGrid {
    StringGrid grid;
    PaintCounter viewportPaints;

    BattleGrid() {
        grid.resize(521, 185);
        grid.setColCount(8);
        grid.setRowCount(6);
        prepareBattleGrid(grid);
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
};

void BM_ColCountToNAndBack(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BattleGrid battle;
    for (auto _ : state) {
        battle.grid.setColCount(count);
        battle.showChanges();
        battle.grid.setColCount(8);
        battle.showChanges();
    }
    battle.checkRepainted(state);
    if (battle.grid.ColCount() != 8 || battle.grid.ColWidths(0) != 100) {
        state.SkipWithError("the grid did not come back to 8 columns with its caption column");
    }
}

// The Battle page's roll, as its "Roll" button runs it, over N columns with all four rows filled.
// Heap bytes per column are measured around the first roll only: from the 8-column grid to N columns
// filled and rolled, shared out over the N - 1 columns added. store_B/col is the cell store's own share.
void BM_Roll(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RandSeed(1);
    BattleGrid battle;
    const double heapBefore = heapInUse();
    battle.grid.setColCount(count);
    battle.fill();
    benchmark::DoNotOptimize(rollParty(battle.grid));
    battle.showChanges();
    const double columns = count - 1;
    state.counters["heap_B/col"] = (heapInUse() - heapBefore) / columns;
    state.counters["store_B/col"] = double(battle.grid.cellStore().bytes()) / columns;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rollParty(battle.grid));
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

// Reading rows 1 to 4 of every column as a roll reads them, per cell, beside what copying the cell's QString
// costs: the cell store's lookups should add little to that.
void BM_ReadCells(benchmark::State& state) {
    BattleGrid battle;
    battle.grid.setColCount(static_cast<int>(state.range(0)));
    battle.fill();
    const int cols = battle.grid.ColCount();
    std::int64_t cells = 0;
    for (auto _ : state) {
        for (int col = 1; col < cols; ++col) {
            for (int row = 1; row <= 4; ++row) {
                benchmark::DoNotOptimize(battle.grid.cellView(col, row).size());
            }
        }
        cells += 4 * std::int64_t(cols - 1);
    }
    state.counters["ns_per_cell"] =
        benchmark::Counter(double(cells), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_QString_copy"] = [] {
        const QString text = QStringLiteral("12");
        constexpr int kCopies = 10'000'000;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kCopies; ++i) {
            QString copy = text;
            benchmark::DoNotOptimize(copy);
        }
        return double(timer.nsecsElapsed()) / kCopies;
    }();
}

// The Battle page's roll of five combatants, each with the largest number of weapon dice a cell holds. The goal
// is under 10 ms: the window must not freeze however many dice are typed.
void BM_RollLargestWeaponDice(benchmark::State& state) {
    RandSeed(1);
    BattleGrid battle;
    battle.grid.setColCount(6);
    for (int col = 1; col < 6; ++col) {
        battle.grid.setCells(col, 2, QStringLiteral("2147483647"));
        battle.grid.setCells(col, 4, QStringLiteral("1"));
    }
    battle.showChanges();
    for (auto _ : state) {
        benchmark::DoNotOptimize(rollParty(battle.grid));
        battle.showChanges();
    }
    battle.checkRepainted(state);
    state.SetLabel("goal: under 10 ms");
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
BENCHMARK(BM_ReadCells)->Arg(StringGrid::kMaxColCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollLargestWeaponDice)->Unit(benchmark::kMillisecond);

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
