#include "ui/controls/StringGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

// The model views see: the grid's counts and cells, fixed cells flagged and coloured, and the names screen
// readers read. Structural changes go through it so that views hear of them; the grid's setCells writes to
// the store directly and leaves the model to tell views later, all together.
class StringGridModel : public QAbstractTableModel {
public:
    explicit StringGridModel(StringGrid* grid) : QAbstractTableModel(grid), m_grid(grid), m_cells(grid->m_cells) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows.count; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_cols.count; }
    int fixedCount(Qt::Orientation orientation) const { return counts(orientation).fixed; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_cells.text(index.column(), index.row());
        case Qt::AccessibleTextRole:
            // A data cell says where it is along with what it holds; an empty one would be read as nothing at all.
            if (m_cells.view(index.column(), index.row()).isEmpty()) {
                return emptyCellName(index);
            }
            return isFixed(index) ? QVariant() : QVariant(filledCellName(index));
        case Qt::BackgroundRole:
            return isFixed(index) ? QVariant(m_grid->palette().button()) : QVariant();
        case Qt::ForegroundRole:
            return isFixed(index) ? QVariant(m_grid->palette().buttonText()) : QVariant();
        default:
            return {};
        }
    }

    // The hidden headers are what screen readers take a row's or column's name from.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        const Counts& axis = counts(orientation);
        if (!axis.names || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
            return QAbstractTableModel::headerData(section, orientation, role);
        }
        return axis.names(section);
    }

    void setSectionNames(Qt::Orientation orientation, StringGrid::SectionNames names) {
        Counts& axis = counts(orientation);
        axis.names = std::move(names);
        if (axis.count > 0) {
            emit headerDataChanged(orientation, 0, axis.count - 1);
        }
    }

    // The cell's row and column names, as its editor is called: "Weapon dice, Combatant 3".
    QString cellName(const QModelIndex& index) const {
        QStringList names;
        for (const auto& [orientation, section] :
             {std::pair{Qt::Vertical, index.row()}, std::pair{Qt::Horizontal, index.column()}}) {
            const QString name = headerData(section, orientation, Qt::AccessibleTextRole).toString();
            if (!name.isEmpty()) {
                names << name;
            }
        }
        return names.join(QStringLiteral(", "));
    }

    // The path of the grid's own editor: one cell, announced at once.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || isFixed(index)) {
            return false;
        }
        m_cells.setText(index.column(), index.row(), value.toString());
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) {
            return Qt::NoItemFlags;
        }
        if (isFixed(index)) {
            return Qt::ItemIsEnabled;
        }
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    bool isFixed(const QModelIndex& index) const { return index.column() < m_cols.fixed || index.row() < m_rows.fixed; }
    bool isBlank(const QModelIndex& index) const { return m_cells.view(index.column(), index.row()).isEmpty(); }

    // Emits one dataChanged for the cells noted since the last call, if any lie inside the counts.
    void announceWritten() {
        const StringGrid::ChangedArea changed = std::exchange(m_grid->m_changed, StringGrid::ChangedArea{});
        const int right = std::min(changed.right, m_cols.count - 1);
        const int bottom = std::min(changed.bottom, m_rows.count - 1);
        if (changed.left <= right && changed.top <= bottom) {
            emit dataChanged(index(changed.top, changed.left), index(bottom, right), {Qt::DisplayRole, Qt::EditRole});
        }
    }

    // A count of 1 unfixes the first column (or row) for good.
    void setCount(Qt::Orientation orientation, int count) {
        const bool columns = orientation == Qt::Horizontal;
        Counts& axis = counts(orientation);
        if (count > axis.count) {
            columns ? beginInsertColumns({}, axis.count, count - 1) : beginInsertRows({}, axis.count, count - 1);
            axis.count = count;
            columns ? endInsertColumns() : endInsertRows();
        } else if (count < axis.count) {
            columns ? beginRemoveColumns({}, count, axis.count - 1) : beginRemoveRows({}, count, axis.count - 1);
            axis.count = count;
            columns ? endRemoveColumns() : endRemoveRows();
        }
        if (axis.count > 1 || axis.fixed == 0) {
            return;
        }
        axis.fixed = 0;
        emit dataChanged(index(0, 0), columns ? index(m_rows.count - 1, 0) : index(0, m_cols.count - 1));
    }

private:
    struct Counts {
        int count = 5;
        int fixed = 1;
        StringGrid::SectionNames names;
    };

    const Counts& counts(Qt::Orientation orientation) const { return orientation == Qt::Horizontal ? m_cols : m_rows; }
    Counts& counts(Qt::Orientation orientation) { return orientation == Qt::Horizontal ? m_cols : m_rows; }

    QString filledCellName(const QModelIndex& index) const {
        const QString name = cellName(index);
        const QString text = m_cells.text(index.column(), index.row());
        return name.isEmpty() ? text : name + QStringLiteral(", ") + text;
    }

    QString emptyCellName(const QModelIndex& index) const {
        const QString name = cellName(index);
        return name.isEmpty() ? QStringLiteral("blank") : name + QStringLiteral(", blank");
    }

    StringGrid* m_grid;
    GridCellStore& m_cells;
    Counts m_cols;
    Counts m_rows;
};

// Names each cell's editor after its cell, so that a screen reader says which cell is being typed into. A grid
// without the focus shows its selected cells in a colour of their own, halfway to the background, so that only
// the grid with the focus shows a current cell in the selection colour.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(StringGridModel* model, StringGrid* grid) : QStyledItemDelegate(grid), m_model(model), m_grid(grid) {}

    // A blank cell without a background, a selection, the focus or the mouse over it would be drawn as
    // nothing but the viewport's own background: leave it at that. Most cells of a grid are such at first.
    // A blank fixed cell (the header row, mostly) is only its button-coloured panel: the style draws that panel
    // alone, without the item's full option being read from the model and laid out for a text it does not have.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        constexpr QStyle::State kMarked = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
        if ((option.state & kMarked) || !m_model->isBlank(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        if (!m_model->isFixed(index)) {
            return;
        }
        QStyleOptionViewItem panel = option;
        panel.backgroundBrush = m_grid->palette().button();
        const QWidget* widget = option.widget ? option.widget : m_grid;
        widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QWidget* focus = QApplication::focusWidget();
        if (!(option->state & QStyle::State_Selected) || (focus && (focus == m_grid || m_grid->isAncestorOf(focus)))) {
            return;
        }
        const QColor highlight = option->palette.color(QPalette::Active, QPalette::Highlight);
        const QColor base = option->palette.color(QPalette::Active, QPalette::Base);
        const QColor dim =
            QColor::fromRgbF((highlight.redF() + base.redF()) / 2, (highlight.greenF() + base.greenF()) / 2,
                             (highlight.blueF() + base.blueF()) / 2);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            option->palette.setColor(group, QPalette::Highlight, dim);
            option->palette.setColor(group, QPalette::HighlightedText, option->palette.color(group, QPalette::Text));
        }
    }

public:
    // A text that the cell cuts, which it shows with an ellipsis, shows whole as the cell's tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid()) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* widget = cell.widget ? cell.widget : view;
        // The style keeps this much room on either side of an item's text.
        const int margin = widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect text = widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
        if (cell.fontMetrics.horizontalAdvance(cell.text) > text.width() - 2 * margin) {
            QToolTip::showText(event->globalPos(), cell.text, view->viewport(), option.rect);
        } else {
            QToolTip::hideText();
        }
        return true;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            editor->setAccessibleName(m_model->cellName(index));
        }
        return editor;
    }

private:
    StringGridModel* m_model;
    StringGrid* m_grid;
};

// Lies over the left edge of the grid's viewport and paints the fixed column there, so that it stays in
// place while the other columns scroll beneath it. Clicks on it do nothing, as on any fixed cell; the wheel
// scrolls the grid.
class FixedColumnPane : public QWidget {
public:
    explicit FixedColumnPane(StringGrid* grid) : QWidget(grid), m_grid(grid) {
        setObjectName(QStringLiteral("fixedColumnPane"));
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        m_grid->paintFixedColumn(painter, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    // The pane and the viewport share their top left corner, so the event's position holds for both.
    void wheelEvent(QWheelEvent* event) override {
        QCoreApplication::sendEvent(m_grid->viewport(), event);
        event->accept();
    }

private:
    StringGrid* m_grid;
};

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent), m_model(new StringGridModel(this)), m_fixedPane(new FixedColumnPane(this)) {
    // The headers are hidden and sized before the model arrives: a header measures its sections' captions for
    // its size hint, which a grid of a million columns, and the window's start-up, can do without.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        header->setMinimumSectionSize(0);
        header->setResizeContentsPrecision(0);
    }
    horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    setModel(m_model);
    setItemDelegate(new CellDelegate(m_model, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Pixel scrolling lets the columns slide under the fixed pane; the arrows still step a default column.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalScrollBar()->setSingleStep(kDefaultColWidth);
    setShowGrid(true);
    setWordWrap(false);
    // A text wider than its cell shows its beginning and an ellipsis, and the whole of it as the cell's tooltip: a
    // number cut at the cell's edge reads as another number.
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logicalIndex) {
        if (logicalIndex == 0) {
            layoutFixedPane();
        }
    });
    ensureCurrentOnDataCell();
    layoutFixedPane();
}

StringGrid::~StringGrid() = default;

int StringGrid::ColCount() const {
    return m_model->columnCount();
}

int StringGrid::RowCount() const {
    return m_model->rowCount();
}

int StringGrid::FixedCols() const {
    return m_model->fixedCount(Qt::Horizontal);
}

int StringGrid::FixedRows() const {
    return m_model->fixedCount(Qt::Vertical);
}

void StringGrid::setColCount(int count) {
    setCount(Qt::Horizontal, count);
}

void StringGrid::setRowCount(int count) {
    setCount(Qt::Vertical, count);
}

void StringGrid::setCount(Qt::Orientation orientation, int count) {
    if (count > (orientation == Qt::Horizontal ? kMaxColCount : kMaxRowCount)) {
        return;
    }
    // Views hear of pending writes while those cells still lie inside the counts they know.
    m_model->announceWritten();
    // Column 0 keeps its width when it stops being fixed, so that its captions stay readable.
    m_model->setCount(orientation, std::max(count, 1));
    layoutFixedPane();
    ensureCurrentOnDataCell();
}

void StringGrid::postAnnouncement() {
    m_announcePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcePosted = false;
            m_model->announceWritten();
        },
        Qt::QueuedConnection);
}

int StringGrid::ColWidths(int col) const {
    return columnWidth(col);
}

void StringGrid::setColWidths(int col, int width) {
    if (col >= 0 && col < ColCount()) {
        setColumnWidth(col, std::max(width, 0));
    }
}

void StringGrid::setSectionNames(Qt::Orientation orientation, SectionNames names) {
    m_model->setSectionNames(orientation, std::move(names));
}

bool StringGrid::isFixedCell(const QModelIndex& index) const {
    return index.isValid() && m_model->isFixed(index);
}

QModelIndex StringGrid::nearestDataCell(const QModelIndex& index) const {
    const int col = std::max(index.isValid() ? index.column() : 0, FixedCols());
    const int row = std::max(index.isValid() ? index.row() : 0, FixedRows());
    return m_model->index(row, col); // invalid when that lies outside the counts
}

void StringGrid::ensureCurrentOnDataCell() {
    const QModelIndex current = currentIndex();
    const QModelIndex wanted = nearestDataCell(current);
    if (wanted.isValid() && wanted != current) {
        selectionModel()->setCurrentIndex(wanted, QItemSelectionModel::ClearAndSelect);
    }
}

QModelIndex StringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    return next.isValid() ? nearestDataCell(next) : next;
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    if (isFixedCell(indexAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (isFixedCell(indexAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
    // A selection dragged towards the fixed cells stops at the first data column and row.
    if (event->buttons() == Qt::NoButton || ColCount() <= FixedCols() || RowCount() <= FixedRows()) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const QPointF position = event->position();
    const int left = std::max(frozenWidth(), columnViewportPosition(FixedCols()));
    const int top = rowViewportPosition(FixedRows());
    const QPointF kept(std::max(position.x(), qreal(left)), std::max(position.y(), qreal(top)));
    if (kept == position) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    QMouseEvent moved(event->type(), kept, event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    QTableView::mouseMoveEvent(&moved);
    event->setAccepted(moved.isAccepted());
}

void StringGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableView::scrollTo(index, hint);
    // A cell scrolled to the left edge would sit under the fixed pane; bring it out beside the pane.
    const int covered = frozenWidth();
    if (covered == 0 || !index.isValid() || index.column() < FixedCols()) {
        return;
    }
    const int left = columnViewportPosition(index.column());
    if (left < covered) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (covered - left));
    }
}

// The selected cells change their colour with the focus (see CellDelegate). A screen reader told only that the
// grid has the focus says what the grid is, not where in it the player is: it is told of the current cell too,
// as it is when the current cell moves, whether the player comes in by Tab or back from a cell's editor with
// Enter. After the grid's own focus event, which Qt sends once this handler is done; a screen reader that hears
// of both at once presents only the cell.
void StringGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
    QTimer::singleShot(0, this, [this] { tellFocusedCell(); });
}

// QTableView numbers its cells for screen readers as if its hidden headers were cells too, and reports the
// current cell of a grid without the focus as focused; the screen-reader layer numbers and reports them itself.
void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
    tellFocusedCell();
}

void StringGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected); // NOLINT(bugprone-parent-virtual-call)
}

void StringGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void StringGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange) {
        m_fixedPane->update();
    }
}

void StringGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0) {
        m_fixedPane->update();
    }
}

void StringGrid::paintEvent(QPaintEvent* event) {
    // The fixed pane covers column 0 and paints it itself; the view need not paint it beneath.
    const int covered = m_fixedPane->isVisible() ? frozenWidth() : 0;
    if (covered == 0) {
        QTableView::paintEvent(event);
        return;
    }
    QPaintEvent uncovered(event->region().subtracted(QRect(0, 0, covered, viewport()->height())));
    if (!uncovered.region().isEmpty()) {
        QTableView::paintEvent(&uncovered);
    }
}

void StringGrid::updateGeometries() {
    QTableView::updateGeometries();
    layoutFixedPane();
}

void StringGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (topLeft.isValid() && topLeft.column() == 0) {
        m_fixedPane->update();
    }
}

int StringGrid::frozenWidth() const {
    if (FixedCols() == 0 || ColCount() == 0) {
        return 0;
    }
    return std::min(columnWidth(0), viewport()->width());
}

void StringGrid::layoutFixedPane() {
    const int width = frozenWidth();
    if (width <= 0) {
        m_fixedPane->hide();
        return;
    }
    const QRect area = viewport()->geometry();
    m_fixedPane->setGeometry(area.x(), area.y(), width, area.height());
    m_fixedPane->raise();
    m_fixedPane->show();
    m_fixedPane->update();
}

// Paints column 0 as the viewport would at horizontal offset 0: the same option, delegate and grid lines as
// QTableView uses for its cells, at the rows' current vertical positions.
void StringGrid::paintFixedColumn(QPainter& painter, const QRect& area) const {
    painter.fillRect(area, viewport()->palette().brush(viewport()->backgroundRole()));
    const int first = rowAt(area.top());
    if (first < 0) {
        return;
    }
    int last = rowAt(area.bottom());
    if (last < 0) {
        last = RowCount() - 1;
    }
    const int gridSize = showGrid() ? 1 : 0;
    const int width = columnWidth(0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0);
        QStyleOptionViewItem cell = option;
        cell.rect = QRect(0, rowViewportPosition(row), width - gridSize, rowHeight(row) - gridSize);
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
        itemDelegateForIndex(index)->paint(&painter, cell, index);
    }
    if (gridSize == 0) {
        return;
    }
    const QRgb gridColor = static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    const QColor lineColor = QColor::fromRgba(gridColor);
    // A solid line one pixel wide is the row of pixels a filled rectangle covers, and filling is far cheaper
    // than stroking; any other line is stroked with the pen the view uses.
    const bool solid = gridStyle() == Qt::SolidLine;
    painter.setPen(QPen(lineColor, 1, gridStyle()));
    const auto drawLine = [&](QPoint from, QPoint to) {
        if (solid) {
            painter.fillRect(QRect(from, to), lineColor);
        } else {
            painter.drawLine(QLineF(from, to).translated(0.5, 0.5));
        }
    };
    const int right = std::min(area.right(), width - 1);
    for (int row = first; row <= last; ++row) {
        const int y = rowViewportPosition(row) + rowHeight(row) - gridSize;
        drawLine(QPoint(area.left(), y), QPoint(right, y));
    }
    const int bottom = std::min(area.bottom(), rowViewportPosition(last) + rowHeight(last) - 1);
    const int x = width - gridSize;
    drawLine(QPoint(x, area.top()), QPoint(x, bottom));
}
