#pragma once

#include "ui/GridCellBlock.h"

#include <QHash>
#include <QString>
#include <QtAlgorithms>

#include <array>
#include <cstddef>
#include <cstdint>

// The grid's cell store (GridCellStore) with its blocks found through a QHash instead of its own table, so
// that bench_cell_store can set the two side by side; the same blocks, the same recent-block cache.
//
// Cells are held in blocks of kBlockSize adjacent columns of one row. A block exists only while one of its
// cells holds text, so storage follows the cells written, never the grid's counts: a column that never held
// text costs nothing. Blocks are found through a QHash keyed by row and block. The block last used in each
// of a few rows is remembered, so that a walk along the columns, as a roll makes, needs one hash lookup per
// block and row rather than one per cell.
class QHashCellStore {
public:
    static constexpr int kBlockShift = GridCellBlock::kShift;
    static constexpr int kBlockSize = 1 << kBlockShift;

    QHashCellStore() = default;
    QHashCellStore(const QHashCellStore&) = delete;
    QHashCellStore& operator=(const QHashCellStore&) = delete;
    ~QHashCellStore();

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
    // The bytes of the blocks and of the hash (with the C library's 16 bytes per allocation), as far as they
    // can be told from outside QHash; the texts too long to be kept in their cells are not counted.
    std::size_t bytes() const;

private:
    static constexpr int kBlockMask = kBlockSize - 1;
    static constexpr std::size_t kRecentRows = 8;
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0}; // rows and columns are never negative

    using Block = GridCellBlock;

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

    // As GridCellStore's: a walk along a row has the row's next block looked up and fetched ahead.
    void moveRecent(Recent& recent, std::uint64_t wanted) const {
        Block* block = recent.key != kNoKey && recent.key + 1 == wanted ? recent.next : m_blocks.value(wanted, nullptr);
        Block* next = m_blocks.value(wanted + 1, nullptr);
        if (next) {
            const auto* bytes = reinterpret_cast<const char*>(next);
            for (std::size_t offset = 0; offset < sizeof(Block); offset += 64) {
                __builtin_prefetch(bytes + offset);
            }
        }
        recent = {wanted, block, next};
    }

    Block* create(int col, int row);
    void countChange(int col, int row, Block& block, int change);

    QHash<std::uint64_t, Block*> m_blocks;
    mutable std::array<Recent, kRecentRows> m_recent;
    std::ptrdiff_t m_cellCount = 0;
};

inline QHashCellStore::~QHashCellStore() {
    qDeleteAll(m_blocks);
}

inline std::size_t QHashCellStore::bytes() const {
    constexpr std::size_t kMallocOverhead = 16;
    // QHash keeps two buckets for every entry it has room for, in spans of 128 buckets; a span holds a byte of
    // index per bucket and an array of the entries in use.
    constexpr std::size_t kBucketsPerSpan = 128;
    constexpr std::size_t kSpanBytes = kBucketsPerSpan + sizeof(void*) + 8;
    constexpr std::size_t kEntryBytes = sizeof(std::uint64_t) + sizeof(Block*);
    const std::size_t spans = (std::size_t(m_blocks.capacity()) * 2 + kBucketsPerSpan - 1) / kBucketsPerSpan;
    const std::size_t table = spans * (kSpanBytes + kMallocOverhead) + std::size_t(m_blocks.size()) * kEntryBytes;
    return std::size_t(m_blocks.size()) * (sizeof(Block) + kMallocOverhead) + table;
}

inline QHashCellStore::Block* QHashCellStore::create(int col, int row) {
    const std::uint64_t newKey = key(col, row);
    auto* block = new Block;
    m_blocks.insert(newKey, block);
    m_recent[std::size_t(row) % kRecentRows] = {newKey, block, m_blocks.value(newKey + 1, nullptr)};
    return block;
}

inline void QHashCellStore::countChange(int col, int row, Block& block, int change) {
    m_cellCount += change;
    if (block.used() != 0) {
        return;
    }
    const std::uint64_t gone = key(col, row);
    m_blocks.remove(gone);
    delete &block;
    // The cache must not hand out the block just freed.
    Recent& recent = m_recent[std::size_t(row) % kRecentRows];
    if (recent.key == gone) {
        recent.block = nullptr;
    }
}
