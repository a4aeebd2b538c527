#pragma once

#include "ui/GridCellBlock.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The text of every cell a StringGrid was ever given, addressed by column and row (neither negative).
//
// Cells are held in blocks of kBlockSize adjacent columns of one row (GridCellBlock, which keeps short texts in
// the cells themselves). A block exists only while one of its cells holds text, so storage follows the cells
// written, never the grid's counts: a column that never held text costs nothing. Blocks are found through an
// open-addressing table (linear probing, at most half full) of the blocks that exist. The block last used in each of a
// few rows is remembered, with the row's next block, so that a walk along the columns, as a roll makes, needs one table
// lookup per block and row rather than one per cell, and finds the next block's memory already fetched
// (bench/bench_grid.cpp's BM_ReadCells times a cell's reading against a QString's copy).
class GridCellStore {
public:
    static constexpr int kBlockShift = GridCellBlock::kShift;
    static constexpr int kBlockSize = 1 << kBlockShift;

    GridCellStore() = default;
    GridCellStore(const GridCellStore&) = delete;
    GridCellStore& operator=(const GridCellStore&) = delete;
    ~GridCellStore();

    // Empty for a cell never written, and for negative coordinates.
    QString text(int col, int row) const {
        const Block* block = find(col, row);
        return block ? block->text(col & kBlockMask) : QString();
    }

    // The same text without a copy, for reading many cells fast; it stays valid until the cell is written.
    QStringView view(int col, int row) const {
        const Block* block = find(col, row);
        return block ? block->view(col & kBlockMask) : QStringView();
    }

    // Writing empty text clears the cell. Negative coordinates are ignored.
    void setText(int col, int row, QStringView value) {
        Block* block = find(col, row);
        if (!block) {
            if (value.isEmpty() || col < 0 || row < 0) {
                return;
            }
            block = create(col, row);
        }
        const int change = block->set(col & kBlockMask, value);
        if (change != 0) {
            countChange(col, row, *block, change);
        }
    }

    // The number of cells holding text.
    std::ptrdiff_t cellCount() const { return m_cellCount; }
    // The bytes of the blocks (with the C library's 16 bytes per allocation) and of the table; the texts too
    // long to be kept in their cells are not counted.
    std::size_t bytes() const { return m_blockCount * (sizeof(Block) + 16) + m_slots.size() * sizeof(Slot); }

private:
    static constexpr int kBlockMask = kBlockSize - 1;
    static constexpr std::size_t kRecentRows = 8;
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0}; // rows and columns are never negative

    using Block = GridCellBlock;

    struct Slot {
        std::uint64_t key = kNoKey;
        Block* block = nullptr;
    };

    // Every write looks its block up through here first, so an entry's blocks are never stale: a block created
    // or dropped is the entry's own.
    struct Recent {
        std::uint64_t key = kNoKey;
        Block* block = nullptr; // null: known to be absent
        Block* next = nullptr;  // the block after it in its row, or null
    };

    static std::uint64_t key(int col, int row) {
        return (std::uint64_t(std::uint32_t(row)) << 32) | std::uint32_t(col >> kBlockShift);
    }

    Block* find(int col, int row) const {
        if (col < 0 || row < 0) {
            return nullptr;
        }
        const std::uint64_t wanted = key(col, row);
        Recent& recent = m_recent[std::size_t(row) % kRecentRows];
        if (recent.key != wanted) {
            moveRecent(recent, wanted);
        }
        return recent.block;
    }
    void moveRecent(Recent& recent, std::uint64_t wanted) const;

    std::size_t home(std::uint64_t key) const;
    Block* lookup(std::uint64_t wanted) const;
    void place(std::uint64_t newKey, Block* block);
    Block* create(int col, int row);
    void countChange(int col, int row, const Block& block, int change);
    void erase(int col, int row);

    std::vector<Slot> m_slots; // a power of two in size, or empty
    int m_shift = 64;          // 64 - log2(m_slots.size())
    std::size_t m_blockCount = 0;
    mutable std::array<Recent, kRecentRows> m_recent;
    std::ptrdiff_t m_cellCount = 0;
};
