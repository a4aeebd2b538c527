#pragma once

// What screen readers see of a read-only line edit: a read-only text named after its label (without the colon),
// or after its own accessible name, with ", blank" while it holds nothing but blanks ("Strength, blank"); its text
// is read as it stands.
//
// Why not Qt's own interface: it reports the attributes of each character as a run of no characters, and Orca,
// which reads a text run by run, then leaves out the last character ("1" for "10", nothing for "0"). And Orca
// reads an empty field as its name alone, and a field of blanks as nothing: the player could not tell a field that
// holds nothing from one it did not read. The name says it instead, as a Battle grid's cell does; the field does
// not also point at its label, which Orca would read in place of the name.
class QLineEdit;

namespace ReadOnlyFieldAccessible {

// Makes the field use this interface from now on; call it before the field is shown.
void use(QLineEdit* field);

} // namespace ReadOnlyFieldAccessible
