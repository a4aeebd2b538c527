// Start-up of the main window, side by side with a bare Qt window of as many widgets: time, memory and
// instructions.
//
//   bench_startup [runs] [callgrind-runs]
//
// Each run is a fresh process (this program again, with --child and the window's name) that starts as the
// program does and ends as soon as its window has painted its first frame. Both windows run `runs` times each
// (15 if not given), alternating, timed from just before the process is started to that first frame, with the
// child's peak resident set size at that moment; medians are printed. Then, when valgrind is installed, both
// run `callgrind-runs` times (3 if not given; 0 skips it) under callgrind, which counts the instructions
// executed from the process's start to its first frame: a figure that, unlike the time, the machine's load
// does not move. So do three more windows, for comparison: the bare window as earlier measurements had it
// (its tables without scroll bars), a bare window whose tables show the Battle grids' cells and captions, and
// the main window with its fixed columns drawn by second views. The memory is the child's peak resident set size (on
// Windows, its peak working set). Uses whatever QT_QPA_PLATFORM the environment sets. Windows' build runs under Wine
// through scripts/bench-windows, without callgrind.
#include "bench/FrozenViewGrid.h"
#include "ui/Unit1.h"
#include "ui/controls/StringGrid.h"
#include "ui/window/WindowIcon.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include "bench/StartupWin32.h"
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

long peakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
#endif

// What the bare window's two tables are.
enum class BareTables {
    // Empty views with both scroll bars, as the main window's grids show them: the reference.
    Empty,
    // Empty views with Qt's scroll bars as needed (none): the reference of earlier measurements.
    EmptyWithoutScrollBars,
    // Qt's table of texts showing what the Battle grids show: their counts, sizes and captions (hidden headers, no
    // colours, no current cell).
    WithCells,
};

const char* const kCaptions[] = {
    "Personal adds : ", "Weapon dice : ", "Weapon adds : ", "Weapon mult.  : ", "Combat total : "};

// A plain window with the same number and kinds of widgets as the main window, and no program behind it.
std::unique_ptr<QWidget> makeBareWindow(BareTables tables) {
    auto window = std::make_unique<QWidget>();
    window->resize(696, 480);
    auto* tabs = new QTabWidget(window.get());
    tabs->setGeometry(0, 8, 649, 433);
    const int labels[5] = {12, 10, 1, 0, 0};
    const int edits[5] = {8, 10, 0, 0, 3};
    const int buttons[5] = {2, 3, 1, 0, 2};
    for (int page = 0; page < 5; ++page) {
        auto* sheet = new QWidget;
        for (int i = 0; i < labels[page]; ++i) {
            (new QLabel(QStringLiteral("Label %1").arg(i), sheet))->setGeometry(24, 8 + 24 * i, 90, 13);
        }
        for (int i = 0; i < edits[page]; ++i) {
            auto* edit = new QLineEdit(sheet);
            edit->setGeometry(120, 8 + 24 * i, 49, 21);
            if (page == 0) {
                edit->setInputMask(QStringLiteral("99;_"));
            }
        }
        for (int i = 0; i < buttons[page]; ++i) {
            (new QPushButton(QStringLiteral("Button"), sheet))->setGeometry(536, 24 + 32 * i, 75, 25);
        }
        if (page == 2) {
            (new QPlainTextEdit(QStringLiteral("Memo1"), sheet))->setGeometry(16, 64, 385, 313);
        }
        if (page == 4) {
            for (const int top : {24, 216}) {
                QTableView* table = nullptr;
                if (tables == BareTables::WithCells) {
                    auto* cells = new QTableWidget(6, 8, sheet);
                    cells->horizontalHeader()->hide();
                    cells->verticalHeader()->hide();
                    cells->horizontalHeader()->setDefaultSectionSize(StringGrid::kDefaultColWidth);
                    cells->verticalHeader()->setDefaultSectionSize(StringGrid::kDefaultRowHeight);
                    cells->setColumnWidth(0, 100);
                    cells->setWordWrap(false);
                    cells->setTextElideMode(Qt::ElideNone);
                    for (int row = 1; row <= 5; ++row) {
                        cells->setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(kCaptions[row - 1])));
                    }
                    table = cells;
                } else {
                    table = new QTableView(sheet);
                }
                table->setGeometry(8, top, 521, 185);
                if (tables != BareTables::EmptyWithoutScrollBars) {
                    // Both grids show both scroll bars, as the main window's do.
                    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                }
            }
        }
        tabs->addTab(sheet, QStringLiteral("Page %1").arg(page + 1));
    }
    tabs->setCurrentIndex(4);
    return window;
}

// Prints "<monotonic ms> <peak RSS KiB>" once the window has painted, then ends the process on the spot: what
// comes after the first frame (taking the window down) is no part of the start.
class FirstFrameReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            QTimer::singleShot(0, [] {
                std::printf("%.3f %ld\n", monotonicMs(), peakKib());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_reported = false;
};

// The main window with each grid's fixed column drawn by a second view over its model, as Qt's frozen-column
// example does (bench_grid's FrozenViewGrid), in place of the grid's own pane: what that way would cost the
// start.
std::unique_ptr<QWidget> makeWindowWithFrozenViews() {
    auto window = std::make_unique<TForm1>();
    for (StringGrid* grid : window->findChildren<StringGrid*>()) {
        QTableView* frozen = makeFrozenView(*grid);
        if (QWidget* pane = grid->findChild<QWidget*>(QStringLiteral("fixedColumnPane"), Qt::FindDirectChildrenOnly)) {
            pane->hide();
            frozen->setGeometry(pane->geometry());
        }
    }
    return window;
}

int runChild(int argc, char* argv[], const char* which) {
    QApplication application(argc, argv);
    const std::string child = which;
    std::unique_ptr<QWidget> window;
    if (child == "bare") {
        window = makeBareWindow(BareTables::Empty);
    } else if (child == "bare-without-scroll-bars") {
        window = makeBareWindow(BareTables::EmptyWithoutScrollBars);
    } else if (child == "bare-with-cells") {
        window = makeBareWindow(BareTables::WithCells);
    } else {
        // As the program's main() starts.
        setWindowIcon();
        window = child == "frozen-view" ? makeWindowWithFrozenViews() : std::make_unique<TForm1>();
    }
    FirstFrameReporter reporter;
    window->installEventFilter(&reporter);
    window->show();
    return QApplication::exec();
}

struct Sample {
    double ms;
    long kib;
};

#ifdef _WIN32
Sample runOnce(const char*, const char* which) {
    const double start = monotonicMs();
    int status = 0;
    const std::string line = runChildProcess(which, status);
    double paintedAt = 0;
    long kib = 0;
    if (std::sscanf(line.c_str(), "%lf %ld", &paintedAt, &kib) != 2 || status != 0) {
        std::fprintf(stderr, "the %s window did not report its first frame\n", which);
        std::exit(1);
    }
    return {paintedAt - start, kib};
}
#else
Sample runOnce(const char* self, const char* which) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const double start = monotonicMs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        execl(self, self, "--child", which, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    char line[128] = {};
    const ssize_t got = read(pipeEnds[0], line, sizeof line - 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double paintedAt = 0;
    long kib = 0;
    if (got <= 0 || std::sscanf(line, "%lf %ld", &paintedAt, &kib) != 2 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the %s window did not report its first frame\n", which);
        std::exit(1);
    }
    return {paintedAt - start, kib};
}
#endif

#ifndef _WIN32
// The instructions a child executes from its start to its first frame, counted by callgrind; nothing when
// valgrind cannot run it.
std::optional<double> instructionsOnce(const char* self, const char* which) {
    char outFile[] = "/tmp/bench_startup-callgrind-XXXXXX";
    const int fd = mkstemp(outFile);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    close(fd);
    const std::string outOption = std::string("--callgrind-out-file=") + outFile;
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execlp("valgrind", "valgrind", "--tool=callgrind", outOption.c_str(), self, "--child", which,
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::optional<double> total;
    std::ifstream out(outFile);
    for (std::string line; std::getline(out, line);) {
        // The profile's last line: "totals: <instructions>" (older versions write "summary:").
        for (const char* key : {"totals: ", "summary: "}) {
            if (line.rfind(key, 0) == 0) {
                total = std::stod(line.substr(std::strlen(key)));
            }
        }
    }
    std::remove(outFile);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return total;
}
#endif

template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        return runChild(argc, argv, argv[2]);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int callgrindRuns = argc > 2 ? std::max(0, std::atoi(argv[2])) : 3;
    std::vector<double> realMs, bareMs;
    std::vector<long> realKib, bareKib;
    runOnce(argv[0], "bare"); // warm the file cache
    for (int i = 0; i < runs; ++i) {
        const Sample bare = runOnce(argv[0], "bare");
        const Sample real = runOnce(argv[0], "murkhollow");
        bareMs.push_back(bare.ms);
        bareKib.push_back(bare.kib);
        realMs.push_back(real.ms);
        realKib.push_back(real.kib);
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("platform %s, %d runs each, medians\n", platform ? platform : "(default)", runs);
    std::printf("bare window  : %7.1f ms to first frame, %6ld KiB peak RSS\n", median(bareMs), median(bareKib));
    std::printf("main window  : %7.1f ms to first frame, %6ld KiB peak RSS\n", median(realMs), median(realKib));
    std::printf("ratio        : %7.2f x time, %6.2f x memory\n", median(realMs) / median(bareMs),
                static_cast<double>(median(realKib)) / static_cast<double>(median(bareKib)));
    std::fflush(stdout);
#ifdef _WIN32
    (void)callgrindRuns;
    return 0;
#else
    if (callgrindRuns == 0) {
        return 0;
    }
    // The bare window first: it is what the others are measured against.
    const char* const children[] = {"bare", "murkhollow", "frozen-view", "bare-without-scroll-bars", "bare-with-cells"};
    constexpr std::size_t kChildren = std::size(children);
    std::vector<double> instructions[kChildren];
    for (int i = 0; i < callgrindRuns; ++i) {
        for (std::size_t child = 0; child < kChildren; ++child) {
            const std::optional<double> counted = instructionsOnce(argv[0], children[child]);
            if (!counted) {
                std::printf("instructions : not counted (valgrind's callgrind did not run; scripts/setup tests "
                            "installs it)\n");
                return 0;
            }
            instructions[child].push_back(*counted);
        }
    }
    const double bare = median(instructions[0]);
    const double real = median(instructions[1]);
    const double frozen = median(instructions[2]);
    std::printf("callgrind, %d runs each, medians, instructions from the process's start to the first frame\n",
                callgrindRuns);
    std::printf("bare window  : %7.1f M instructions\n", bare / 1e6);
    std::printf("main window  : %7.1f M instructions\n", real / 1e6);
    std::printf("ratio        : %7.3f x instructions\n", real / bare);
    // The same main window against the bare window of earlier measurements, and against one whose tables show
    // what the Battle grids show, as Qt's own table of texts shows it.
    for (const auto& [child, what] : {std::pair{3, "without scroll bars"}, std::pair{4, "with the grids' cells"}}) {
        const double other = median(instructions[child]);
        std::printf("bare window %s: %.1f M; main window against it: %.3f x\n", what, other / 1e6, real / other);
    }
    std::printf("main window with the fixed columns as second views (Qt's frozen-column example): %.1f M, "
                "%.3f x\n",
                frozen / 1e6, frozen / bare);
    // The goal of the start is set against its peer, Qt's own table of texts showing the same cells and
    // captions: at most as many instructions. The bare window with empty views is the floor, what no window
    // with these widgets can go below; its ratio is shown beside the verdict, not held to a limit.
    const double peer = median(instructions[4]);
    std::printf("verdict on the start: %.3f x the instructions of its peer, Qt's own table of texts with the same "
                "cells and captions (goal: at most 1.00): %s; %.3f x the floor, the bare window with empty views\n",
                real / peer, real / peer <= 1.0 ? "met" : "NOT MET", real / bare);
    // A way of drawing the fixed column that adds 2 % or more to the start's instructions on its own is a margin
    // that counts.
    const double extra = frozen / real - 1;
    std::printf("verdict on the fixed column: second views add %.1f %% to the start's instructions: %s\n", 100 * extra,
                extra >= 0.02 ? "keep the grid's own pane" : "no margin that counts here, see bench_grid");
    return 0;
#endif
}
