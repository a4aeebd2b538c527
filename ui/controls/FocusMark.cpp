#include "ui/controls/FocusMark.h"

#include "ui/controls/LineEditGeometry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// Draws the caret where the field would draw its own, over the field and as large as it.
class Caret : public QWidget {
public:
    explicit Caret(QLineEdit* field) : QWidget(field), m_field(field) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(field->rect());
        connect(field, &QLineEdit::cursorPositionChanged, this, [this] { update(); });
        connect(field, &QLineEdit::textChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        if (!m_field->isReadOnly() || !m_field->hasFocus()) {
            return;
        }
        const QRect text = lineEditTextArea(m_field);
        const QFontMetrics metrics = m_field->fontMetrics();
        const int x = text.left() + 2 + metrics.horizontalAdvance(m_field->text().left(m_field->cursorPosition()));
        const int height = metrics.height();
        QPainter painter(this);
        painter.fillRect(QRect(std::min(x, text.right()), text.center().y() - height / 2, 1, height),
                         m_field->palette().brush(QPalette::Text));
    }

private:
    QLineEdit* m_field;
};

} // namespace

FocusMark::FocusMark(QLineEdit* field) : QObject(field), m_field(field) {
    field->installEventFilter(this);
}

void FocusMark::follow() {
    const bool shown = m_field->isReadOnly() && m_field->hasFocus();
    if (!m_caret) {
        if (!shown) {
            return;
        }
        m_caret = new Caret(m_field);
    }
    m_caret->setVisible(shown);
    m_caret->update();
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::Resize:
            if (m_caret) {
                m_caret->setGeometry(m_field->rect());
            }
            break;
        case QEvent::FocusIn:
            if (const auto reason = static_cast<QFocusEvent*>(event)->reason();
                m_field->isReadOnly() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                          reason == Qt::ShortcutFocusReason)) {
                // The line edit selects all it holds when Tab or a shortcut brings the focus, also when it is
                // read-only; a screen reader then reads the selection around the field's name, and its end once
                // more when the focus leaves. Here the caret marks the focus, and the field takes the focus as if
                // given it some other way.
                QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
                QCoreApplication::sendEvent(m_field, &plain);
                return true;
            }
            follow();
            break;
        case QEvent::FocusOut:
        case QEvent::ReadOnlyChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
