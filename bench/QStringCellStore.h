#pragma once

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// The grid's cell store (GridCellStore) as it would be with a QString in every cell, so that bench_cell_store
// can set the grid's cells, which keep short texts in themselves, against Qt's own string: the same blocks,
// the same open-addressing table, the same recent-block cache; only the cells differ.
class QStringCellStore {
public:
    static constexpr int kBlockShift = 5;
    static constexpr int kBlockSize = 1 << kBlockShift;

    QStringCellStore() = default;
    QStringCellStore(const QStringCellStore&) = delete;
    QStringCellStore& operator=(const QStringCellStore&) = delete;
    ~QStringCellStore();

    // Empty for a cell never written, and for negative coordinates.
    QString text(int col, int row) const {
        const Block* block = find(col, row);
        return block ? block->cells[col & kBlockMask] : QString();
    }

    // The same text without a copy, for reading many cells fast; it stays valid until the cell is written.
    QStringView view(int col, int row) const {
        const Block* block = find(col, row);
        return block ? QStringView(block->cells[col & kBlockMask]) : QStringView();
    }

    // Writing empty text clears the cell. Negative coordinates are ignored.
    void setText(int col, int row, const QString& value) {
        const bool hasText = !value.isEmpty();
        Block* block = find(col, row);
        if (!block) {
            if (!hasText || col < 0 || row < 0) {
                return;
            }
            block = create(col, row);
        }
        QString& cell = block->cells[col & kBlockMask];
        const bool hadText = !cell.isEmpty();
        if (hasText) {
            cell = value;
        } else {
            cell.clear();
        }
        if (hadText != hasText) {
            countChange(col, row, *block, hasText ? 1 : -1);
        }
    }

    // The number of cells holding text.
    std::ptrdiff_t cellCount() const { return m_cellCount; }
    // The bytes of the blocks (with the C library's 16 bytes per allocation) and of the table; the text
    // itself is not counted.
    std::size_t bytes() const { return m_blockCount * (sizeof(Block) + 16) + m_slots.size() * sizeof(Slot); }

private:
    static constexpr int kBlockMask = kBlockSize - 1;
    static constexpr std::size_t kRecentRows = 8;
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0}; // rows and columns are never negative

    struct Block {
        std::array<QString, kBlockSize> cells;
        int used = 0; // cells of the block holding text
    };

    struct Slot {
        std::uint64_t key = kNoKey;
        Block* block = nullptr;
    };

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
        Block* block = recent.key != kNoKey && recent.key + 1 == wanted ? recent.next : lookup(wanted);
        Block* next = lookup(wanted + 1);
        if (next) {
            const auto* bytes = reinterpret_cast<const char*>(next);
            for (std::size_t offset = 0; offset < sizeof(Block); offset += 64) {
                __builtin_prefetch(bytes + offset);
            }
        }
        recent = {wanted, block, next};
    }

    // As in GridCellStore: eight consecutive blocks of a row share a run of eight adjacent slots.
    static constexpr int kRunShift = 3;
    static constexpr std::uint64_t kRunMask = (std::uint64_t{1} << kRunShift) - 1;
    static constexpr std::size_t kFirstTableSize = 16;

    std::size_t home(std::uint64_t key) const;
    Block* lookup(std::uint64_t wanted) const;
    void place(std::uint64_t newKey, Block* block);
    Block* create(int col, int row);
    void countChange(int col, int row, Block& block, int change);
    void erase(int col, int row);

    std::vector<Slot> m_slots; // a power of two in size, or empty
    int m_shift = 64;          // 64 - log2(m_slots.size())
    std::size_t m_blockCount = 0;
    mutable std::array<Recent, kRecentRows> m_recent;
    std::ptrdiff_t m_cellCount = 0;
};

inline QStringCellStore::~QStringCellStore() {
    for (const Slot& slot : m_slots) {
        delete slot.block;
    }
}

inline std::size_t QStringCellStore::home(std::uint64_t key) const {
    const std::uint64_t spread = ((key >> kRunShift) * 0x9E3779B97F4A7C15ull) >> m_shift;
    return std::size_t((spread & ~kRunMask) | (key & kRunMask));
}

inline QStringCellStore::Block* QStringCellStore::lookup(std::uint64_t wanted) const {
    if (m_slots.empty()) {
        return nullptr;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = home(wanted);; i = (i + 1) & mask) {
        if (m_slots[i].key == wanted) {
            return m_slots[i].block;
        }
        if (m_slots[i].key == kNoKey) {
            return nullptr;
        }
    }
}

inline void QStringCellStore::place(std::uint64_t newKey, Block* block) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = home(newKey);
    while (m_slots[i].key != kNoKey) {
        i = (i + 1) & mask;
    }
    m_slots[i] = {newKey, block};
}

inline QStringCellStore::Block* QStringCellStore::create(int col, int row) {
    if ((m_blockCount + 1) * 2 > m_slots.size()) {
        std::vector<Slot> old(std::max(kFirstTableSize, m_slots.size() * 2));
        old.swap(m_slots);
        m_shift = 64 - std::countr_zero(m_slots.size());
        for (const Slot& slot : old) {
            if (slot.key != kNoKey) {
                place(slot.key, slot.block);
            }
        }
    }
    const std::uint64_t newKey = key(col, row);
    auto* block = new Block;
    place(newKey, block);
    ++m_blockCount;
    m_recent[std::size_t(row) % kRecentRows] = {newKey, block, lookup(newKey + 1)};
    return block;
}

inline void QStringCellStore::countChange(int col, int row, Block& block, int change) {
    block.used += change;
    m_cellCount += change;
    if (block.used == 0) {
        erase(col, row);
    }
}

inline void QStringCellStore::erase(int col, int row) {
    const std::uint64_t gone = key(col, row);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = home(gone);
    while (m_slots[hole].key != gone) {
        hole = (hole + 1) & mask;
    }
    delete m_slots[hole].block;
    --m_blockCount;
    // Backward-shift deletion: a later member of the probe run moves into the hole unless its home lies
    // after the hole (cyclically, up to where it sits), where the move would put it before its home.
    for (std::size_t next = (hole + 1) & mask; m_slots[next].key != kNoKey; next = (next + 1) & mask) {
        const std::size_t wantedAt = home(m_slots[next].key);
        const bool homeAfterHole =
            hole <= next ? (wantedAt > hole && wantedAt <= next) : (wantedAt > hole || wantedAt <= next);
        if (!homeAfterHole) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = Slot{};
    Recent& recent = m_recent[std::size_t(row) % kRecentRows];
    if (recent.key == gone) {
        recent.block = nullptr;
    }
}
