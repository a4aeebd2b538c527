#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// kSize adjacent cells of one row of a grid, as GridCellStore keeps them.
//
// A cell is 16 bytes. A text of up to kInlineChars UTF-16 units, as nearly every number typed into a grid or
// written by a roll is, lives in the cell itself; a longer one lives in a QString of its own that the cell points
// to. So reading a block's short texts reads the block's own memory front to back, and writing one allocates
// nothing (bench/bench_cell_store.cpp sets this against a QString in every cell).
class GridCellBlock {
public:
    static constexpr int kShift = 5;
    static constexpr int kSize = 1 << kShift;
    static constexpr qsizetype kInlineChars = 7;
    // What a cell is written from.
    using Text = QStringView;

    GridCellBlock() = default;
    GridCellBlock(const GridCellBlock&) = delete;
    GridCellBlock& operator=(const GridCellBlock&) = delete;
    ~GridCellBlock() {
        for (const Cell& cell : m_cells) {
            delete outside(cell);
        }
    }

    // Valid until the cell is written.
    QStringView view(int index) const {
        const Cell& cell = m_cells[index];
        if (cell.size != kOutside) {
            return QStringView(cell.chars, cell.size);
        }
        return QStringView(*outside(cell));
    }

    // Null for a cell without text.
    QString text(int index) const {
        const Cell& cell = m_cells[index];
        if (cell.size == 0) {
            return QString();
        }
        if (cell.size != kOutside) {
            return QString(reinterpret_cast<const QChar*>(cell.chars), cell.size);
        }
        return *outside(cell);
    }

    // Empty text clears the cell. Returns how the number of cells holding text changed: -1, 0 or 1. The value
    // may be a view of this very cell.
    int set(int index, QStringView value) {
        Cell& cell = m_cells[index];
        const int had = cell.size != 0 ? 1 : 0;
        QString* old = outside(cell);
        if (value.size() <= kInlineChars) {
            // Copied through a buffer of fixed length, read before the cell is written: a roll writes a million
            // cells, where a call of memmove costs more than the copy, and the value may lie in the cell.
            char16_t chars[kInlineChars] = {};
            for (qsizetype i = 0; i < kInlineChars; ++i) {
                if (i < value.size()) {
                    chars[i] = value.utf16()[i];
                }
            }
            std::memcpy(cell.chars, chars, sizeof chars);
            cell.size = std::uint16_t(value.size());
            delete old;
        } else if (old) {
            *old = value.toString();
        } else {
            auto* text = new QString(value.toString());
            cell.size = kOutside;
            std::memcpy(&cell.chars[kPointerAt], &text, sizeof text);
        }
        const int change = (value.isEmpty() ? 0 : 1) - had;
        m_used += change;
        return change;
    }

    // The cells holding text.
    int used() const { return m_used; }

private:
    static constexpr std::uint16_t kOutside = 0xFFFF;
    // The pointer to an outside text takes the last 8 bytes of the cell.
    static constexpr int kPointerAt = 3;

    struct alignas(8) Cell {
        std::uint16_t size = 0; // kOutside when the text is outside
        char16_t chars[kInlineChars] = {};
    };
    static_assert(sizeof(Cell) == 16);
    static_assert(offsetof(Cell, chars) + kPointerAt * sizeof(char16_t) == 8);

    static QString* outside(const Cell& cell) {
        if (cell.size != kOutside) {
            return nullptr;
        }
        QString* text = nullptr;
        std::memcpy(&text, &cell.chars[kPointerAt], sizeof text);
        return text;
    }

    std::array<Cell, kSize> m_cells;
    int m_used = 0;
};
