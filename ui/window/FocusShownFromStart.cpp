/*
 * Marks the window as keyboard-navigated after each activation, so that its focus indicator is
 * drawn.
 */
#include "ui/window/FocusShownFromStart.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

FocusShownFromStart::FocusShownFromStart(QWidget* window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
}

bool FocusShownFromStart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowActivate) {
        // The zero timer waits until activation handling has finished; m_window as context cancels
        // it if the window goes first.
        QTimer::singleShot(0, m_window, [window = m_window] {
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            window->update();
        });
    }
    return QObject::eventFilter(watched, event);
}
