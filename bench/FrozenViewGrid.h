#pragma once

#include "ui/controls/StringGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

// The grid with its fixed column drawn the way Qt's frozen-column example draws it, for bench_grid to set
// beside the grid's own fixed pane: a second view over the same model, laid over the left edge of the
// viewport, showing column 0 and following the grid's vertical scrolling; painting, style and hover are the
// second view's. The grid's own pane stays hidden. The example hides every other column of the second view;
// here they merely lie beyond its right edge, since hiding a million columns is work of its own.
// The second view, made as Qt's frozen-column example makes it, over `grid`'s model and laid over its
// viewport (placing it is left to the caller).
inline QTableView* makeFrozenView(StringGrid& grid) {
    auto* frozen = new QTableView(&grid);
    for (QHeaderView* header : {frozen->horizontalHeader(), frozen->verticalHeader()}) {
        header->hide();
        header->setMinimumSectionSize(0);
        header->setResizeContentsPrecision(0);
    }
    frozen->horizontalHeader()->setDefaultSectionSize(StringGrid::kDefaultColWidth);
    frozen->verticalHeader()->setDefaultSectionSize(StringGrid::kDefaultRowHeight);
    frozen->setModel(grid.model());
    frozen->setSelectionModel(grid.selectionModel());
    frozen->setItemDelegate(grid.itemDelegate());
    frozen->setFocusPolicy(Qt::NoFocus);
    frozen->setFrameShape(QFrame::NoFrame);
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollMode(grid.verticalScrollMode());
    frozen->setShowGrid(grid.showGrid());
    frozen->setWordWrap(false);
    frozen->setTextElideMode(Qt::ElideNone);
    frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The shared current cell must not scroll it sideways.
    frozen->setAutoScroll(false);
    frozen->setColumnWidth(0, grid.columnWidth(0));
    grid.viewport()->stackUnder(frozen);
    QObject::connect(grid.verticalScrollBar(), &QAbstractSlider::valueChanged, frozen->verticalScrollBar(),
                     &QAbstractSlider::setValue);
    return frozen;
}

class FrozenViewGrid : public StringGrid {
public:
    explicit FrozenViewGrid(QWidget* parent = nullptr) : StringGrid(parent), m_frozen(makeFrozenView(*this)) {
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (logical == 0) {
                m_frozen->setColumnWidth(0, size);
                placeFrozenView();
            }
        });
        placeFrozenView();
    }

    QTableView* frozenView() const { return m_frozen; }

    // The grid's own count changes bring its pane back; it is kept hidden here.
    void setColCount(int count) {
        StringGrid::setColCount(count);
        placeFrozenView();
    }

protected:
    void updateGeometries() override {
        StringGrid::updateGeometries();
        placeFrozenView();
    }

private:
    void placeFrozenView() {
        if (QWidget* pane = findChild<QWidget*>(QStringLiteral("fixedColumnPane"), Qt::FindDirectChildrenOnly)) {
            pane->hide();
        }
        if (FixedCols() == 0 || ColCount() == 0) {
            m_frozen->hide();
            return;
        }
        const QRect area = viewport()->geometry();
        m_frozen->setGeometry(area.x(), area.y(), std::min(columnWidth(0), area.width()), area.height());
        m_frozen->show();
    }

    QTableView* m_frozen;
};
