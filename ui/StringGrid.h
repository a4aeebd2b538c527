#pragma once

#include <QTableView>

class StringGridModel;

// A grid of text cells addressed by column and row, both counted from 0, with one fixed (caption) column and
// one fixed (header) row drawn as fixed cells and not editable. Qt's own header views stay hidden: the fixed
// column and row are cells of the grid like any other.
//
// Column count rules: a count of 0 or less is taken as 1; when the count becomes 1 the fixed column stops
// being fixed for good; new columns get the default width; removing columns removes them from the right.
// The text of every cell ever written is kept, also in removed columns, and shows again when they return.
class StringGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE setColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE setRowCount)

public:
    // The largest column count the grid accepts; setColCount refuses more.
    static constexpr int kMaxColCount = 1'000'000;
    static constexpr int kDefaultColWidth = 64;
    static constexpr int kDefaultRowHeight = 24;

    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    int ColCount() const;
    // Returns false, changing nothing, for a count above kMaxColCount.
    bool setColCount(int count);
    int RowCount() const;
    void setRowCount(int count);
    int FixedCols() const;
    int FixedRows() const;

    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);

    int ColWidths(int col) const;
    void setColWidths(int col, int width);

private:
    StringGridModel* m_model;
};
