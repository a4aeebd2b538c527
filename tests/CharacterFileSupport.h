/*
 * Turns nine plain numbers into a character and back into an array, so that a test can compare all
 * the values at once, and composes character file text. The value arrays and kKeys share one
 * order, so index 2 is Lck in each.
 */
#pragma once

#include "rules/Character.h"

#include <array>
#include <cstdint>
#include <string>

// What the character file tests of every system share.

inline const std::string kData = MURKHOLLOW_TEST_DATA;
inline const char* const kKeys[] = {"STR", "IQ", "LCK", "CON", "DEX", "CHR", "PWR", "SPD", "GLD"};

using Values = std::array<std::int32_t, 9>;

inline Values valuesOf(const TCharacter& character) {
    return {character.Str, character.IQ,  character.Lck, character.Con, character.Dex,
            character.Chr, character.Pwr, character.Spd, character.Gold};
}

// Bob, as tests/data/Bob.mkh holds him.
inline const Values kBob{12, -3, 0, 18, 7, INT32_MAX, -INT32_MAX, 5, 1800};

// The constructor still draws its 27 dice before the rolls are overwritten, which moves the
// generator or an installed script on.
inline TCharacter characterWith(const std::string& name, const Values& values) {
    TCharacter character;
    character.Name = name;
    character.Str = values[0];
    character.IQ = values[1];
    character.Lck = values[2];
    character.Con = values[3];
    character.Dex = values[4];
    character.Chr = values[5];
    character.Pwr = values[6];
    character.Spd = values[7];
    character.Gold = values[8];
    return character;
}

inline TCharacter loaded(const std::string& path) {
    TCharacter character; // rolled, so no attribute starts at 0
    character.LoadFromFile(path);
    return character;
}

// The value goes in as given, so malformed numbers work too: "0x1F" yields "STR=0x1F" and eight
// more such lines.
inline std::string fileWithEveryKey(const std::string& value) {
    std::string text = "[ATTR]\r\n";
    for (const char* key : kKeys) {
        text += std::string(key) + "=" + value + "\r\n";
    }
    return text;
}

inline const std::string kOldText = "[ATTR]\r\nSTR=1\r\n; old file\r\n";
