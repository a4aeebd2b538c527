#include "ui/controls/MaskEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>

namespace {

constexpr QChar kBlank = QLatin1Char('_');

bool takes(const QString& text, bool signsAllowed) {
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
        // The mask hands over its text with empty positions as blanks or as the blank marker.
        const bool empty = c == kBlank || c == QLatin1Char(' ');
        if (!digit && !empty && !(sign && signsAllowed)) {
            return false;
        }
    }
    return true;
}

// Sets what an edit brings in for as long as the edit runs.
class Entering {
public:
    Entering(QString& slot, const QString& text) : m_slot(slot) { m_slot = text; }
    ~Entering() { m_slot.clear(); }
    Entering(const Entering&) = delete;
    Entering& operator=(const Entering&) = delete;

private:
    QString& m_slot;
};

QString pastedText(QClipboard::Mode mode = QClipboard::Clipboard) {
    return QGuiApplication::clipboard()->text(mode);
}

} // namespace

// Every edit, whatever path it came by, is checked here before the field takes it; an edit found Invalid is
// dropped by the line edit itself, which restores the state from before that edit.
class MaskCharacters : public QValidator {
public:
    explicit MaskCharacters(MaskEdit* field) : QValidator(field), m_field(field) {}

    State validate(QString& text, int& /*position*/) const override {
        const bool signsAllowed = m_field->inputMask().contains(QLatin1Char('#'));
        return takes(text, signsAllowed) && takes(m_field->m_entering, signsAllowed) ? Acceptable : Invalid;
    }

private:
    const MaskEdit* m_field;
};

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

void MaskEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        selectAll();
    }
}

void MaskEdit::keyPressEvent(QKeyEvent* event) {
    QString text;
    if (event == QKeySequence::Paste) {
        text = pastedText();
    } else {
        for (const QChar c : event->text()) {
            if (c.isPrint()) {
                text += c;
            }
        }
    }
    const Entering entering(m_entering, text);
    QLineEdit::keyPressEvent(event);
}

void MaskEdit::inputMethodEvent(QInputMethodEvent* event) {
    // The line edit deletes the selection as soon as a composition starts: a composition of characters the
    // field refuses does not start.
    if (event->commitString().isEmpty() && !takes(event->preeditString(), inputMask().contains(QLatin1Char('#')))) {
        event->accept();
        return;
    }
    const Entering entering(m_entering, event->commitString());
    QLineEdit::inputMethodEvent(event);
}

void MaskEdit::dropEvent(QDropEvent* event) {
    const Entering entering(m_entering, event->mimeData() ? event->mimeData()->text() : QString());
    QLineEdit::dropEvent(event);
}

// The middle button pastes the X11 selection.
void MaskEdit::mouseReleaseEvent(QMouseEvent* event) {
    const bool pastes = event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection();
    const Entering entering(m_entering, pastes ? pastedText(QClipboard::Selection) : QString());
    QLineEdit::mouseReleaseEvent(event);
}

// The menu's Paste goes through the same check as Ctrl+V.
void MaskEdit::contextMenuEvent(QContextMenuEvent* event) {
    const QPointer<QMenu> menu = createStandardContextMenu();
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(pasteText)) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] {
                const Entering entering(m_entering, pastedText());
                paste();
            });
        }
    }
    menu->exec(event->globalPos());
    delete menu.data();
}
