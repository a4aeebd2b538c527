#pragma once

#include <QObject>

class QLineEdit;
class QWidget;

// A caret in a read-only field while it has the focus, as the system's own read-only fields show one: Qt's line
// edit hides its caret when it is read-only, so an empty read-only field with the focus would look like any
// other. It watches the field, and lays a caret that takes no input of its own over it the first time the field
// is read-only and has the focus; a field never in that state costs no widget. The caret is the field's only mark
// of the focus besides its frame: Tab into the read-only field selects nothing, as there is nothing to type over.
class FocusMark : public QObject {
public:
    explicit FocusMark(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the caret while the field is read-only and has the focus, and hides it otherwise.
    void follow();

    QLineEdit* m_field;
    QWidget* m_caret = nullptr;
};
