/*
 * Rolls a new character with 27 dice, leaving Name empty.
 */
#include "rules/Character.h"

TCharacter::TCharacter() {
    for (std::int32_t* attribute : {&Str, &IQ, &Lck, &Con, &Dex, &Chr, &Pwr, &Spd}) {
        *attribute = RollDice(3);
    }
    Gold = RollDice(3) * 100;
}
