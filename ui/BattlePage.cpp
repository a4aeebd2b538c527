/*
 * Labels column 0 of the battle grid and computes a combat round from the columns to its right.
 * Caption order and the row numbers read by the roll are tied only by position, so they must
 * change together. Neither function reads cells the other writes.
 */
#include "BattlePage.h"

#include "Dice.h"
#include "EntryText.h"
#include "IntegerText.h"
#include "StringGrid.h"

#include <array>
#include <string>

namespace {

constexpr int kCaptionWidth = 100;

// Rows 1 to 5 of the caption column.
const std::array<const char*, 5> kCaptions = {
    "Personal adds : ", "Weapon dice : ", "Weapon adds : ", "Weapon mult.  : ", "Combat total : "};

// Signed overflow is undefined in C++, so the sum is taken unsigned: 2147483647 + 1 becomes
// -2147483648.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrappingMultiply(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

} // namespace

void prepareBattleGrid(StringGrid& grid) {
    grid.setColWidths(0, kCaptionWidth);
    for (int row = 1; row <= int(kCaptions.size()); ++row) {
        grid.setCells(0, row, QString::fromLatin1(kCaptions[row - 1]));
    }
}

std::int32_t rollParty(StringGrid& grid) {
    std::int32_t grandTotal = 0;
    const int cols = grid.ColCount();
    for (int col = 1; col < cols; ++col) {
        const std::int32_t personalAdds = readEntry(grid.cellView(col, 1));
        const std::int32_t weaponDice = readEntry(grid.cellView(col, 2));
        const std::int32_t weaponAdds = readEntry(grid.cellView(col, 3));
        const std::int32_t multiplier = readEntry(grid.cellView(col, 4));
        // With personal adds 3, multiplier 2, weapon adds 4 and dice totalling 10, this gives 3 +
        // 2 x 14 = 31.
        const std::int32_t ColumnTotal =
            wrappingAdd(personalAdds, wrappingMultiply(multiplier, wrappingAdd(weaponAdds, RollDice(weaponDice))));
        const std::string total = IntToStr(ColumnTotal);
        // The view does not own its characters, so total must outlive this call.
        grid.setCells(col, 5, QLatin1StringView(total.data(), static_cast<qsizetype>(total.size())));
        grandTotal = wrappingAdd(grandTotal, ColumnTotal);
    }
    return grandTotal;
}
