#include "ui/controls/TextRoom.h"

#include "ui/controls/LineEditGeometry.h"

#include <QEvent>
#include <QLineEdit>
#include <QMargins>

#include <algorithm>

namespace {

// What the text leaves free inside the field's edges on each side: a frame's line and a focus ring's.
constexpr int kBorder = 3;

} // namespace

TextRoom::TextRoom(QLineEdit* field) : QObject(field), m_field(field) {
    field->installEventFilter(this);
    fit();
}

bool TextRoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::Polish: // a style may change its padding as it polishes the field, when it is first shown
        case QEvent::Resize:
        case QEvent::StyleChange:
        case QEvent::FontChange:
            fit();
            break;
        default:
            break;
        }
    }
    return false;
}

// Negative margins widen the style's area to the room, on each side where the style keeps more.
void TextRoom::fit() {
    const QRect style = lineEditContentsArea(m_field);
    const QRect room = m_field->rect().marginsRemoved(QMargins(kBorder, kBorder, kBorder, kBorder));
    const QMargins margins(std::min(0, room.left() - style.left()), std::min(0, room.top() - style.top()),
                           std::min(0, style.right() - room.right()), std::min(0, style.bottom() - room.bottom()));
    if (margins != m_field->textMargins()) {
        m_field->setTextMargins(margins);
    }
}
