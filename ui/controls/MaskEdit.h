#pragma once

#include <QLineEdit>

// A line edit with an input mask whose empty positions show the blank marker "_". Digits are the ASCII ones
// only (Qt's masks would also take other scripts' digits), and "+" and "-" only where the mask has "#". A
// refused character is turned away where it enters, whether typed, pasted, dropped or composed by an input
// method, so it leaves the field, any selected text and its undo history as they were. Tab (or Shift+Tab, or a
// label's shortcut) into the field selects its text, so that what is typed replaces it.
class MaskEdit : public QLineEdit {
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    // The text with every empty position read as a space, so a count typed into the second position of
    // "__" reads " 5".
    QString Text() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // A click puts the cursor on the position it falls on, blank or not; a click behind the last position goes
    // to the first blank instead, where typing has an effect.
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class MaskCharacters;

    // The text that the edit in progress brings in, for the check of its characters: the mask alone would drop
    // a refused one and still carry out the rest of the edit, such as deleting the selection it was typed over.
    QString m_entering;
};
