/*
 * Answers screen readers for the line edits that stand outside dialogs and decides which line edit
 * events are kept from them. Qt gets an interface object from the factory and asks it for name,
 * state, text and geometry; the answers are read from the live field at each call, so there is no
 * copy of the text to keep in step. Offsets count the text as shown, blank mask positions
 * included, because the caret does too. The event filter keeps no state either: its caller passes
 * in the field whose focus was last told.
 */
#include "ui/accessibility/LineEditAccessible.h"

#include "ui/accessibility/SpokenCaption.h"
#include "ui/controls/LineEditGeometry.h"
#include "ui/controls/MaskEdit.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace {

// A grid's cell editor: a line edit on an item view's viewport.
bool isCellEditor(const QLineEdit* field) {
    // An item view's editor is a child of the viewport, and the viewport a child of the view,
    // hence the two steps up. A field without a parent is no cell editor.
    const QWidget* viewport = field->parentWidget();
    return viewport && qobject_cast<const QAbstractItemView*>(viewport->parentWidget());
}

// Spaces alone count as blank, so an untouched masked field, whose empty positions come as spaces,
// is blank as well.
bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// The text as the field shows it, with a masked field's empty positions as spaces: the caret and the selection
// count those positions too.
QString shownText(const QLineEdit* field) {
    if (const auto* masked = dynamic_cast<const MaskEdit*>(field)) {
        return masked->Text();
    }
    return field->displayText();
}

class FieldAccessible final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    // The connection belongs to the field and captures the field and a flag, not this interface,
    // which Qt may delete separately.
    explicit FieldAccessible(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {
        // Screen readers keep names; they learn of a new one only when told.
        QObject::connect(field, &QLineEdit::textChanged, field,
                         [field, blank = isBlank(field->text())](const QString& text) mutable {
                             // Only a change between blank and filled alters the name: going from
                             // "" to "1" is told, from "1" to "12" is not.
                             if (isBlank(text) != blank) {
                                 blank = !blank;
                                 QAccessibleEvent event(field, QAccessible::NameChanged);
                                 QAccessible::updateAccessibility(&event);
                             }
                         });
    }

    // The result is a bare pointer that the caller casts straight to the interface asked for. With
    // several base classes their addresses differ, so the cast to the right base has to happen
    // here.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        // A read-only field offers no editing interface, so the editing methods below are not
        // reached through it.
        if (type == QAccessible::EditableTextInterface && !field()->isReadOnly()) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return shownText(field());
        }
        if (kind != QAccessible::Name) {
            return QAccessibleWidget::text(kind);
        }
        QString name = field()->accessibleName();
        if (name.isEmpty()) {
            // The base class is named on purpose: this class's own relations() drops labels and
            // would find none here.
            const auto labels = QAccessibleWidget::relations(QAccessible::Label);
            if (!labels.isEmpty()) {
                name = labels.first().first->text(QAccessible::Name);
            }
        }
        name = spokenCaption(name);
        // A field captioned "Gold" reads "Gold, blank" while empty. A field with no name at all
        // stays nameless, not just ", blank".
        return isBlank(shownText(field())) && !name.isEmpty() ? name + QStringLiteral(", blank") : name;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> found = QAccessibleWidget::relations(match);
        // The name already carries the label's caption along with the blank mark; other relations
        // pass through.
        found.removeIf([](const auto& relation) { return relation.second & QAccessible::Label; });
        return found;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (field()->isReadOnly()) {
            state.readOnly = true;
        } else {
            state.editable = true;
        }
        state.selectableText = true;
        return state;
    }

    // The text interface.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // A line edit has at most one selection, at index 0; any other index, or no selection,
        // yields 0 to 0.
        if (selectionIndex == 0 && field()->hasSelectedText()) {
            *startOffset = field()->selectionStart();
            *endOffset = *startOffset + field()->selectionLength();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    // Adding replaces the current selection, as the field cannot hold two.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            field()->deselect();
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            // The end offset is exclusive and Qt wants a length: 2 to 5 becomes start 2, length 3.
            field()->setSelection(startOffset, endOffset - startOffset);
        }
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        return shownText(field()).mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shownText(field()).size()); }

    // Where the field draws the character, on the screen: from the left of its text, which shows from its start.
    QRect characterRect(int offset) const override {
        const QString text = field()->displayText();
        // The position after the last character is valid for the caret but has no character, so it
        // gets an empty rectangle.
        if (offset < 0 || offset >= text.size()) {
            return {};
        }
        const QRect area = textArea();
        const QFontMetrics metrics = field()->fontMetrics();
        const int x = area.left() + metrics.horizontalAdvance(text.left(offset));
        const QRect character(x, area.center().y() - metrics.height() / 2, metrics.horizontalAdvance(text.at(offset)),
                              metrics.height());
        return {field()->mapToGlobal(character.topLeft()), character.size()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = field()->mapFromGlobal(point);
        return field()->rect().contains(local) ? field()->cursorPositionAt(local) : -1;
    }
    // Moving the caret is what makes a line edit scroll, so this also drops any selection.
    void scrollToSubstring(int startIndex, int /*endIndex*/) override { field()->setCursorPosition(startIndex); }

    // The field has one font and one colour: its whole text is one run.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const int count = characterCount();
        // Outside the text the run is empty and clamped: with 5 characters, offset 7 gives 5 to 5
        // and -1 gives 0 to 0.
        if (offset < 0 || offset >= count) {
            *startOffset = *endOffset = std::clamp(offset, 0, count);
        } else {
            *startOffset = 0;
            *endOffset = count;
        }
        return {};
    }

    // The editable text interface, of a field that is not read-only.
    void deleteText(int startOffset, int endOffset) override {
        field()->setSelection(startOffset, endOffset - startOffset);
        field()->del();
    }
    void insertText(int offset, const QString& text) override {
        // Placing the caret clears the selection first; otherwise insert() would overwrite it.
        field()->setCursorPosition(offset);
        field()->insert(text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        field()->setSelection(startOffset, endOffset - startOffset);
        // insert() removes the selected range itself, and the field's mask and length limit still
        // apply.
        field()->insert(text);
    }

private:
    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }

    // Where the line edit draws its text: its text area less the line edit's own margin of 2 pixels on each side.
    QRect textArea() const { return lineEditTextArea(field()).adjusted(2, 0, -2, 0); }
};

} // namespace

namespace LineEditAccessible {

// The dialogs' fields keep Qt's own interface.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Qt tries an object's class names from the most derived upwards, so subclasses of QLineEdit
    // arrive here too. The new interface passes to Qt, which keeps and deletes it.
    if (className == QLatin1String("QLineEdit") && object) {
        if (auto* field = qobject_cast<QLineEdit*>(object); field && !qobject_cast<QDialog*>(field->window())) {
            return new FieldAccessible(field);
        }
    }
    return nullptr;
}

// True means the event is to be dropped. Events of anything but a line edit pass.
bool isUntold(const QAccessibleEvent& event, const QObject* toldFocus) {
    const auto* field = qobject_cast<const QLineEdit*>(event.object());
    if (!field) {
        return false;
    }
    switch (event.type()) {
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        // Setting text moves the caret even in a field the player is not on, such as a total
        // filled in by a button. Caret and selection news also waits until the field's focus has
        // been told, so it cannot come ahead of it.
        return !field->hasFocus() || field != toldFocus;
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        // Text changes in other unfocused fields still go out.
        return !field->hasFocus() && isCellEditor(field);
    default:
        return false;
    }
}

void showText(QLineEdit* field, const QString& text, int cursorPosition) {
    // The caret is placed after the text, since setText() moves it to the end; a negative position
    // leaves it there.
    field->setText(text);
    if (cursorPosition >= 0) {
        field->setCursorPosition(cursorPosition);
    }
}

} // namespace LineEditAccessible
