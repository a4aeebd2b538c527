#pragma once

#include <QWidget>

class QLineEdit;

// A caret in a read-only field while it has the focus, as the system's own read-only fields show one: Qt's line
// edit hides its caret when it is read-only, so an empty read-only field with the focus would look like any
// other. Laid over the field, it takes no input of its own.
class FocusMark : public QWidget {
public:
    explicit FocusMark(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Shows the mark while the field is read-only and has the focus, and hides it otherwise.
    void follow();

    QLineEdit* m_field;
};
