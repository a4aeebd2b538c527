#pragma once

#include <QString>
#include <QWidget>

// Tells screen readers of a result that appeared away from the focus. A roll writes its results into labels,
// grid cells and fields the player is not on, and screen readers say nothing of changes there. What they do
// present, unasked, is a notification that appears: so the announcer is an unseen notification, shown again
// with the new text for every announcement.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* window);

    // Announces text once the event that caused it is handled, so that the screen reader's answer to that
    // event (a button that was pressed, say) cannot cut the announcement short.
    void announce(const QString& text);

    // The text of the last announcement.
    QString text() const { return m_text; }

private:
    QString m_text;
};
