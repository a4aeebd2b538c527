#pragma once

#include <QString>

#include <cstdint>

class StringGrid;

// The Battle page's party grids. Column 0 is the caption column; every other column is one combatant, with
// the personal adds in row 1, the weapon's number of dice in row 2, the weapon's adds in row 3, its multiplier
// in row 4 and the combat total, written by a roll, in row 5. Row 0 is a blank header row.

// Sets the caption column up: 100 pixels wide, the captions of rows 1 to 5. Screen readers call the rows by
// their captions and the columns "Combatant 1", "Combatant 2", ...
void prepareBattleGrid(StringGrid& grid);

// One combat round for the party in grid. For every data column, left to right: rows 1 to 4 are read (blank
// is 0), the weapon's dice are rolled even when the multiplier is 0, and personal adds + multiplier x (weapon
// adds + dice) is written to row 5. Returns the sum of all columns. Arithmetic wraps in 32 bits.
//
// A cell that is not an integer raises the conversion error: the columns before it keep their new totals and no
// later column is touched.
std::int32_t rollParty(StringGrid& grid);

// What a roll of the party came to, as a screen reader says it: "First party total: 57. Combat totals: 10, 12,
// 35." Past the first 20 combatants it says only how many more there are.
QString partyResultText(const QString& party, const StringGrid& grid, std::int32_t total);
