/*
 * Fills a party grid's caption column, computes a combat round column by column and words the
 * outcome. The grid carries the state between the calls: rollParty reads rows 1 to 4 and leaves
 * totals in row 5, and partyResultText reads them back from there, so it belongs after a roll. The
 * grand total is passed in as an argument, not summed again from row 5.
 */
#include "ui/pages/BattlePage.h"

#include "rules/Dice.h"
#include "ui/accessibility/SpokenCaption.h"
#include "ui/controls/StringGrid.h"
#include "ui/pages/EntryText.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int kCaptionWidth = 100;

// Rows 1 to 5 of the caption column.
const std::array<const char*, 5> kCaptions = {
    "Personal adds : ", "Weapon dice : ", "Weapon adds : ", "Weapon mult.  : ", "Combat total : "};

QString rowName(int row) {
    if (row < 1 || row > int(kCaptions.size())) {
        return {};
    }
    return spokenCaption(QString::fromLatin1(kCaptions[row - 1]));
}

QString columnName(int col) {
    return col >= 1 ? QStringLiteral("Combatant %1").arg(col) : QString();
}

// Adding as unsigned makes overflow wrap, where signed overflow would be undefined: 2147483647 + 1
// gives -2147483648.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrappingMultiply(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The text of each total a roll writes. Totals repeat across the columns of a big battle, so each value is
// converted once rather than once a column: a direct-mapped cache that keeps the text of the last value seen in
// each slot.
class TotalTexts {
public:
    // The reference points into the cache and holds only until another value takes the same slot,
    // so use or copy it before the next call.
    const QString& of(std::int32_t value) {
        // The cast keeps the slot number non-negative: -1 becomes 4294967295 and lands in slot
        // 1023. Values 5 and 1029 share slot 5 and evict each other.
        Slot& slot = m_slots[static_cast<std::uint32_t>(value) % kSlots];
        // A fresh slot already holds value 0, so without the null test a total of 0 would come
        // back with no text.
        if (slot.text.isNull() || slot.value != value) {
            slot = {value, toText(value)};
        }
        return slot.text;
    }

private:
    static constexpr std::uint32_t kSlots = 1024;
    struct Slot {
        std::int32_t value = 0;
        QString text;
    };
    std::array<Slot, kSlots> m_slots;
};

} // namespace

void prepareBattleGrid(StringGrid& grid) {
    grid.setColWidths(0, kCaptionWidth);
    for (int row = 1; row <= int(kCaptions.size()); ++row) {
        grid.setCells(0, row, QString::fromLatin1(kCaptions[row - 1]));
    }
    grid.setSectionNames(Qt::Vertical, rowName);
    grid.setSectionNames(Qt::Horizontal, columnName);
}

std::int32_t rollParty(StringGrid& grid) {
    const auto totals = std::make_unique<TotalTexts>();
    std::int32_t grandTotal = 0;
    const int cols = grid.ColCount();
    for (int col = 1; col < cols; ++col) {
        const std::int32_t personalAdds = ReadIntegerEntry(grid.cellView(col, 1));
        const std::int32_t weaponDice = ReadIntegerEntry(grid.cellView(col, 2));
        const std::int32_t weaponAdds = ReadIntegerEntry(grid.cellView(col, 3));
        const std::int32_t multiplier = ReadIntegerEntry(grid.cellView(col, 4));
        // With personal adds 5, multiplier 2, weapon adds 3 and dice 7, the total is 5 + 2 x (3 +
        // 7) = 25.
        const std::int32_t ColumnTotal =
            wrappingAdd(personalAdds, wrappingMultiply(multiplier, wrappingAdd(weaponAdds, RollDice(weaponDice))));
        grid.setCells(col, 5, totals->of(ColumnTotal));
        grandTotal = wrappingAdd(grandTotal, ColumnTotal);
    }
    return grandTotal;
}

QString partyResultText(const QString& party, const StringGrid& grid, std::int32_t total) {
    constexpr int kSpokenColumns = 20;
    QString text = QStringLiteral("%1 total: %2.").arg(party, toText(total));
    const int combatants = grid.ColCount() - 1;
    if (combatants < 1) {
        return text;
    }
    QStringList totals;
    for (int col = 1; col <= std::min(combatants, kSpokenColumns); ++col) {
        totals << grid.Cells(col, 5);
    }
    text += QStringLiteral(" Combat totals: ") + totals.join(QStringLiteral(", "));
    // For 25 combatants the loop lists columns 1 to 20 and this adds ", and 5 more".
    if (combatants > kSpokenColumns) {
        text += QStringLiteral(", and %1 more").arg(combatants - kSpokenColumns);
    }
    return text + QLatin1Char('.');
}
