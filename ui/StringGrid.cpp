/*
 * Cell texts sit in a hash map behind a Qt table model, and the grid is a table view that hands
 * its calls on to that model. A typed edit arrives through setData, which refuses fixed cells,
 * while a program's write goes straight to setText; both end there, where the text is stored and
 * the view told to read it again through data. The counts bound only what the view shows, not what
 * the map holds.
 */
#include "StringGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPalette>

#include <unordered_map>

class StringGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_cols; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            return text(index.column(), index.row());
        }
        if (role == Qt::BackgroundRole && isFixed(index)) {
            return QApplication::palette().button();
        }
        return {};
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || isFixed(index)) {
            return false;
        }
        setText(index.column(), index.row(), value.toString());
        return true;
    }

    // A fixed cell stays enabled, so it is not drawn greyed out, but without the selectable and
    // editable flags the view neither selects it nor opens an editor on it.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) {
            return Qt::NoItemFlags;
        }
        const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return isFixed(index) ? Qt::ItemIsEnabled : base | Qt::ItemIsEditable;
    }

    bool isFixed(const QModelIndex& index) const { return index.column() < m_fixedCols || index.row() < m_fixedRows; }

    QString text(int col, int row) const {
        // Looked up with find, since operator[] would add an entry for every blank cell the view
        // paints.
        const auto found = m_cells.find(key(col, row));
        return found == m_cells.end() ? QString() : found->second;
    }

    // Does not ask isFixed, so captions can be written from code although setData refuses them. A
    // cell outside the counts is stored without a signal, as it has no valid index to announce.
    void setText(int col, int row, const QString& value) {
        m_cells[key(col, row)] = value;
        if (col < m_cols && row < m_rows) {
            const QModelIndex changed = index(row, col);
            emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
        }
    }

    void setColumnCount(int count) {
        if (count > m_cols) {
            // The range is inclusive and must be announced before m_cols changes: going from 5 to
            // 8 columns inserts 5 to 7. Going from 5 to 3 removes 3 to 4.
            beginInsertColumns({}, m_cols, count - 1);
            m_cols = count;
            endInsertColumns();
        } else if (count < m_cols) {
            beginRemoveColumns({}, count, m_cols - 1);
            m_cols = count;
            endRemoveColumns();
        }
        if (m_cols <= 1 && m_fixedCols > 0) {
            m_fixedCols = 0;
            // Losing the fixed column changes flags and background as well as text, so the whole
            // grid is announced with no roles named, which means that anything may have changed.
            emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
        }
    }

    void setRowCountTo(int count) {
        if (count > m_rows) {
            beginInsertRows({}, m_rows, count - 1);
            m_rows = count;
            endInsertRows();
        } else if (count < m_rows) {
            beginRemoveRows({}, count, m_rows - 1);
            m_rows = count;
            endRemoveRows();
        }
    }

    int fixedCols() const { return m_fixedCols; }
    int fixedRows() const { return m_fixedRows; }

private:
    // Column in the high half, row in the low: column 2, row 3 gives 0x0000000200000003. The step
    // through quint32 keeps a negative row from spreading its sign bits over the column.
    static quint64 key(int col, int row) { return (quint64(quint32(col)) << 32) | quint32(row); }

    int m_cols = 5;
    int m_rows = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    std::unordered_map<quint64, QString> m_cells;
};

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), m_model(new StringGridModel(this)) {
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
}

StringGrid::~StringGrid() = default;

int StringGrid::ColCount() const {
    return m_model->columnCount();
}

bool StringGrid::setColCount(int count) {
    if (count > kMaxColCount) {
        return false;
    }
    const bool wasFixed = FixedCols() > 0;
    m_model->setColumnCount(count < 1 ? 1 : count);
    if (wasFixed && FixedCols() == 0) {
        setColumnWidth(0, kDefaultColWidth);
    }
    return true;
}

int StringGrid::RowCount() const {
    return m_model->rowCount();
}

void StringGrid::setRowCount(int count) {
    m_model->setRowCountTo(count < 1 ? 1 : count);
}

int StringGrid::FixedCols() const {
    return m_model->fixedCols();
}

int StringGrid::FixedRows() const {
    return m_model->fixedRows();
}

QString StringGrid::Cells(int col, int row) const {
    return m_model->text(col, row);
}

void StringGrid::setCells(int col, int row, const QString& text) {
    m_model->setText(col, row, text);
}

int StringGrid::ColWidths(int col) const {
    return columnWidth(col);
}

// Widths belong to the hidden horizontal header, not to the model, so removing a column drops its
// width while its text stays in the map.
void StringGrid::setColWidths(int col, int width) {
    setColumnWidth(col, width);
}
