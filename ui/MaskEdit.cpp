#include "ui/MaskEdit.h"

#include <QMouseEvent>
#include <QValidator>

namespace {

constexpr QChar kBlank = QLatin1Char('_');

// Every edit, whatever path it came by, is checked here before the field takes it; an edit found Invalid is
// dropped by the line edit itself, which restores only the state from before that edit.
class MaskCharacters : public QValidator {
public:
    explicit MaskCharacters(QLineEdit* field) : QValidator(field), m_field(field) {}

    State validate(QString& text, int& /*position*/) const override {
        const bool signsAllowed = m_field->inputMask().contains(QLatin1Char('#'));
        for (const QChar c : text) {
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
            // The mask hands over its text with empty positions as blanks or as the blank marker.
            const bool empty = c == kBlank || c == QLatin1Char(' ');
            if (!digit && !empty && !(sign && signsAllowed)) {
                return Invalid;
            }
        }
        return Acceptable;
    }

private:
    const QLineEdit* m_field;
};

} // namespace

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new MaskCharacters(this));
}

QString MaskEdit::Text() const {
    return displayText().replace(kBlank, QLatin1Char(' '));
}

void MaskEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || hasSelectedText()) {
        return;
    }
    // The line edit puts the cursor on the character boundary nearest to the click. A click on the right half
    // of a character still means that character, as the mask's block cursor shows it.
    int position = cursorPosition();
    if (position > 0 && event->position().x() < QRectF(cursorRect()).center().x()) {
        --position;
    }
    if (position >= displayText().size()) {
        const qsizetype firstBlank = displayText().indexOf(kBlank);
        if (firstBlank >= 0) {
            position = static_cast<int>(firstBlank);
        }
    }
    setCursorPosition(position);
}
