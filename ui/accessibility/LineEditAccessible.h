#pragma once

#include <QString>

// What screen readers see of the window's line edits, read-only or not (a Battle grid's cell editor too): a text
// named after its label (without the colon), or after its own accessible name, with ", blank" while it holds
// nothing but blanks ("Strength, blank"); its text is read as it shows, a mask's empty positions as spaces.
//
// Why not Qt's own interface: it reports the attributes of each character as a run of no characters, and Orca,
// which reads a text run by run, then leaves out the last character ("1" for "10", nothing for "0"). It gives a
// masked field's text without its empty positions, while the caret and the selection count them, so Orca found
// no text in a selection of "12". And Orca reads an empty field as its name alone, and a field of blanks as
// nothing: the player could not tell a field that holds nothing from one it did not read. The name says it
// instead, as a Battle grid's cell does; the field does not also point at its label, which Orca would read in
// place of the name.
//
// Tab into a field selects its text, for typing to replace it; screen readers read that selection with the
// focus ("Dice A count text. 12 selected"), so they are not told of it beforehand, nor of its end when the
// focus leaves, which Orca would read as "selected" and "unselected" around the field's name.
class QLineEdit;

namespace LineEditAccessible {

// Makes every line edit made from now on that is not part of a dialog use this interface; call it before the
// window's controls are made.
void install();

// Sets the text of a field as the program shows a value in it, with the cursor where it puts it (Qt puts it at
// the end). A field without the focus tells screen readers of its new text but not of its caret: Orca takes a
// caret moving for the focus moving there, and when it reads that late, after Tab has brought the focus into
// this field, it takes the focus there without a word and then says nothing of the focus coming.
void showText(QLineEdit* field, const QString& text, int cursorPosition = -1);

} // namespace LineEditAccessible
