#pragma once

#include "ui/controls/GridBlockTable.h"
#include "ui/controls/GridCellStore.h"

#include <QString>
#include <QStringView>

#include <array>

// The grid's cell store as it would be with a QString in every cell, so that bench_cell_store can set the grid's
// cells, which keep short texts in themselves (GridCellBlock), against Qt's own string: the same table, the same
// walk, only the blocks differ.
class QStringCellBlock {
public:
    static constexpr int kShift = 5;
    static constexpr int kSize = 1 << kShift;
    // A cell takes a share of the caller's string, as a QString does.
    using Text = const QString&;

    QStringView view(int index) const { return m_cells[index]; }
    QString text(int index) const { return m_cells[index]; }

    // Empty text clears the cell. Returns how the number of cells holding text changed: -1, 0 or 1.
    int set(int index, const QString& value) {
        QString& cell = m_cells[index];
        const int change = (value.isEmpty() ? 0 : 1) - (cell.isEmpty() ? 0 : 1);
        if (value.isEmpty()) {
            cell.clear();
        } else {
            cell = value;
        }
        m_used += change;
        return change;
    }

    int used() const { return m_used; }

private:
    std::array<QString, kSize> m_cells;
    int m_used = 0;
};

using QStringCellStore = BasicGridCellStore<QStringCellBlock, GridBlockTable<QStringCellBlock>>;
