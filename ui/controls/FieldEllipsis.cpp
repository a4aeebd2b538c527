/*
 * Filters the field's paint and tooltip events and takes them over only while isCut holds, so the
 * drawn ellipsis and the tooltip come and go together; otherwise the field handles them itself.
 */
#include "ui/controls/FieldEllipsis.h"

#include "ui/controls/LineEditGeometry.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

bool isCut(const QLineEdit* field) {
    // Text exactly as wide as its line still fits. Any selection makes the field count as uncut.
    return !field->hasSelectedText() &&
           field->fontMetrics().horizontalAdvance(field->displayText()) > lineEditTextLine(field).width();
}

} // namespace

FieldEllipsis::FieldEllipsis(QLineEdit* field) : QObject(field), m_field(field) {
    field->installEventFilter(this);
}

QString FieldEllipsis::shownText(const QLineEdit* field) {
    if (!isCut(field)) {
        return field->displayText();
    }
    return field->fontMetrics().elidedText(field->displayText(), Qt::ElideRight, lineEditTextLine(field).width());
}

bool FieldEllipsis::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_field) {
        return false;
    }
    if (event->type() == QEvent::Paint) {
        return paint();
    }
    if (event->type() == QEvent::ToolTip && isCut(m_field)) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_field->displayText(), m_field);
        return true;
    }
    return false;
}

// Draws the field as QLineEdit does, its frame and then its text on its line, with the elided text in place of
// the whole one; a field whose text fits is left to QLineEdit.
bool FieldEllipsis::paint() {
    if (!isCut(m_field)) {
        return false;
    }
    QPainter painter(m_field);
    const QStyleOptionFrame option = lineEditFrameOption(m_field);
    // The panel goes first because it fills the background and would cover the text, and before
    // the clip, which would cut off the frame.
    m_field->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, m_field);
    painter.setClipRect(lineEditTextArea(m_field));
    painter.setPen(m_field->palette().color(QPalette::Text));
    // Only the horizontal part is kept, mirrored for right-to-left layouts; the line's rectangle
    // already sets the height, so the text goes at its top.
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(m_field->layoutDirection(), m_field->alignment()) & Qt::AlignHorizontal_Mask;
    painter.drawText(lineEditTextLine(m_field), int(horizontal | Qt::AlignTop), shownText(m_field));
    return true;
}
