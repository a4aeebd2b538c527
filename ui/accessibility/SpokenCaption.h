#pragma once

#include <QString>

// A caption as a screen reader should say it, without the blanks and colon that end it on screen:
// "Weapon dice : " is said "Weapon dice", "Strength :" is said "Strength".
inline QString spokenCaption(QString caption) {
    while (!caption.isEmpty() && (caption.back().isSpace() || caption.back() == QLatin1Char(':'))) {
        caption.chop(1);
    }
    return caption;
}
