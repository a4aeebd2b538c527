#pragma once

#include "ui/controls/GridCellStore.h"

#include <QTableView>

#include <algorithm>
#include <functional>

class StringGridModel;
class FixedColumnPane;

// A grid of text cells addressed by column and row, both counted from 0, with one fixed (caption) column and
// one fixed (header) row. Column 0 and row 0 are cells of the grid like any other (the model's indices are
// the grid's own); Qt's header views stay hidden. Fixed cells are drawn with the button colour, cannot be
// edited or selected, and the current cell never moves onto them. While column 0 is fixed it does not scroll
// horizontally: a pane laid over the left edge of the viewport paints it in place (the fixed row does scroll
// vertically). Typing into a non-fixed cell starts editing it, Enter commits. A text wider than its cell shows
// its beginning and an ellipsis, and whole as the cell's tooltip.
//
// Count rules: a count of 0 or less is taken as 1; when a count becomes 1 the fixed column (or row) stops
// being fixed for good (it keeps its width, so its captions stay readable). Columns added beyond the old
// count get the default width; removing columns removes them from the right. The text of every cell ever
// written is kept, also in removed columns and rows, and shows again when they come back.
//
// Cost: cell text lives in a GridCellStore, where columns that never held text cost nothing. Column widths
// are the hidden QHeaderView's, which keeps a few bytes per column whatever its width. setCells does not
// notify views cell by cell: the changed area is gathered and announced with one dataChanged when control
// returns to the event loop (and before any change of the counts), so writing a whole row of a large grid
// costs no per-cell signalling. Cells, cellView and setCells are inline: a roll reads four cells of every column
// and writes one.
//
// Screen readers: the rows and columns are known by section names (see setSectionNames), which stand in the
// hidden headers; a data cell is read by its row and column names and its text or "blank", and the editor of
// a cell is named after its cell (see StringGridAccessible.h).
class StringGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE setColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE setRowCount)

public:
    // The largest column count the grid accepts; setColCount refuses more. Chosen where the window stays
    // responsive (bench/bench_grid.cpp times rolls and count changes up to it); twice the bound would double
    // the time of a roll. The grid's pixel width (64 per column) stays far inside int at this count.
    static constexpr int kMaxColCount = 1'000'000;
    // The largest row count; setRowCount refuses more.
    static constexpr int kMaxRowCount = 1'000'000;
    static constexpr int kDefaultColWidth = 64;

    // How screen readers are told that a grid's current cell has the focus. The screen-reader layer sets it when it
    // is installed, since it numbers the cells; until then a grid tells nothing.
    using FocusedCellTeller = void (*)(QAbstractItemView* grid);
    static void setFocusedCellTeller(FocusedCellTeller teller) { s_focusedCellTeller = teller; }
    static constexpr int kDefaultRowHeight = 24;

    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    int ColCount() const;
    // A count above kMaxColCount is refused: nothing changes.
    void setColCount(int count);
    int RowCount() const;
    // A count above kMaxRowCount is refused: nothing changes.
    void setRowCount(int count);
    int FixedCols() const;
    int FixedRows() const;

    // Any cell may be read or written, inside the counts or not; a cell never written reads as empty, and
    // writing to negative coordinates does nothing.
    QString Cells(int col, int row) const { return m_cells.text(col, row); }
    // A cell's text without copying it; valid until that cell is written again.
    QStringView cellView(int col, int row) const { return m_cells.view(col, row); }
    void setCells(int col, int row, const QString& text) {
        m_cells.setText(col, row, text);
        noteWritten(col, row);
    }

    // The width of a column inside the count; 0 outside it.
    int ColWidths(int col) const;
    void setColWidths(int col, int width);

    // What screen readers call row or column `section` (Qt::Vertical: rows, Qt::Horizontal: columns). An
    // empty name leaves the section out of the names of its empty cells. Without names, sections are numbered
    // from 1.
    using SectionNames = std::function<QString(int section)>;
    void setSectionNames(Qt::Orientation orientation, SectionNames names);

    // The text of the cells, for reading what it holds and costs.
    const GridCellStore& cellStore() const { return m_cells; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    // Screen readers hear of the current cell as the focus moving to it (the focused-cell teller), and of
    // neither through QTableView, which numbers the cells as if its hidden headers were cells too.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class FixedColumnPane;
    friend class StringGridModel;

    static inline FocusedCellTeller s_focusedCellTeller = nullptr;
    void tellFocusedCell() {
        if (s_focusedCellTeller) {
            s_focusedCellTeller(this);
        }
    }

    // The cells written by setCells since views last heard of them, as the rectangle holding them all; views
    // hear of those inside the counts when control returns to the event loop.
    struct ChangedArea {
        static constexpr int kNone = 0x7fffffff;
        int left = kNone;
        int top = kNone;
        int right = -1;
        int bottom = -1;
    };
    void noteWritten(int col, int row) {
        if (col < 0 || row < 0) {
            return;
        }
        m_changed.left = std::min(m_changed.left, col);
        m_changed.right = std::max(m_changed.right, col);
        m_changed.top = std::min(m_changed.top, row);
        m_changed.bottom = std::max(m_changed.bottom, row);
        if (!m_announcePosted) {
            postAnnouncement();
        }
    }
    void postAnnouncement();

    void setCount(Qt::Orientation orientation, int count);

    bool isFixedCell(const QModelIndex& index) const;
    // The index nearest to `index` that is not fixed, or an invalid one when every cell is fixed.
    QModelIndex nearestDataCell(const QModelIndex& index) const;
    // Puts the current cell on a data cell if it is missing or on a fixed one.
    void ensureCurrentOnDataCell();
    // The part of the viewport's left edge that the fixed column covers; 0 when no column is fixed.
    int frozenWidth() const;
    void layoutFixedPane();
    void paintFixedColumn(QPainter& painter, const QRect& area) const;

    GridCellStore m_cells;
    StringGridModel* m_model;
    FixedColumnPane* m_fixedPane;
    ChangedArea m_changed;
    bool m_announcePosted = false;
};
