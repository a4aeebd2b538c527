#pragma once

#include <QLineEdit>

// A line edit with an input mask whose empty positions show the blank marker "_". Digits are the ASCII ones
// only (Qt's masks would also take other scripts' digits), and "+" and "-" only where the mask has "#".
class MaskEdit : public QLineEdit {
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    // The text with every empty position read as a space, so a count typed into the second position of
    // "__" reads " 5".
    QString Text() const;

protected:
    // A click behind what was typed puts the cursor on the first empty position rather than past the end of
    // the mask, where typing would go nowhere.
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool holdsOnlyAllowedCharacters() const;
};
