#pragma once

#include <QLineEdit>

// A line edit with an input mask whose empty positions show the blank marker "_". Digits are the ASCII ones
// only (Qt's masks would also take other scripts' digits), and "+" and "-" only where the mask has "#". A
// refused character is turned away where it enters, whether typed, pasted, dropped or composed by an input
// method, so it leaves the field and its undo history as they were.
class MaskEdit : public QLineEdit {
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    // The text with every empty position read as a space, so a count typed into the second position of
    // "__" reads " 5".
    QString Text() const;

protected:
    // A click puts the cursor on the position it falls on, blank or not; a click behind the last position goes
    // to the first blank instead, where typing has an effect.
    void mousePressEvent(QMouseEvent* event) override;
};
