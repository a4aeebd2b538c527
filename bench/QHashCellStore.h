#pragma once

#include "ui/controls/GridCellBlock.h"
#include "ui/controls/GridCellStore.h"

#include <QHash>

#include <cstddef>
#include <cstdint>

// The blocks of the grid's cell store found through a QHash instead of its own table (GridBlockTable), so that
// bench_cell_store can set the two side by side: the same blocks, the same walk, only the table differs.
template <typename Block> class QHashBlockTable {
public:
    Block* find(std::uint64_t wanted) const { return m_blocks.value(wanted, nullptr); }
    void insert(std::uint64_t newKey, Block* block) { m_blocks.insert(newKey, block); }
    void erase(std::uint64_t gone) { m_blocks.remove(gone); }

    template <typename Visit> void forEach(Visit visit) const {
        for (Block* block : m_blocks) {
            visit(block);
        }
    }

    // As far as it can be told from outside QHash: it keeps two buckets for every entry it has room for, in spans
    // of 128 buckets; a span holds a byte of index per bucket and an array of the entries in use.
    std::size_t bytes() const {
        constexpr std::size_t kMallocOverhead = 16;
        constexpr std::size_t kBucketsPerSpan = 128;
        constexpr std::size_t kSpanBytes = kBucketsPerSpan + sizeof(void*) + 8;
        constexpr std::size_t kEntryBytes = sizeof(std::uint64_t) + sizeof(Block*);
        const std::size_t spans = (std::size_t(m_blocks.capacity()) * 2 + kBucketsPerSpan - 1) / kBucketsPerSpan;
        return spans * (kSpanBytes + kMallocOverhead) + std::size_t(m_blocks.size()) * kEntryBytes;
    }

private:
    QHash<std::uint64_t, Block*> m_blocks;
};

using QHashCellStore = BasicGridCellStore<GridCellBlock, QHashBlockTable<GridCellBlock>>;
