#pragma once

#include <QObject>

class QLabel;

// A caption wider than its label, in a font wider than the one the layout was made for, ends in an ellipsis
// ("Enter his na…") rather than in half a glyph, as Qt's item views end a cut text, and shows whole as the
// label's tooltip. Screen readers read the label's whole text as before.
class CaptionEllipsis : public QObject {
public:
    explicit CaptionEllipsis(QLabel* label);

    // What the label shows of its caption: all of it, or its elided beginning.
    static QString shownText(const QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label;
};
