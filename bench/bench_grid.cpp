// Column count changes and battle rolls on a StringGrid as large as it accepts, with its fixed column drawn by
// its own pane (StringGrid) and, side by side, by a second view over the same model as in Qt's frozen-column
// example (FrozenViewGrid). After the timings it prints which of the two a player would notice, if either.
//
// Each benchmark runs on a grid shown at the Battle page's size and set up as the Battle page sets it up.
// Timed work includes, after each change, a round of the event loop and a full repaint, so the grid's
// deferred notification, the view's relayout and the painting are paid for too; BM_Repaint shows what the
// repaint alone costs. Memory is read from the C library's heap statistics (mallinfo2:
// bytes of chunks in use, mmapped blocks included).

#include "bench/FrozenViewGrid.h"
#include "rules/Dice.h"
#include "ui/controls/StringGrid.h"
#include "ui/pages/BattlePage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
template <typename Grid> struct BattleGrid {
    Grid grid;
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

template <typename Grid> void BM_ColCountToNAndBack(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BattleGrid<Grid> battle;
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
template <typename Grid> void BM_Roll(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RandSeed(1);
    BattleGrid<Grid> battle;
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
template <typename Grid> void BM_Repaint(benchmark::State& state) {
    BattleGrid<Grid> battle;
    battle.grid.setColCount(static_cast<int>(state.range(0)));
    battle.fill();
    for (auto _ : state) {
        battle.grid.viewport()->update();
        battle.showChanges();
    }
    battle.checkRepainted(state);
}

// The first roll after the grid was filled, when every total is written to a cell that was blank.
template <typename Grid> void BM_FirstRoll(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RandSeed(1);
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<BattleGrid<Grid>>();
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
    BattleGrid<StringGrid> battle;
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
    BattleGrid<StringGrid> battle;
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

BENCHMARK(BM_Repaint<StringGrid>)->Apply(columnCounts);
BENCHMARK(BM_Repaint<FrozenViewGrid>)->Apply(columnCounts);
BENCHMARK(BM_ColCountToNAndBack<StringGrid>)->Apply(columnCounts);
BENCHMARK(BM_ColCountToNAndBack<FrozenViewGrid>)->Apply(columnCounts);
BENCHMARK(BM_FirstRoll<StringGrid>)->Apply(columnCounts)->Iterations(5);
BENCHMARK(BM_FirstRoll<FrozenViewGrid>)->Apply(columnCounts)->Iterations(5);
BENCHMARK(BM_Roll<StringGrid>)->Apply(columnCounts);
BENCHMARK(BM_Roll<FrozenViewGrid>)->Apply(columnCounts);
BENCHMARK(BM_ReadCells)->Arg(StringGrid::kMaxColCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollLargestWeaponDice)->Unit(benchmark::kMillisecond);

// Prints the results as usual and keeps the times and counters at the largest count, by benchmark and grid:
// with repetitions their median, otherwise the one run. (With repetitions the library reports each run, unless
// told to report aggregates only, and then the mean, median, standard deviation and coefficient of variation.)
// Google Benchmark 1.8 replaced a run's error_occurred by skipped, which also tells a skip from an error.
template <typename Run> bool failedOrSkipped(const Run& run) {
    if constexpr (requires { run.skipped; }) {
        return static_cast<int>(run.skipped) != 0;
    } else {
        return run.error_occurred;
    }
}

class KeepingReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double ms = -1;
        double heapPerColumn = -1;
        bool median = false;
    };
    std::map<std::string, Figures> kept;

    KeepingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "/" + a temporary string.
        std::string largest = "/";
        largest += std::to_string(StringGrid::kMaxColCount);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const std::size_t at = name.find(largest);
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (failedOrSkipped(run) || at == std::string::npos || (run.run_type == Run::RT_Aggregate && !median)) {
                continue;
            }
            Figures& figures = kept[name.substr(0, at)];
            if (figures.median && !median) {
                continue;
            }
            figures.median = median;
            figures.ms = run.GetAdjustedRealTime();
            const auto heap = run.counters.find("heap_B/col");
            if (heap != run.counters.end()) {
                figures.heapPerColumn = heap->second.value;
            }
        }
    }
};

// Whether the two ways of drawing the fixed column draw the same pixels, scrolled or not.
bool sameFixedColumn() {
    BattleGrid<StringGrid> own;
    BattleGrid<FrozenViewGrid> frozen;
    own.grid.setColCount(40);
    frozen.grid.setColCount(40);
    const QRect area(own.grid.viewport()->geometry().topLeft(), QSize(100, 6 * StringGrid::kDefaultRowHeight));
    bool same = true;
    for (const int offset : {0, 10 * StringGrid::kDefaultColWidth + 7}) {
        own.grid.horizontalScrollBar()->setValue(offset);
        frozen.grid.horizontalScrollBar()->setValue(offset);
        same = same && own.grid.grab(area).toImage() == frozen.grid.grab(area).toImage();
    }
    return same;
}

void printVerdict(const KeepingReporter& reporter) {
    // A player sees a frame every 16 ms: a difference below a frame in what they wait for goes unnoticed.
    // Memory matters against the budget of 300 bytes per column.
    constexpr double kNoticeableMs = 16;
    constexpr double kNoticeableBytes = 50;
    const bool medians =
        std::any_of(reporter.kept.begin(), reporter.kept.end(), [](const auto& entry) { return entry.second.median; });
    std::printf("\nat %d columns, own pane against a second view (Qt's frozen-column example)%s:\n",
                StringGrid::kMaxColCount, medians ? ", medians of the repetitions" : "");
    bool ownWins = false;
    bool compared = false;
    for (const char* benchmark : {"BM_Roll", "BM_FirstRoll", "BM_ColCountToNAndBack", "BM_Repaint"}) {
        const auto own = reporter.kept.find(std::string(benchmark) + "<StringGrid>");
        const auto frozen = reporter.kept.find(std::string(benchmark) + "<FrozenViewGrid>");
        if (own == reporter.kept.end() || frozen == reporter.kept.end()) {
            continue;
        }
        compared = true;
        std::printf("  %-22s %8.2f ms against %8.2f ms", benchmark, own->second.ms, frozen->second.ms);
        ownWins = ownWins || frozen->second.ms - own->second.ms >= kNoticeableMs;
        if (own->second.heapPerColumn >= 0 && frozen->second.heapPerColumn >= 0) {
            std::printf(", heap %6.1f B/col against %6.1f B/col", own->second.heapPerColumn,
                        frozen->second.heapPerColumn);
            ownWins = ownWins || frozen->second.heapPerColumn - own->second.heapPerColumn >= kNoticeableBytes;
        }
        std::printf("\n");
    }
    if (!compared) {
        return;
    }
    std::printf("  the second view draws column 0 as the pane does: %s\n", sameFixedColumn() ? "yes" : "NO");
    std::printf("verdict on these figures: %s (bench_startup weighs what each costs the start)\n",
                ownWins ? "the own pane wins by a margin a player notices (a frame, 16 ms, or 50 B a column)"
                        : "no margin a player notices (a frame, 16 ms, or 50 B a column)");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printVerdict(reporter);
    benchmark::Shutdown();
    return 0;
}
