#pragma once

#include "GridCellStore.h"

#include <QTableView>

#include <cstddef>

class StringGridModel;
class FixedColumnPane;

// A grid of text cells addressed by column and row, both counted from 0, with one fixed (caption) column and
// one fixed (header) row. Column 0 and row 0 are cells of the grid like any other (the model's indices are
// the grid's own); Qt's header views stay hidden. Fixed cells are drawn with the button colour, cannot be
// edited or selected, and the current cell never moves onto them. While column 0 is fixed it does not scroll
// horizontally: a pane laid over the left edge of the viewport paints it in place (the fixed row does scroll
// vertically). Typing into a non-fixed cell starts editing it, Enter commits.
//
// Count rules: a count of 0 or less is taken as 1; when a count becomes 1 the fixed column (or row) stops
// being fixed for good (it keeps its width, so its captions stay readable). Columns added beyond the old
// count get the default width; removing columns removes them from the right. The text of every cell ever
// written is kept, also in removed columns and rows, and shows again when they come back.
//
// Cost: cell text lives in a GridCellStore, where columns that never held text cost nothing. Column widths
// are the hidden QHeaderView's, which keeps 8 bytes per column whatever its width. setCells does not notify
// views cell by cell: the changed area is gathered and announced with one dataChanged when control returns
// to the event loop (and before any change of the counts), so a roll over a million columns costs no
// per-cell signalling. Cells, setCells, ColCount and RowCount are inline: a roll calls them per cell.
class StringGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE setColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE setRowCount)

public:
    // The largest column count the grid accepts; setColCount refuses more. Chosen where the window stays
    // responsive: a roll over all columns costs about 80 ns a column (some 100 ms on first filling the
    // totals), a count change to the bound and back about 12 ms, and the hidden header's 8 bytes per column
    // come to 8 MB (bench/bench_grid.cpp measures all three). Twice the bound would double the roll. The
    // grid's pixel width (64 per column) stays far inside int at this count.
    static constexpr int kMaxColCount = 1'000'000;
    // The largest row count; setRowCount ignores more.
    static constexpr int kMaxRowCount = 1'000'000;
    static constexpr int kDefaultColWidth = 64;
    static constexpr int kDefaultRowHeight = 24;

    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    int ColCount() const { return m_shape.cols; }
    // Returns false, changing nothing, for a count above kMaxColCount.
    bool setColCount(int count);
    int RowCount() const { return m_shape.rows; }
    void setRowCount(int count);
    int FixedCols() const { return m_shape.fixedCols; }
    int FixedRows() const { return m_shape.fixedRows; }

    // Any cell may be read or written, inside the counts or not; a cell never written reads as empty, and
    // writing to negative coordinates does nothing.
    QString Cells(int col, int row) const { return m_cells.text(col, row); }
    // A cell's text without copying it; valid until that cell is written again.
    QStringView cellView(int col, int row) const { return m_cells.view(col, row); }
    void setCells(int col, int row, const QString& text) { setCellsTo(col, row, text); }
    void setCells(int col, int row, QLatin1StringView text) { setCellsTo(col, row, text); }

    // The width of a column inside the count; 0 outside it.
    int ColWidths(int col) const;
    void setColWidths(int col, int width);

    // What the cell store holds: the number of non-empty cells, and the bytes of its blocks and index (the
    // text itself not counted).
    std::ptrdiff_t storedCellCount() const;
    std::size_t cellStorageBytes() const;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    template <typename Text> void setCellsTo(int col, int row, const Text& text) {
        m_cells.setText(col, row, text);
        if (col >= 0 && row >= 0 && col < m_shape.cols && row < m_shape.rows) {
            m_changed.add(col, row);
            if (!m_announcePosted) {
                postAnnouncement();
            }
        }
    }

    friend class FixedColumnPane;
    friend class StringGridModel;

    struct Shape {
        int cols = 5;
        int rows = 5;
        int fixedCols = 1;
        int fixedRows = 1;
    };

    // The rectangle holding every cell written by setCells since the last announcement.
    struct ChangedArea {
        int left = kNone;
        int top = kNone;
        int right = -1;
        int bottom = -1;
        void add(int col, int row) {
            left = col < left ? col : left;
            right = col > right ? col : right;
            top = row < top ? row : top;
            bottom = row > bottom ? row : bottom;
        }
        static constexpr int kNone = 0x7fffffff;
    };

    void postAnnouncement();
    // Emits one dataChanged for the cells changed by setCells since the last call, if any.
    void announceChanges();

    bool isFixedCell(const QModelIndex& index) const;
    // The index nearest to `index` that is not fixed, or an invalid one when every cell is fixed.
    QModelIndex nearestDataCell(const QModelIndex& index) const;
    // Puts the current cell on a data cell if it is missing or on a fixed one.
    void ensureCurrentOnDataCell();
    // The part of the viewport's left edge that the fixed column covers; 0 when no column is fixed.
    int frozenWidth() const;
    void layoutFixedPane();
    void paintFixedColumn(QPainter& painter, const QRect& area) const;

    Shape m_shape;
    GridCellStore m_cells;
    ChangedArea m_changed;
    bool m_announcePosted = false;
    StringGridModel* m_model;
    FixedColumnPane* m_fixedPane;
};
