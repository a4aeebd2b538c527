#include "ui/GridCellStore.h"

#include <algorithm>
#include <bit>

namespace {

// Eight consecutive blocks of a row share a run of eight adjacent slots, so that a walk along a row finds
// its next blocks in table memory it has just read; the runs themselves are spread by a Fibonacci hash.
constexpr int kRunShift = 3;
constexpr std::uint64_t kRunMask = (std::uint64_t{1} << kRunShift) - 1;
constexpr std::size_t kFirstTableSize = 16;
constexpr std::size_t kCacheLine = 64;

} // namespace

GridCellStore::~GridCellStore() {
    for (const Slot& slot : m_slots) {
        delete slot.block;
    }
}

std::size_t GridCellStore::home(std::uint64_t key) const {
    const std::uint64_t spread = ((key >> kRunShift) * 0x9E3779B97F4A7C15ull) >> m_shift;
    return std::size_t((spread & ~kRunMask) | (key & kRunMask));
}

GridCellStore::Block* GridCellStore::lookup(std::uint64_t wanted) const {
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

// A walk along a row goes on into the row's next block: it is looked up now and its memory fetched while the
// walk reads this one, which keeps a roll from waiting on memory at every block. Keys of adjacent blocks of a
// row differ by one (a column's block number never reaches the row's bits).
void GridCellStore::moveRecent(Recent& recent, std::uint64_t wanted) const {
    Block* block = recent.key != kNoKey && recent.key + 1 == wanted ? recent.next : lookup(wanted);
    Block* next = lookup(wanted + 1);
    if (next) {
        const auto* bytes = reinterpret_cast<const char*>(next);
        for (std::size_t offset = 0; offset < sizeof(Block); offset += kCacheLine) {
            __builtin_prefetch(bytes + offset);
        }
    }
    recent = {wanted, block, next};
}

void GridCellStore::place(std::uint64_t newKey, Block* block) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = home(newKey);
    while (m_slots[i].key != kNoKey) {
        i = (i + 1) & mask;
    }
    m_slots[i] = {newKey, block};
}

GridCellStore::Block* GridCellStore::create(int col, int row) {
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

void GridCellStore::countChange(int col, int row, const Block& block, int change) {
    m_cellCount += change;
    if (block.used() == 0) {
        erase(col, row);
    }
}

void GridCellStore::erase(int col, int row) {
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
