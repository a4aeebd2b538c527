/*
 * Answers screen readers' questions about a StringGrid with one interface for the grid and one for
 * each cell asked about. Both work from a child number, row times column count plus column:
 * lookups by point, by row and column, by selection and by focus turn a model index into that
 * number with childIndex, and child() turns it back into a cell. Cells copy no text or state, so
 * what they report is as current as the model. The numbers hold only for one shape of the model,
 * so its structural signals empty the cell cache.
 */
#include "ui/accessibility/StringGridAccessible.h"

#include "ui/controls/StringGrid.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include <algorithm>
#include <climits>

namespace {

// One cell of the grid, by its model index; it reads everything from the grid when asked.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellAccessible(StringGrid* grid, const QModelIndex& index) : m_grid(grid), m_index(index) {}

    // Either half can go first: the grid pointer turns null when the grid is destroyed, and the
    // index turns invalid when its row or column is removed while the interface is still held.
    bool isValid() const override { return m_grid && m_index.isValid(); }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    // Asks Qt for the grid's registered interface rather than making one, so the pointer can be
    // compared with the grid's own in indexOfChild.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) {
            return {};
        }
        // The model's accessible text is preferred because it can carry the row and column; the
        // bare display text stands in when the model gives none.
        const QString name = m_index.data(Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        // visualRect is in viewport coordinates, so it is moved by the viewport's origin on the
        // screen. A cell scrolled out of view gets a rectangle outside the viewport, which state()
        // relies on.
        const QRect visual = m_grid->visualRect(m_index);
        return visual.translated(m_grid->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            return state;
        }
        const QRect visible(m_grid->viewport()->mapToGlobal(QPoint(0, 0)), m_grid->viewport()->size());
        // Both rectangles are in screen coordinates here. A cell that shows only in part still
        // intersects and counts as visible.
        state.invisible = !m_grid->isVisible() || !visible.intersects(rect());
        const QItemSelectionModel* selection = m_grid->selectionModel();
        state.selected = selection->isSelected(m_index);
        if (m_index.flags() & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
        }
        state.editable = (m_index.flags() & Qt::ItemIsEditable) != 0;
        // The current cell of a grid that does not have the keyboard focus is where the player left it, not
        // where the keys go.
        state.focused = selection->currentIndex() == m_index && m_grid->hasFocus();
        return state;
    }

    bool isSelected() const override { return isValid() && m_grid->selectionModel()->isSelected(m_index); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return isValid() ? m_index.column() : -1; }
    int rowIndex() const override { return isValid() ? m_index.row() : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // No table holds the cell, as far as screen readers know: Orca 48 reads a cell's whole row at every move up or
    // down when the cell names its table, whatever that table's role; Qt 6.4 does not pass the table on to AT-SPI
    // at all, so Orca 43 never asked.
    QAccessibleInterface* table() const override { return nullptr; }

    QModelIndex index() const { return m_index; }

private:
    QPointer<StringGrid> m_grid;
    // Persistent, because a plain model index may not be kept across changes to the model.
    QPersistentModelIndex m_index;
};

// The grid: a group of cells with the table interface (see the header). The cells' interfaces are made when
// asked for and kept until the counts change.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(StringGrid* grid) : QAccessibleWidget(grid, QAccessible::Grouping) {
        QAbstractItemModel* model = grid->model();
        const auto forget = [this] { forgetCells(); };
        // These four signals share one signature, so their pointers fit one list. Each changes
        // what a number means: child 4 is row 1, column 1 in a grid of three columns, but row 1,
        // column 0 once there are four.
        for (const auto& signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                                   &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved}) {
            m_connections << QObject::connect(model, signal, grid, forget);
        }
        m_connections << QObject::connect(model, &QAbstractItemModel::modelReset, grid, forget);
        // A new layout may move cells to other rows or columns with the counts unchanged, so the
        // cached numbers are dropped here too.
        m_connections << QObject::connect(model, &QAbstractItemModel::layoutChanged, grid, forget);
    }

    ~GridAccessible() override {
        // The lambdas hold this interface, while the connections last as long as the grid and its
        // model. Without disconnecting, a model change after this point would call into a deleted
        // object.
        for (const QMetaObject::Connection& connection : std::as_const(m_connections)) {
            QObject::disconnect(connection);
        }
        forgetCells();
    }

    // Capped where a child number would no longer fit an int.
    int childCount() const override {
        const QAbstractItemModel* model = grid()->model();
        // Multiplied in 64 bits: 50000 rows by 50000 columns make 2500000000, which would overflow
        // an int before the cap applied.
        return int(std::min<qint64>(qint64(model->rowCount()) * model->columnCount(), INT_MAX));
    }

    QAccessibleInterface* child(int index) const override {
        const QAbstractItemModel* model = grid()->model();
        const int columns = model->columnCount();
        if (index < 0 || columns == 0 || index >= childCount()) {
            return nullptr;
        }
        // The same number must give the same interface for as long as the shape holds, so a known
        // cell is looked up by its id instead of made again.
        if (const auto known = m_cells.constFind(index); known != m_cells.constEnd()) {
            return QAccessible::accessibleInterface(known.value());
        }
        // Dividing by the column count undoes childIndex: with three columns, child 7 is row 2,
        // column 1.
        QAccessibleInterface* cell = new CellAccessible(grid(), model->index(index / columns, index % columns));
        // Registering hands the cell to Qt, which owns it from then on; only the id is kept here,
        // and the cell is deleted through that id.
        m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // The static cast below is unchecked, so the role and the parent must first show that this
        // is one of this grid's own cells.
        if (!child || child->role() != QAccessible::Cell || child->parent() != this) {
            return -1;
        }
        return StringGridAccessible::childIndex(static_cast<const CellAccessible*>(child)->index());
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // indexAt expects viewport coordinates and gives an invalid index where there is no cell,
        // which becomes null.
        const QModelIndex index = grid()->indexAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(StringGridAccessible::childIndex(index)) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = grid()->currentIndex();
        return current.isValid() && grid()->hasFocus() ? child(StringGridAccessible::childIndex(current)) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters because the result is a void pointer: the table interface is a second
        // base class with its own address inside the object.
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        const QModelIndex index = grid()->model()->index(row, column);
        return index.isValid() ? child(StringGridAccessible::childIndex(index)) : nullptr;
    }
    int selectedCellCount() const override { return int(grid()->selectionModel()->selectedIndexes().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const QModelIndex& index : grid()->selectionModel()->selectedIndexes()) {
            cells << child(StringGridAccessible::childIndex(index));
        }
        return cells;
    }
    QString columnDescription(int column) const override {
        return grid()->model()->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
    }
    QString rowDescription(int row) const override {
        return grid()->model()->headerData(row, Qt::Vertical, Qt::AccessibleTextRole).toString();
    }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return grid()->model()->columnCount(); }
    int rowCount() const override { return grid()->model()->rowCount(); }
    QList<int> selectedColumns() const override {
        QList<int> columns;
        // The selection model lists a column only when all its rows are selected, so a single
        // selected cell in a taller grid yields nothing. Rows work the same way below.
        for (const QModelIndex& index : grid()->selectionModel()->selectedColumns()) {
            columns << index.column();
        }
        return columns;
    }
    QList<int> selectedRows() const override {
        QList<int> rows;
        for (const QModelIndex& index : grid()->selectionModel()->selectedRows()) {
            rows << index.row();
        }
        return rows;
    }
    bool isColumnSelected(int column) const override { return grid()->selectionModel()->isColumnSelected(column); }
    bool isRowSelected(int row) const override { return grid()->selectionModel()->isRowSelected(row); }
    // The selection is the player's, made with the keys or the mouse.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing to do, since the cache follows the model's own signals connected in the constructor.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // The unchecked cast holds because the constructor accepts nothing but a StringGrid.
    StringGrid* grid() const { return static_cast<StringGrid*>(widget()); }

    // Deletes the cells through Qt's registry, so pointers handed out earlier are dead afterwards.
    // The ids are cleared with them, or child() would look up cells that no longer exist.
    void forgetCells() {
        for (const QAccessible::Id id : std::as_const(m_cells)) {
            QAccessible::deleteAccessibleInterface(id);
        }
        m_cells.clear();
    }

    // Child number to registered id; mutable because the const child() fills it on demand.
    mutable QHash<int, QAccessible::Id> m_cells;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace

namespace StringGridAccessible {

QAccessibleInterface* factory(const QString& className, QObject* object) {
    // The cast rests on the class name alone. Null for other classes leaves them to the other
    // factories.
    if (className == QLatin1String("StringGrid") && object && object->isWidgetType()) {
        return new GridAccessible(static_cast<StringGrid*>(object));
    }
    return nullptr;
}

int childIndex(const QModelIndex& index) {
    if (!index.isValid()) {
        return -1;
    }
    // Computed in 64 bits and kept below INT_MAX, so the highest number, INT_MAX - 1, agrees with
    // the capped childCount. Row 2, column 1 of three columns gives 7.
    const qint64 number = qint64(index.row()) * index.model()->columnCount() + index.column();
    return number < INT_MAX ? int(number) : -1;
}

void notifyFocus(QAbstractItemView* grid) {
    const QModelIndex current = grid->currentIndex();
    // The same condition under which a cell's state says focused, so the event and the state
    // agree.
    if (!current.isValid() || !grid->hasFocus()) {
        return;
    }
    QAccessibleEvent event(grid, QAccessible::Focus);
    // The event names the grid and a child number; Qt finds the cell's interface through the
    // grid's child().
    event.setChild(childIndex(current));
    QAccessible::updateAccessibility(&event);
}

} // namespace StringGridAccessible
