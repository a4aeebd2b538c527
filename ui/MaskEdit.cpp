#include "MaskEdit.h"

namespace {
constexpr QChar kBlank = QLatin1Char('_');
}

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {
    // Whatever way text arrives (keys, input methods, paste, drop), an edit that let in anything else is undone.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!holdsOnlyAllowedCharacters()) {
            undo();
        }
    });
}

QString MaskEdit::Text() const {
    return displayText().replace(kBlank, QLatin1Char(' '));
}

void MaskEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    const qsizetype firstBlank = displayText().indexOf(kBlank);
    if (firstBlank >= 0 && cursorPosition() > firstBlank && !hasSelectedText()) {
        setCursorPosition(static_cast<int>(firstBlank));
    }
}

bool MaskEdit::holdsOnlyAllowedCharacters() const {
    const bool signsAllowed = inputMask().contains(QLatin1Char('#'));
    for (const QChar c : displayText()) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
        if (!digit && c != kBlank && !(sign && signsAllowed)) {
            return false;
        }
    }
    return true;
}
