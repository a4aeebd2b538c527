#pragma once

#include <QObject>

class QWidget;

// The window opens with the focus on the page tabs and is played by keyboard from there, so it shows where the
// focus is from the start, as it does once Tab has been pressed. Qt draws the focus only after a focus change by
// keyboard, and an activation of the window counts as none: each activation is marked as one once it is done.
class FocusShownFromStart : public QObject {
public:
    explicit FocusShownFromStart(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};
