#include "ui/FocusMark.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

FocusMark::FocusMark(QLineEdit* field) : QWidget(field), m_field(field) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(field->rect());
    field->installEventFilter(this);
    connect(field, &QLineEdit::cursorPositionChanged, this, [this] { update(); });
    connect(field, &QLineEdit::textChanged, this, [this] { update(); });
    // Shown only while there is a caret to draw: a hidden mark costs the window nothing to polish or paint.
    hide();
}

void FocusMark::follow() {
    setVisible(m_field->isReadOnly() && m_field->hasFocus());
    update();
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_field->rect());
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::ReadOnlyChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusMark::paintEvent(QPaintEvent* /*event*/) {
    if (!m_field->isReadOnly() || !m_field->hasFocus()) {
        return;
    }
    // Where the line edit draws its text: the style's contents area less the text margins, and the line edit's
    // own margin of 2 pixels on each side.
    QStyleOptionFrame option;
    option.initFrom(m_field);
    option.rect = m_field->rect();
    option.lineWidth = m_field->hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_field) : 0;
    const QRect text =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, m_field).marginsRemoved(m_field->textMargins());
    const QFontMetrics metrics = m_field->fontMetrics();
    const int x = text.left() + 2 + metrics.horizontalAdvance(m_field->text().left(m_field->cursorPosition()));
    const int height = metrics.height();
    QPainter painter(this);
    painter.fillRect(QRect(std::min(x, text.right()), text.center().y() - height / 2, 1, height),
                     m_field->palette().brush(QPalette::Text));
}
