#pragma once

#include <QRect>
#include <QStyleOptionFrame>

class QLineEdit;

// Where a line edit draws, reckoned as QLineEdit itself reckons it, for the parts that draw in its place or over
// it (an ellipsis, a caret) and for the room its text is given.

// The style option the line edit paints its frame with.
QStyleOptionFrame lineEditFrameOption(const QLineEdit* field);

// The style's contents area of the field, inside its frame and the style's padding.
QRect lineEditContentsArea(const QLineEdit* field);

// That area less the field's text margins: the text shows inside it and is clipped to it.
QRect lineEditTextArea(const QLineEdit* field);

// The line the text is drawn on inside that area: 2 pixels in from each side, as high as the font, centred.
QRect lineEditTextLine(const QLineEdit* field);
