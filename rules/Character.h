#pragma once

#include "rules/Dice.h"

#include <cstdint>
#include <string>

// A player character: eight attributes, a purse of gold and a name. Constructing one rolls it.
//
// The values are always taken in one order: Str, IQ, Lck, Con, Dex, Chr, Pwr, Spd, Gold. Rolling, the
// character file and the Character page all follow it.
class TCharacter {
public:
    // Rolls the eight attributes with three dice each, in the order above, then the gold: three dice times 100.
    TCharacter();

    // Writes the nine values to "<folder>/<Name>.mkh", the folder being characterFolder(): the program's directory
    // or, in a build for a system-wide install, the player's data folder (made by the first save).
    // Raises Exception "Unable to write to <path>" when the file cannot be written; the file is then unchanged.
    void SaveToFile() const;

    // Replaces the nine values from the character file at path (any directory, any extension) and takes Name
    // from the file name up to its first ".". Never fails: what cannot be read reads as 0.
    void LoadFromFile(const std::string& path);

    std::int32_t Str = 0;
    std::int32_t IQ = 0;
    std::int32_t Lck = 0;
    std::int32_t Con = 0;
    std::int32_t Dex = 0;
    std::int32_t Chr = 0;
    std::int32_t Pwr = 0;
    std::int32_t Spd = 0;
    std::int32_t Gold = 0;
    std::string Name;
};
