#include "ui/controls/ErrorBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

QString applicationTitle(const QString& executablePath) {
    const QString fileName = QFileInfo(executablePath).fileName();
    const QString base = fileName.left(fileName.indexOf(QLatin1Char('.')));
    return base.left(1) + base.mid(1).toLower();
}

QString errorBoxText(const QString& message) {
    QString text = message;
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) {
        text += QLatin1Char('.');
    }
    // A name pasted with control characters in it is shown whole: each one as its visible symbol, where a
    // label would drop it or stop at a NUL.
    for (QChar& c : text) {
        if (c.unicode() < 0x20) {
            c = QChar(0x2400 + c.unicode());
        }
    }
    return text;
}

namespace {

// The box's text, wrapped between words and, where one word alone is wider than the box (a long file name
// without blanks), inside it: a label breaks only between words and cuts such a name at the box's edge. It is a
// label all the same, only drawn otherwise, so that screen readers read it as the box's text: they read the
// labels an alert shows, and the box's own is hidden.
class WrappedText final : public QLabel {
public:
    WrappedText(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setObjectName(QStringLiteral("ErrorBoxText"));
        setTextFormat(Qt::PlainText);
        m_document.setDocumentMargin(0);
        QTextOption option = m_document.defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_document.setDefaultTextOption(option);
        m_document.setPlainText(text);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override {
        m_document.setDefaultFont(font());
        m_document.setTextWidth(width);
        return qCeil(m_document.size().height());
    }

    // As wide as the text on one line, up to as many characters as a label wraps a long message at.
    QSize minimumSizeHint() const override {
        m_document.setDefaultFont(font());
        m_document.setTextWidth(-1);
        const int width = qMin(qCeil(m_document.idealWidth()), fontMetrics().averageCharWidth() * 60);
        return {width, heightForWidth(width)};
    }

    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_document.setDefaultFont(font());
        m_document.setTextWidth(width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
        m_document.documentLayout()->draw(&painter, context);
    }

private:
    mutable QTextDocument m_document;
};

// The error box, showing its text through WrappedText in the place of its own label. The label stays the box's
// text, which the box copies on Ctrl+C and screen readers read; it is only no longer drawn. The box lays itself
// out anew when the style changes, and the text then takes the label's place again.
class ErrorMessageBox final : public QMessageBox {
public:
    explicit ErrorMessageBox(const QString& text)
        : QMessageBox(QMessageBox::Critical, applicationTitle(QCoreApplication::applicationFilePath()), text,
                      QMessageBox::Ok, QApplication::activeWindow()),
          m_text(new WrappedText(text, this)) {
        setWindowModality(Qt::ApplicationModal);
        placeText();
    }

protected:
    void changeEvent(QEvent* event) override {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::StyleChange) {
            placeText();
        }
    }

private:
    void placeText() {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(layout());
        const int index = label && grid ? grid->indexOf(label) : -1;
        if (index < 0 || grid->indexOf(m_text) >= 0) {
            return;
        }
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        m_text->setFont(label->font());
        label->hide();
        grid->addWidget(m_text, row, column, rowSpan, columnSpan, Qt::AlignVCenter);
    }

    WrappedText* m_text;
};

} // namespace

void showErrorBox(const QString& message) {
    ErrorMessageBox box(errorBoxText(message));
    box.exec();
}
