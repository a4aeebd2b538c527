/*
 * Stretches or shifts registered controls as their window grows beyond its designed size. Each
 * resize is computed afresh from the stored geometries, so rounding never accumulates.
 */
#include "ui/window/AnchorLayout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

AnchorLayout::AnchorLayout(QWidget* window) : QObject(window), m_window(window), m_designedSize(window->size()) {
    window->setMinimumSize(m_designedSize);
    window->installEventFilter(this);
}

void AnchorLayout::keep(QWidget* control, Share share) {
    m_anchors.push_back({control, control->geometry(), share});
}

QRect AnchorLayout::placed(const QRect& designed, Share share, QSize room) {
    // Halves round down: with 5 pixels gained, a control with growX 1 widens by 2, and a neighbour
    // with moveX 1 shifts by 2, so the gap between them holds.
    return {designed.x() + share.moveX * room.width() / 2, designed.y() + share.moveY * room.height() / 2,
            designed.width() + share.growX * room.width() / 2, designed.height() + share.growY * room.height() / 2};
}

// Placed as the window takes its new size, before it paints at that size.
bool AnchorLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        // Clamped because placed expects no negative room.
        const QSize room(std::max(0, m_window->width() - m_designedSize.width()),
                         std::max(0, m_window->height() - m_designedSize.height()));
        for (const Anchor& anchor : m_anchors) {
            anchor.control->setGeometry(placed(anchor.designed, anchor.share, room));
        }
    }
    return QObject::eventFilter(watched, event);
}
