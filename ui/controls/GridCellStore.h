#pragma once

#include "ui/controls/GridBlockTable.h"
#include "ui/controls/GridCellBlock.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>

// The text of every cell a StringGrid was ever given, addressed by column and row (neither negative).
//
// Cells are held in blocks of kBlockSize adjacent columns of one row (Block: GridCellBlock, which keeps short texts
// in the cells themselves). A block exists only while one of its cells holds text, so storage follows the cells
// written, never the grid's counts: a column that never held text costs nothing. Blocks are found through a
// table of the blocks that exist (Table: GridBlockTable). The block last used in each of a few rows is remembered,
// with the row's next block, so that a walk along the columns, as a roll makes, needs one table lookup per block
// and row rather than one per cell, and finds the next block's memory already fetched (bench/bench_grid.cpp's
// BM_ReadCells times a cell's reading against a QString's copy).
//
// The block and the table are parameters so that bench/bench_cell_store.cpp can swap either for another and time
// this very walk with it.
template <typename Block, typename Table> class BasicGridCellStore {
public:
    static constexpr int kBlockShift = Block::kShift;
    static constexpr int kBlockSize = 1 << kBlockShift;

    BasicGridCellStore() = default;
    BasicGridCellStore(const BasicGridCellStore&) = delete;
    BasicGridCellStore& operator=(const BasicGridCellStore&) = delete;
    ~BasicGridCellStore() {
        m_table.forEach([](Block* block) { delete block; });
    }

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
    void setText(int col, int row, typename Block::Text value) {
        Block* block = find(col, row);
        if (!block) {
            if (value.isEmpty() || col < 0 || row < 0) {
                return;
            }
            block = create(col, row);
        }
        const int change = block->set(col & kBlockMask, value);
        if (change != 0) {
            m_cellCount += change;
            if (block->used() == 0) {
                erase(col, row, block);
            }
        }
    }

    // The number of cells holding text.
    std::ptrdiff_t cellCount() const { return m_cellCount; }
    // The bytes of the blocks (with the C library's 16 bytes per allocation) and of the table; the texts too
    // long to be kept in their cells are not counted.
    std::size_t bytes() const { return m_blockCount * (sizeof(Block) + 16) + m_table.bytes(); }

private:
    static constexpr int kBlockMask = kBlockSize - 1;
    static constexpr std::size_t kRecentRows = 8;
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0}; // rows and columns are never negative
    static constexpr std::size_t kCacheLine = 64;

    // Every write looks its block up through here first, so an entry's blocks are never stale: a block created
    // or dropped is the entry's own.
    struct Recent {
        std::uint64_t key = kNoKey;
        Block* block = nullptr; // null: known to be absent
        Block* next = nullptr;  // the block after it in its row, or null
    };

    // Keys of adjacent blocks of a row differ by one (a column's block number never reaches the row's bits).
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

    // A walk along a row goes on into the row's next block: it is looked up now and its memory fetched while the
    // walk reads this one, which keeps a roll from waiting on memory at every block.
    void moveRecent(Recent& recent, std::uint64_t wanted) const {
        Block* block = recent.key != kNoKey && recent.key + 1 == wanted ? recent.next : m_table.find(wanted);
        Block* next = m_table.find(wanted + 1);
        if (next) {
            const auto* bytes = reinterpret_cast<const char*>(next);
            for (std::size_t offset = 0; offset < sizeof(Block); offset += kCacheLine) {
                __builtin_prefetch(bytes + offset);
            }
        }
        recent = {wanted, block, next};
    }

    Block* create(int col, int row) {
        const std::uint64_t newKey = key(col, row);
        auto* block = new Block;
        m_table.insert(newKey, block);
        ++m_blockCount;
        m_recent[std::size_t(row) % kRecentRows] = {newKey, block, m_table.find(newKey + 1)};
        return block;
    }

    void erase(int col, int row, Block* block) {
        const std::uint64_t gone = key(col, row);
        m_table.erase(gone);
        delete block;
        --m_blockCount;
        // The row's entry must not hand out the block just freed.
        Recent& recent = m_recent[std::size_t(row) % kRecentRows];
        if (recent.key == gone) {
            recent.block = nullptr;
        }
    }

    Table m_table;
    std::size_t m_blockCount = 0;
    mutable std::array<Recent, kRecentRows> m_recent;
    std::ptrdiff_t m_cellCount = 0;
};

// The grid's own store.
using GridCellStore = BasicGridCellStore<GridCellBlock, GridBlockTable<GridCellBlock>>;
