#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// The blocks of a GridCellStore by their keys: an open-addressing table (linear probing, at most half full) of
// the blocks that exist. It holds the pointers; the store owns the blocks.
//
// Eight consecutive blocks of a row share a run of eight adjacent slots, so that a walk along a row finds its next
// blocks in table memory it has just read; the runs themselves are spread by a Fibonacci hash.
template <typename Block> class GridBlockTable {
public:
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

    // Null when there is no block of that key.
    Block* find(std::uint64_t wanted) const {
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

    // For a key the table does not hold.
    void insert(std::uint64_t newKey, Block* block) {
        if ((m_count + 1) * 2 > m_slots.size()) {
            std::vector<Slot> old(std::max(kFirstSize, m_slots.size() * 2));
            old.swap(m_slots);
            m_shift = 64 - std::countr_zero(m_slots.size());
            for (const Slot& slot : old) {
                if (slot.key != kNoKey) {
                    place(slot.key, slot.block);
                }
            }
        }
        place(newKey, block);
        ++m_count;
    }

    // For a key the table holds.
    void erase(std::uint64_t gone) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t hole = home(gone);
        while (m_slots[hole].key != gone) {
            hole = (hole + 1) & mask;
        }
        --m_count;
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
    }

    template <typename Visit> void forEach(Visit visit) const {
        for (const Slot& slot : m_slots) {
            if (slot.key != kNoKey) {
                visit(slot.block);
            }
        }
    }

    // The table's own bytes, without the blocks.
    std::size_t bytes() const { return m_slots.size() * sizeof(Slot); }

private:
    static constexpr int kRunShift = 3;
    static constexpr std::uint64_t kRunMask = (std::uint64_t{1} << kRunShift) - 1;
    static constexpr std::size_t kFirstSize = 16;

    struct Slot {
        std::uint64_t key = kNoKey;
        Block* block = nullptr;
    };

    std::size_t home(std::uint64_t key) const {
        const std::uint64_t spread = ((key >> kRunShift) * 0x9E3779B97F4A7C15ull) >> m_shift;
        return std::size_t((spread & ~kRunMask) | (key & kRunMask));
    }

    void place(std::uint64_t newKey, Block* block) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = home(newKey);
        while (m_slots[i].key != kNoKey) {
            i = (i + 1) & mask;
        }
        m_slots[i] = {newKey, block};
    }

    std::vector<Slot> m_slots; // a power of two in size, or empty
    int m_shift = 64;          // 64 - log2(m_slots.size())
    std::size_t m_count = 0;
};
