#include "ui/accessibility/Accessibility.h"
#include "ui/controls/GridCellStore.h"
#include "ui/controls/StringGrid.h"
#include "ui/pages/BattlePage.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The window and the README promise battles of a million combatants.
static_assert(StringGrid::kMaxColCount >= 1'000'000);

// A grid laid out as the Battle page's: 8 columns, 6 rows, its caption column, and in row 1 of every other
// column a text naming it ("c1" ... "c7").
std::unique_ptr<StringGrid> battleGrid() {
    auto grid = std::make_unique<StringGrid>();
    grid->resize(521, 185);
    grid->setColCount(8);
    grid->setRowCount(6);
    prepareBattleGrid(*grid);
    for (int col = 1; col < 8; ++col) {
        grid->setCells(col, 1, QStringLiteral("c%1").arg(col));
    }
    return grid;
}

// Shows the grid as a window of its own and waits until it has the keyboard.
void showActive(StringGrid& grid) {
    grid.show();
    grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
}

QPoint cellCenter(const StringGrid& grid, int col, int row) {
    return grid.visualRect(grid.model()->index(row, col)).center();
}

// Clicks a cell where the user would: on the viewport, or on whatever lies over it there (the fixed column
// is painted by a pane laid over the viewport's left edge).
void clickCell(StringGrid& grid, int col, int row) {
    const QPoint inGrid = grid.viewport()->mapTo(&grid, cellCenter(grid, col, row));
    QWidget* target = grid.childAt(inGrid);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&grid, inGrid));
}

// Types as a user does: every key goes to whichever widget has the focus at that moment, so that the keys
// after the first reach the editor the first one opened.
void typeKeys(const QString& keys) {
    for (const QChar key : keys) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, QString(key));
    }
}

void pressEnter() {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key_Return);
}

// The colour of a cell's lower right corner, clear of its text and of the grid lines, as drawn on screen.
QColor cellColour(StringGrid& grid, int col, int row) {
    const QImage image = grid.grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(row, col));
    const QPoint corner = grid.viewport()->mapTo(&grid, cell.bottomRight() - QPoint(3, 3));
    return image.pixelColor(corner);
}

} // namespace

class TestStringGrid : public QObject {
    Q_OBJECT

private slots:
    // What screen readers see of a grid is installed as the window installs it.
    void initTestCase() { Accessibility::install(); }

    void colCountRules_data();
    void colCountRules();
    void rowCountRules_data();
    void rowCountRules();
    void countsAboveTheBoundAreRefused_data();
    void countsAboveTheBoundAreRefused();
    void unwrittenColumnsCostNoStorage();
    void clearedCellsLeaveTheOthersIntact_data();
    void clearedCellsLeaveTheOthersIntact();
    void overwrittenCellsCountOnceAndFreeTheirBlocks();
    void writeAfterABlockIsDroppedReadsBack();
    void aWalkAlongARowFindsEveryBlock();
    void textsOfEveryLengthReadBack_data();
    void textsOfEveryLengthReadBack();
    void aCellTakesAViewOfItself_data();
    void aCellTakesAViewOfItself();
    void writesAreAnnouncedTogether();
    void fixedCellsAreDrawnAsFixed();
    void fixedCellsIgnoreTyping_data();
    void fixedCellsIgnoreTyping();
    void typingIntoACellSetsIt_data();
    void typingIntoACellSetsIt();
    void unfixedColumnZeroTakesTyping();
    void cursorStaysOffFixedCells_data();
    void cursorStaysOffFixedCells();
    void fixedColumnStaysWhenScrolled();
    void screenReadersNameCellsByRowAndColumn();
};

void TestStringGrid::colCountRules_data() {
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("colCount");
    QTest::addColumn<int>("fixedCols");
    QTest::addColumn<QList<int>>("widths");
    // Set up with column 2 at 40 and column 5 at 30 pixels.
    QTest::newRow("0 is taken as 1 and unfixes") << QList<int>{0} << 1 << 0 << QList<int>{100};
    QTest::newRow("negative is taken as 1 and unfixes") << QList<int>{-7} << 1 << 0 << QList<int>{100};
    QTest::newRow("INT_MIN is taken as 1") << QList<int>{INT_MIN} << 1 << 0 << QList<int>{100};
    QTest::newRow("1 unfixes") << QList<int>{1} << 1 << 0 << QList<int>{100};
    QTest::newRow("unfixed for good when raised again")
        << QList<int>{1, 8} << 8 << 0 << QList<int>{100, 64, 64, 64, 64, 64, 64, 64};
    QTest::newRow("2 keeps column 0 fixed") << QList<int>{2} << 2 << 1 << QList<int>{100, 64};
    QTest::newRow("3 removes from the right") << QList<int>{3} << 3 << 1 << QList<int>{100, 64, 40};
    QTest::newRow("3 then 8: columns come back at 64")
        << QList<int>{3, 8} << 8 << 1 << QList<int>{100, 64, 40, 64, 64, 64, 64, 64};
    QTest::newRow("10: new columns at 64, old widths kept")
        << QList<int>{10} << 10 << 1 << QList<int>{100, 64, 40, 64, 64, 30, 64, 64, 64, 64};
    QTest::newRow("same count changes nothing")
        << QList<int>{8} << 8 << 1 << QList<int>{100, 64, 40, 64, 64, 30, 64, 64};
}

void TestStringGrid::colCountRules() {
    QFETCH(QList<int>, counts);
    QFETCH(int, colCount);
    QFETCH(int, fixedCols);
    QFETCH(QList<int>, widths);
    auto grid = battleGrid();
    grid->setColWidths(2, 40);
    grid->setColWidths(5, 30);
    QStringList captions;
    for (int row = 0; row < 6; ++row) {
        captions << grid->Cells(0, row);
    }
    QCOMPARE(captions.count(QString()), 1); // the header row's only
    for (const int count : counts) {
        grid->setColCount(count);
        QCOMPARE(grid->ColCount(), std::max(count, 1));
    }
    QCOMPARE(grid->ColCount(), colCount);
    QCOMPARE(grid->model()->columnCount(), colCount);
    QCOMPARE(grid->FixedCols(), fixedCols);
    QCOMPARE(grid->FixedRows(), 1);
    QList<int> shownWidths;
    for (int col = 0; col < grid->ColCount(); ++col) {
        shownWidths << grid->ColWidths(col);
    }
    QCOMPARE(shownWidths, widths);
    // Every text ever written is kept, and what lies inside the count is what the view shows.
    for (int row = 1; row <= 5; ++row) {
        QCOMPARE(grid->Cells(0, row), captions[row]);
        QCOMPARE(grid->model()->index(row, 0).data().toString(), captions[row]);
    }
    for (int col = 1; col < 8; ++col) {
        QCOMPARE(grid->Cells(col, 1), QStringLiteral("c%1").arg(col));
    }
    for (int col = 1; col < grid->ColCount(); ++col) {
        const QString shown = grid->model()->index(1, col).data().toString();
        QCOMPARE(shown, col < 8 ? QStringLiteral("c%1").arg(col) : QString());
    }
    const Qt::ItemFlags column0 = grid->model()->index(2, 0).flags();
    QCOMPARE(column0.testFlag(Qt::ItemIsEditable), fixedCols == 0);
    QCOMPARE(column0.testFlag(Qt::ItemIsSelectable), fixedCols == 0);
}

void TestStringGrid::rowCountRules_data() {
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("fixedRows");
    QTest::newRow("0 is taken as 1 and unfixes") << QList<int>{0} << 1 << 0;
    QTest::newRow("unfixed for good when raised again") << QList<int>{1, 6} << 6 << 0;
    QTest::newRow("2 keeps row 0 fixed") << QList<int>{2} << 2 << 1;
    QTest::newRow("3 then 6 brings rows back") << QList<int>{3, 6} << 6 << 1;
    QTest::newRow("above the bound is ignored") << QList<int>{StringGrid::kMaxRowCount + 1} << 6 << 1;
}

void TestStringGrid::rowCountRules() {
    QFETCH(QList<int>, counts);
    QFETCH(int, rowCount);
    QFETCH(int, fixedRows);
    auto grid = battleGrid();
    for (const int count : counts) {
        grid->setRowCount(count);
    }
    QCOMPARE(grid->RowCount(), rowCount);
    QCOMPARE(grid->model()->rowCount(), rowCount);
    QCOMPARE(grid->FixedRows(), fixedRows);
    QCOMPARE(grid->FixedCols(), 1);
    QCOMPARE(grid->Cells(3, 1), QStringLiteral("c3"));
    if (rowCount > 1) {
        QCOMPARE(grid->model()->index(1, 3).data().toString(), QStringLiteral("c3"));
    }
    QCOMPARE(grid->model()->index(0, 3).flags().testFlag(Qt::ItemIsEditable), fixedRows == 0);
}

void TestStringGrid::countsAboveTheBoundAreRefused_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the bound itself") << StringGrid::kMaxColCount << true;
    QTest::newRow("one above the bound") << StringGrid::kMaxColCount + 1 << false;
    QTest::newRow("INT_MAX") << INT_MAX << false;
}

void TestStringGrid::countsAboveTheBoundAreRefused() {
    QFETCH(int, count);
    QFETCH(bool, accepted);
    auto grid = battleGrid();
    grid->setColCount(count);
    QCOMPARE(grid->ColCount(), accepted ? count : 8);
    QCOMPARE(grid->model()->columnCount(), accepted ? count : 8);
    QCOMPARE(grid->ColWidths(0), 100);
    QCOMPARE(grid->FixedCols(), 1);
    if (accepted) {
        QCOMPARE(grid->ColWidths(count - 1), StringGrid::kDefaultColWidth);
    }
}

void TestStringGrid::unwrittenColumnsCostNoStorage() {
    auto grid = battleGrid();
    const std::ptrdiff_t cells = grid->cellStore().cellCount();
    const std::size_t bytes = grid->cellStore().bytes();
    QCOMPARE(cells, std::ptrdiff_t(5 + 7));

    grid->setColCount(StringGrid::kMaxColCount);
    QCOMPARE(grid->ColCount(), StringGrid::kMaxColCount);
    QCOMPARE(grid->cellStore().cellCount(), cells);
    QCOMPARE(grid->cellStore().bytes(), bytes);

    // One far cell costs one block of the store (and perhaps a larger table), not the columns before it.
    const int last = StringGrid::kMaxColCount - 1;
    grid->setCells(last, 4, QStringLiteral("far"));
    QCOMPARE(grid->cellStore().cellCount(), cells + 1);
    QVERIFY2(grid->cellStore().bytes() - bytes < 2048, qPrintable(QString::number(grid->cellStore().bytes() - bytes)));

    // Blank writes store nothing.
    for (int col = 100; col < 200; ++col) {
        grid->setCells(col, 2, QString());
    }
    QCOMPARE(grid->cellStore().cellCount(), cells + 1);

    grid->setColCount(8);
    QCOMPARE(grid->ColCount(), 8);
    QCOMPARE(grid->Cells(last, 4), QStringLiteral("far"));
    grid->setColCount(StringGrid::kMaxColCount);
    QCOMPARE(grid->ColCount(), StringGrid::kMaxColCount);
    QCOMPARE(grid->model()->index(4, last).data().toString(), QStringLiteral("far"));
}

void TestStringGrid::clearedCellsLeaveTheOthersIntact_data() {
    QTest::addColumn<int>("blockStep");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<bool>("reverse");
    // The store keeps 32 columns of a row per block and drops a block once all of its cells are cleared;
    // dropping blocks in different patterns and orders reorganises its table, which must neither lose nor
    // mix up the blocks that remain. Rows firstRow to lastRow of every blockStep-th block are cleared.
    QTest::newRow("all blocks, in writing order") << 1 << 0 << 5 << false;
    QTest::newRow("all blocks, in reverse order") << 1 << 0 << 5 << true;
    QTest::newRow("every second block, in writing order") << 2 << 0 << 5 << false;
    QTest::newRow("every third block, in reverse order") << 3 << 0 << 5 << true;
    QTest::newRow("every block, rows 1 to 3 only") << 1 << 1 << 3 << false;
    QTest::newRow("every fifth block, row 4 only, in reverse order") << 5 << 4 << 4 << true;
}

void TestStringGrid::clearedCellsLeaveTheOthersIntact() {
    QFETCH(int, blockStep);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(bool, reverse);
    constexpr int kCols = 5000;
    constexpr int kRows = 6;
    StringGrid grid;
    const auto text = [](int col, int row) { return QStringLiteral("%1/%2").arg(col).arg(row); };
    for (int col = 0; col < kCols; ++col) {
        for (int row = 0; row < kRows; ++row) {
            grid.setCells(col, row, text(col, row));
        }
    }
    QCOMPARE(grid.cellStore().cellCount(), std::ptrdiff_t(kCols * kRows));
    const std::size_t fullBytes = grid.cellStore().bytes();

    const auto cleared = [&](int col, int row) {
        return (col / 32) % blockStep == 0 && row >= firstRow && row <= lastRow;
    };
    for (int i = 0; i < kCols; ++i) {
        const int col = reverse ? kCols - 1 - i : i;
        for (int row = 0; row < kRows; ++row) {
            if (cleared(col, row)) {
                grid.setCells(col, row, QString());
            }
        }
    }
    std::ptrdiff_t kept = 0;
    for (int col = 0; col < kCols; ++col) {
        for (int row = 0; row < kRows; ++row) {
            const QString expected = cleared(col, row) ? QString() : text(col, row);
            if (grid.Cells(col, row) != expected) {
                QFAIL(qPrintable(QStringLiteral("cell %1/%2 reads '%3'").arg(col).arg(row).arg(grid.Cells(col, row))));
            }
            kept += expected.isEmpty() ? 0 : 1;
        }
    }
    QCOMPARE(grid.cellStore().cellCount(), kept);
    if (kept == 0) {
        QVERIFY(grid.cellStore().bytes() < fullBytes / 4);
    }
    // The store takes writes again after the clearing.
    grid.setCells(kCols / 2, 3, QStringLiteral("again"));
    QCOMPARE(grid.Cells(kCols / 2, 3), QStringLiteral("again"));
}

// Overwriting a cell that holds text counts it once, and clearing it then frees its block as if it had been
// written once: the store returns to what it cost before.
void TestStringGrid::overwrittenCellsCountOnceAndFreeTheirBlocks() {
    GridCellStore store;
    constexpr int kCols = 300; // several blocks of each row
    const auto writeAll = [&](const QString& text) {
        for (int col = 0; col < kCols; ++col) {
            for (int row = 1; row <= 4; ++row) {
                store.setText(col, row, text);
            }
        }
    };
    // Once written and cleared, so that whatever the store keeps for having held these blocks is in place.
    writeAll(QStringLiteral("1"));
    writeAll(QString());
    QCOMPARE(store.cellCount(), std::ptrdiff_t(0));
    const std::size_t emptyBytes = store.bytes();

    writeAll(QStringLiteral("1"));
    const std::size_t fullBytes = store.bytes();
    QVERIFY(fullBytes > emptyBytes);
    writeAll(QStringLiteral("2"));
    writeAll(QStringLiteral("2"));
    QCOMPARE(store.cellCount(), std::ptrdiff_t(kCols * 4));
    QCOMPARE(store.bytes(), fullBytes);
    QCOMPARE(store.text(kCols - 1, 4), QStringLiteral("2"));

    writeAll(QString());
    QCOMPARE(store.cellCount(), std::ptrdiff_t(0));
    QCOMPARE(store.bytes(), emptyBytes);
    QCOMPARE(store.text(kCols - 1, 4), QString());
}

// When its last cell is cleared a block is dropped; the next write into its columns must make a block the store
// finds again, whatever it read in between, rather than go to the one it dropped.
void TestStringGrid::writeAfterABlockIsDroppedReadsBack() {
    GridCellStore store;
    store.setText(5, 2, QStringLiteral("x"));
    store.setText(5, 2, QString());
    store.setText(6, 2, QStringLiteral("y"));
    QCOMPARE(store.cellCount(), std::ptrdiff_t(1));
    // Cells of other blocks, in the same row and in others, between the write and the reading.
    for (int row = 0; row < 20; ++row) {
        store.setText(5000, row, QStringLiteral("far"));
        QCOMPARE(store.text(6, 2), QStringLiteral("y"));
    }
    QCOMPARE(store.view(6, 2), QStringLiteral("y"));
    QCOMPARE(store.cellCount(), std::ptrdiff_t(21));
}

// A walk along a row finds the row's next block ahead of reaching it; blocks made and dropped in any order, also
// during a walk, must leave it neither a block that is gone nor a missing one that exists.
void TestStringGrid::aWalkAlongARowFindsEveryBlock() {
    GridCellStore store;
    constexpr int kBlocks = 12;
    constexpr int kRow = 2;
    const auto at = [](int block) { return block * GridCellStore::kBlockSize + 3; };
    QList<QString> expected(kBlocks);
    const auto walk = [&] {
        for (int col = 0; col < kBlocks * GridCellStore::kBlockSize; ++col) {
            const QString want =
                col % GridCellStore::kBlockSize == 3 ? expected[col / GridCellStore::kBlockSize] : QString();
            if (store.text(col, kRow) != want || store.view(col, kRow) != want) {
                return QStringLiteral("column %1 reads '%2'").arg(col).arg(store.text(col, kRow));
            }
        }
        return QString();
    };
    // Made from the right to the left, so that each block is made after the one it is followed by.
    for (int block = kBlocks - 1; block >= 0; --block) {
        expected[block] = QString::number(block);
        store.setText(at(block), kRow, expected[block]);
    }
    QCOMPARE(walk(), QString());
    // Every third block dropped, and every other one made again, while a walk has just read the one before it.
    for (int block = 0; block + 1 < kBlocks; ++block) {
        QCOMPARE(store.text(at(block), kRow), expected[block]);
        if (block % 3 == 0) {
            expected[block + 1].clear();
            store.setText(at(block + 1), kRow, QString());
        } else if (block % 3 == 1 && expected[block + 1].isEmpty()) {
            expected[block + 1] = QStringLiteral("again");
            store.setText(at(block + 1), kRow, expected[block + 1]);
        }
    }
    QCOMPARE(walk(), QString());
}

void TestStringGrid::textsOfEveryLengthReadBack_data() {
    QTest::addColumn<QStringList>("writes");
    // Texts up to 7 UTF-16 units are kept in the cell itself, longer ones apart: each row writes one cell over
    // and over across that bound, where a text must neither be cut nor spill into the cells beside it.
    QTest::newRow("short, long, short") << QStringList{"12", "123456789012", "7"};
    QTest::newRow("at the bound and one past it") << QStringList{"1234567", "12345678", "1234567", "12345678"};
    QTest::newRow("long over long") << QStringList{"a text far too long for a cell", "and another one"};
    QTest::newRow("beyond Latin-1") << QStringList{
        QString::fromUtf8("\u00c4\u20ac\U0001F3B2"),
        QString::fromUtf8("\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac")};
    QTest::newRow("short cleared") << QStringList{"x", ""};
    QTest::newRow("long cleared, then short") << QStringList{"twelve chars", "", "5"};
    QTest::newRow("long, then short, then cleared") << QStringList{"-2147483647", "-1", ""};
}

void TestStringGrid::textsOfEveryLengthReadBack() {
    QFETCH(QStringList, writes);
    GridCellStore store;
    // The cell's neighbours in its block, and a neighbour row, each holding a text as long as the bound.
    constexpr int kCol = 40;
    constexpr int kRow = 3;
    const QList<QPoint> neighbours = {{kCol - 1, kRow}, {kCol + 1, kRow}, {kCol, kRow - 1}, {kCol, kRow + 1}};
    for (const QPoint& at : neighbours) {
        store.setText(at.x(), at.y(), QStringLiteral("nb%1/%2").arg(at.x() % 10).arg(at.y()));
    }
    for (const QString& text : writes) {
        store.setText(kCol, kRow, text);
        QCOMPARE(store.text(kCol, kRow), text);
        QCOMPARE(store.view(kCol, kRow).toString(), text);
        QCOMPARE(store.text(kCol, kRow).isNull(), text.isEmpty());
        QCOMPARE(store.cellCount(), std::ptrdiff_t(neighbours.size() + (text.isEmpty() ? 0 : 1)));
        for (const QPoint& at : neighbours) {
            QCOMPARE(store.text(at.x(), at.y()), QStringLiteral("nb%1/%2").arg(at.x() % 10).arg(at.y()));
        }
    }
}

void TestStringGrid::aCellTakesAViewOfItself_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    // A cell written with a view of its own text, which the write replaces: kept in the cell or apart, before
    // and after.
    QTest::newRow("short from short") << QStringLiteral("1234567") << 2 << 3;
    QTest::newRow("short from long") << QStringLiteral("a text kept apart") << 2 << 4;
    QTest::newRow("long from long") << QStringLiteral("a text kept apart") << 2 << 12;
    QTest::newRow("the whole of a long text") << QStringLiteral("a text kept apart") << 0 << 17;
    QTest::newRow("the whole of a short text") << QStringLiteral("abc") << 0 << 3;
}

void TestStringGrid::aCellTakesAViewOfItself() {
    QFETCH(QString, before);
    QFETCH(int, from);
    QFETCH(int, length);
    GridCellStore store;
    store.setText(9, 1, before);
    store.setText(9, 1, store.view(9, 1).mid(from, length));
    QCOMPARE(store.text(9, 1), before.mid(from, length));
    QCOMPARE(store.cellCount(), std::ptrdiff_t(1));
}

void TestStringGrid::writesAreAnnouncedTogether() {
    auto grid = battleGrid();
    QCoreApplication::sendPostedEvents();
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    for (int col = 1; col < 8; ++col) {
        grid->setCells(col, 5, QString::number(col * 3));
    }
    grid->setCells(40, 5, QStringLiteral("outside the count"));
    QCOMPARE(grid->Cells(7, 5), QStringLiteral("21"));
    QCOMPARE(grid->model()->index(5, 7).data().toString(), QStringLiteral("21"));
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>(), grid->model()->index(5, 1));
    QCOMPARE(changed[0][1].value<QModelIndex>(), grid->model()->index(5, 7));

    // A count change first announces what is pending, clipped to the old count.
    grid->setCells(6, 2, QStringLiteral("x"));
    grid->setCells(2, 3, QStringLiteral("y"));
    grid->setColCount(4);
    QCOMPARE(grid->ColCount(), 4);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed[1][0].value<QModelIndex>(), grid->model()->index(2, 2));
}

void TestStringGrid::fixedCellsAreDrawnAsFixed() {
    auto grid = battleGrid();
    QVERIFY(grid->horizontalHeader()->isHidden());
    QVERIFY(grid->verticalHeader()->isHidden());
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(grid->showGrid());
    QCOMPARE(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
    QCOMPARE(grid->ColWidths(3), StringGrid::kDefaultColWidth);
    QCOMPARE(grid->rowHeight(3), StringGrid::kDefaultRowHeight);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QCOMPARE(grid->horizontalScrollBar()->singleStep(), StringGrid::kDefaultColWidth);

    const QColor button = grid->palette().button().color();
    const QColor base = grid->palette().base().color();
    QVERIFY(button != base);
    QCOMPARE(cellColour(*grid, 0, 0), button);
    QCOMPARE(cellColour(*grid, 0, 3), button);
    QCOMPARE(cellColour(*grid, 4, 0), button);
    QCOMPARE(cellColour(*grid, 4, 3), base);
    // A blank cell still shows that it is selected, also when it is not the current one.
    grid->selectionModel()->select(grid->model()->index(3, 5), QItemSelectionModel::Select);
    QVERIFY(grid->selectionModel()->currentIndex() != grid->model()->index(3, 5));
    QVERIFY(cellColour(*grid, 5, 3) != base);
    for (const auto& [col, row] : {std::pair{0, 0}, {0, 3}, {4, 0}}) {
        const Qt::ItemFlags flags = grid->model()->index(row, col).flags();
        QVERIFY(!flags.testFlag(Qt::ItemIsEditable));
        QVERIFY(!flags.testFlag(Qt::ItemIsSelectable));
    }
    QVERIFY(grid->model()->index(3, 4).flags().testFlag(Qt::ItemIsEditable));
}

void TestStringGrid::fixedCellsIgnoreTyping_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::newRow("caption column") << 0 << 2;
    QTest::newRow("header row") << 3 << 0;
    QTest::newRow("corner") << 0 << 0;
}

void TestStringGrid::fixedCellsIgnoreTyping() {
    QFETCH(int, col);
    QFETCH(int, row);
    auto grid = battleGrid();
    showActive(*grid);
    clickCell(*grid, 3, 2);
    const QString fixedText = grid->Cells(col, row);
    clickCell(*grid, col, row);
    QCOMPARE(grid->currentIndex(), grid->model()->index(2, 3));
    QVERIFY(!grid->selectionModel()->isSelected(grid->model()->index(row, col)));
    // The keys go to the current cell, which a click on a fixed cell does not move.
    typeKeys(QStringLiteral("9"));
    pressEnter();
    QTRY_COMPARE(grid->Cells(3, 2), QStringLiteral("9"));
    QCOMPARE(grid->Cells(col, row), fixedText);
    QVERIFY(!grid->model()->setData(grid->model()->index(row, col), QStringLiteral("9")));
    QCOMPARE(grid->Cells(col, row), fixedText);
}

void TestStringGrid::typingIntoACellSetsIt_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("keys");
    QTest::newRow("digits into a blank cell") << 3 << 2 << "17";
    QTest::newRow("typing replaces the old text") << 5 << 1 << "4";
    QTest::newRow("letters and a minus") << 6 << 4 << "-2x";
    QTest::newRow("the last row") << 1 << 5 << "30";
}

void TestStringGrid::typingIntoACellSetsIt() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, keys);
    auto grid = battleGrid();
    showActive(*grid);
    clickCell(*grid, col, row);
    QCOMPARE(grid->currentIndex(), grid->model()->index(row, col));
    QVERIFY(grid->selectionModel()->isSelected(grid->model()->index(row, col)));
    typeKeys(keys);
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    pressEnter();
    QTRY_COMPARE(grid->Cells(col, row), keys);
    QCOMPARE(grid->model()->index(row, col).data().toString(), keys);
    QCOMPARE(QApplication::focusWidget(), grid.get());
}

void TestStringGrid::unfixedColumnZeroTakesTyping() {
    auto grid = battleGrid();
    grid->setColCount(1);
    QCOMPARE(grid->ColCount(), 1);
    grid->setColCount(20);
    QCOMPARE(grid->ColCount(), 20);
    showActive(*grid);
    QCOMPARE(cellColour(*grid, 0, 3), grid->palette().base().color());
    clickCell(*grid, 0, 2);
    QCOMPARE(grid->currentIndex(), grid->model()->index(2, 0));
    QVERIFY(grid->selectionModel()->isSelected(grid->model()->index(2, 0)));
    typeKeys(QStringLiteral("12"));
    pressEnter();
    QTRY_COMPARE(grid->Cells(0, 2), QStringLiteral("12"));
    // Column 0 now scrolls away with the others.
    grid->horizontalScrollBar()->setValue(3 * StringGrid::kDefaultColWidth);
    QVERIFY(grid->columnViewportPosition(0) < 0);
    QCOMPARE(grid->childAt(grid->viewport()->mapTo(grid.get(), QPoint(5, 40))), grid->viewport());
}

void TestStringGrid::cursorStaysOffFixedCells_data() {
    QTest::addColumn<int>("startCol");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::newRow("Left stops at column 1") << 1 << 3 << int(Qt::Key_Left) << 0 << 1 << 3;
    QTest::newRow("Up stops at row 1") << 4 << 1 << int(Qt::Key_Up) << 0 << 4 << 1;
    QTest::newRow("Home goes to column 1") << 6 << 2 << int(Qt::Key_Home) << 0 << 1 << 2;
    QTest::newRow("Ctrl+Home goes to cell 1,1") << 6 << 4 << int(Qt::Key_Home) << int(Qt::ControlModifier) << 1 << 1;
    QTest::newRow("Right moves on") << 1 << 3 << int(Qt::Key_Right) << 0 << 2 << 3;
}

void TestStringGrid::cursorStaysOffFixedCells() {
    QFETCH(int, startCol);
    QFETCH(int, startRow);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, col);
    QFETCH(int, row);
    auto grid = battleGrid();
    showActive(*grid);
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
    clickCell(*grid, startCol, startRow);
    QTest::keyClick(grid.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(grid->currentIndex(), grid->model()->index(row, col));
}

void TestStringGrid::fixedColumnStaysWhenScrolled() {
    auto grid = battleGrid();
    grid->setColCount(40);
    QCOMPARE(grid->ColCount(), 40);
    showActive(*grid);
    const QSize fixedSize(100, 6 * StringGrid::kDefaultRowHeight);
    const QRect fixedArea(grid->viewport()->geometry().topLeft(), fixedSize);
    const QImage before = grid->grab(fixedArea).toImage();
    // What lies over the viewport draws column 0 as the view itself does once it is out of the way (the view
    // leaves the part it covers unpainted).
    QWidget* cover = grid->childAt(fixedArea.topLeft() + QPoint(5, 40));
    QVERIFY(cover && cover != grid->viewport());
    cover->hide();
    const QImage viewsOwn = grid->viewport()->grab(QRect(QPoint(0, 0), fixedSize)).toImage();
    cover->show();
    QCOMPARE(viewsOwn, before);

    grid->horizontalScrollBar()->setValue(10 * StringGrid::kDefaultColWidth + 7);
    QVERIFY(grid->columnViewportPosition(0) < -StringGrid::kDefaultColWidth);
    QCOMPARE(grid->grab(fixedArea).toImage(), before);
    QCOMPARE(cellColour(*grid, 12, 3), grid->palette().base().color());

    // A cell reached by the keyboard is brought out beside the fixed column, not left under it.
    clickCell(*grid, 13, 2);
    QTest::keyClick(grid.get(), Qt::Key_Home);
    QCOMPARE(grid->currentIndex(), grid->model()->index(2, 1));
    QCOMPARE(grid->columnViewportPosition(1), 100);
    QCOMPARE(grid->grab(fixedArea).toImage(), before);
}

// What the grid hands a screen reader: a group of cells with the table interface, named by whoever sets the
// names (here the Battle page), each cell saying its row, its column and its text, and no header cells.
void TestStringGrid::screenReadersNameCellsByRowAndColumn() {
    auto grid = battleGrid();
    grid->setColCount(20);
    QCOMPARE(grid->ColCount(), 20);
    showActive(*grid);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(grid.get());
    QVERIFY(accessible && accessible->tableInterface());
    QCOMPARE(accessible->role(), QAccessible::Grouping);
    QAccessibleTableInterface* table = accessible->tableInterface();
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->columnCount(), 20);
    QCOMPARE(accessible->childCount(), 6 * 20);
    const auto nameOf = [table](int row, int col) { return table->cellAt(row, col)->text(QAccessible::Name); };
    QCOMPARE(nameOf(2, 3), QStringLiteral("Weapon dice, Combatant 3, blank"));
    QCOMPARE(nameOf(4, 15), QStringLiteral("Weapon mult., Combatant 15, blank"));
    QCOMPARE(nameOf(0, 5), QStringLiteral("Combatant 5, blank"));
    QCOMPARE(nameOf(0, 0), QStringLiteral("blank"));
    QCOMPARE(nameOf(1, 3), QStringLiteral("Personal adds, Combatant 3, c3"));
    QCOMPARE(nameOf(2, 0), QStringLiteral("Weapon dice : "));
    QCOMPARE(table->rowDescription(2), QStringLiteral("Weapon dice"));
    QCOMPARE(table->columnDescription(3), QStringLiteral("Combatant 3"));

    QAccessibleInterface* cellAccessible = table->cellAt(2, 3);
    QAccessibleTableCellInterface* cell = cellAccessible->tableCellInterface();
    QVERIFY(cell);
    QCOMPARE(std::pair(cell->rowIndex(), cell->columnIndex()), std::pair(2, 3));
    QCOMPARE(accessible->indexOfChild(cellAccessible), 2 * 20 + 3);
    QCOMPARE(accessible->child(2 * 20 + 3), cellAccessible);
    QVERIFY(cell->rowHeaderCells().isEmpty());
    QVERIFY(cell->columnHeaderCells().isEmpty());
    // Orca 48 reads the whole row of a cell that names its table at every move up or down.
    QVERIFY(!cell->table());
    QVERIFY(grid->horizontalHeader()->isHidden());
    QVERIFY(grid->verticalHeader()->isHidden());

    // The current cell is focused only while the grid has the keyboard focus.
    QAccessibleInterface* current = table->cellAt(1, 1);
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    QVERIFY(current->state().focused);
    QCOMPARE(accessible->focusChild(), current);
    grid->clearFocus();
    QTRY_VERIFY(!grid->hasFocus());
    QVERIFY(!current->state().focused);
    QCOMPARE(accessible->focusChild(), nullptr);

    // The editor says which cell it edits; once typed, the cell is read with its text.
    clickCell(*grid, 3, 2);
    typeKeys(QStringLiteral("7"));
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name),
             QStringLiteral("Weapon dice, Combatant 3"));
    pressEnter();
    QTRY_COMPARE(nameOf(2, 3), QStringLiteral("Weapon dice, Combatant 3, 7"));

    // Fewer columns: the cells are made anew, and those of removed columns are gone.
    grid->setColCount(4);
    QCOMPARE(accessible->childCount(), 6 * 4);
    QCOMPARE(nameOf(2, 3), QStringLiteral("Weapon dice, Combatant 3, 7"));
    QCOMPARE(table->cellAt(2, 3)->tableCellInterface()->rowIndex(), 2);
}

QTEST_MAIN(TestStringGrid)
#include "test_StringGrid.moc"
