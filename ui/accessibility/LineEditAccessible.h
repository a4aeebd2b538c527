#pragma once

#include <QAccessible>
#include <QString>

// What screen readers see of the window's line edits, read-only or not (a Battle grid's cell editor too): a text
// named after its label (without the colon), or after its own accessible name, with ", blank" while it holds
// nothing but blanks ("Strength, blank"); its text is read as it shows, a mask's empty positions as spaces.
//
// Why not Qt's own interface (Qt 6.4 and 6.8 alike): it gives a masked field's text without its empty positions,
// while the caret and the selection count them, so Orca found no text in a selection of "12". And Orca 43 and 48
// read an empty field as its name alone, and a field of blanks as nothing: the player could not tell a field that
// holds nothing from one it did not read. The name says it instead, as a Battle grid's cell does; the field does
// not also point at its label, which Orca would read in place of the name. (Qt 6.4's own interface also reports
// each character's attributes as a run of no characters, so that Orca 43 left out the last character, "1" for
// "10"; Qt 6.8's reads "0" whole. This one reports the field's one run, as a text interface should.)
class QLineEdit;
class QObject;

namespace LineEditAccessible {

// The interface of every line edit that is not part of a dialog, for Accessibility::install.
QAccessibleInterface* factory(const QString& className, QObject* object);

// Whether screen readers are not told of the event: the caret or the selection of a line edit, unless it has the
// keyboard focus and they have been told so (toldFocus is the object of the last focus event they were told of),
// and the text of a grid's cell editor without the focus.
// Orca 43 and 48 take a caret or a selection that moves for the focus moving there. A field's caret moves when the
// program shows a value in it and when a grid's cell editor gets its text, both before the field has the focus,
// and Orca reads such news late, after Tab has brought the focus there: it then takes the focus there without a
// word and finds nothing new in the field's focus. Tab into a field selects its text for typing over, before the
// focus event; Orca would say "selected" before the field's name, and "unselected" after it when the focus leaves.
// The selection is read with the focus instead ("Dice A count text. 12 selected"). A grid's cell editor gets its
// text before the focus too, which nobody has heard of yet: Orca 48 handles a focus event before the other events
// it has queued, so it would hear that text after the editor's focus and say it again as if typed ("10"). The
// focus reads it instead.
bool isUntold(const QAccessibleEvent& event, const QObject* toldFocus);

// Sets the text of a field as the program shows a value in it, with the cursor where it puts it (Qt puts it at
// the end).
void showText(QLineEdit* field, const QString& text, int cursorPosition = -1);

} // namespace LineEditAccessible
