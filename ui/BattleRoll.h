#pragma once

#include <cstdint>

class StringGrid;

// One combat round for the party in grid. For every data column, left to right: rows 1 to 4 are read (personal
// adds, weapon dice, weapon adds, multiplier; blank is 0), the weapon's dice are rolled even when the
// multiplier is 0, and personal adds + multiplier x (weapon adds + dice) is written to row 5. Returns the sum of
// all columns. Arithmetic wraps in 32 bits.
//
// A cell that is not an integer raises the conversion error: the columns before it keep their new totals and no
// later column is touched.
std::int32_t rollParty(StringGrid& grid);
