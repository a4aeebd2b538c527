#include "MaskEdit.h"

namespace {
constexpr QChar kBlank = QLatin1Char('_');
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
