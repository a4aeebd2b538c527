#include "ui/controls/CaptionEllipsis.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

// The room of the label's text: its contents less its margin and its indent, as QLabel lays a plain text out.
QRect textRoom(const QLabel* label) {
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    if (const int indent = label->indent(); indent > 0) {
        room.setLeft(room.left() + indent);
    }
    return room;
}

bool isCut(const QLabel* label) {
    return label->textFormat() != Qt::RichText && !label->wordWrap() &&
           label->fontMetrics().horizontalAdvance(label->text()) > textRoom(label).width();
}

} // namespace

CaptionEllipsis::CaptionEllipsis(QLabel* label) : QObject(label), m_label(label) {
    label->installEventFilter(this);
}

QString CaptionEllipsis::shownText(const QLabel* label) {
    if (!isCut(label)) {
        return label->text();
    }
    return label->fontMetrics().elidedText(label->text(), Qt::ElideRight, textRoom(label).width());
}

bool CaptionEllipsis::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_label || (event->type() != QEvent::Paint && event->type() != QEvent::ToolTip) || !isCut(m_label)) {
        return false;
    }
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_label->text(), m_label);
        return true;
    }
    // The label's frame is none; its text is drawn as QLabel draws a plain one, elided.
    QPainter painter(m_label);
    const Qt::Alignment alignment = QStyle::visualAlignment(m_label->layoutDirection(), m_label->alignment());
    m_label->style()->drawItemText(&painter, textRoom(m_label), int(alignment), m_label->palette(),
                                   m_label->isEnabled(), shownText(m_label), m_label->foregroundRole());
    return true;
}
