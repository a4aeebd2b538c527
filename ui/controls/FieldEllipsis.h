#pragma once

#include <QObject>

class QLineEdit;

// A read-only field whose text is wider than its room shows the text's beginning with an ellipsis, as Qt's item
// views show a cut cell ("-214748…"), and the whole text as its tooltip; screen readers read the whole text from
// the field as before. A cut number would read as another one: "55749376" for 557493761. While the player
// selects in the field, it shows the text as Qt does, scrolled to the selection, so that what is copied shows.
class FieldEllipsis : public QObject {
public:
    explicit FieldEllipsis(QLineEdit* field);

    // What the field shows of its text: all of it, or its elided beginning.
    static QString shownText(const QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool paint();

    QLineEdit* m_field;
};
