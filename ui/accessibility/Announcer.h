#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

class QWidget;

// Tells screen readers of a result that appeared away from the focus. A roll writes its results into labels,
// grid cells and fields the player is not on, and screen readers say nothing of changes there.
//
// From Qt 6.8 on, each result goes out as an announcement (QAccessibleAnnouncementEvent, AT-SPI's
// "announcement"), which Orca 48 speaks as sent. Qt 6.4 has no announcement; what Orca 43 does present unasked is
// a notification that appears, so there the announcer shows an unseen notification named after the result.
// Orca 48 speaks such a notification by the name it had when first shown, so every later roll would be heard as
// the first: the notification is made only before Qt 6.8.
class Announcer : public QObject {
public:
    explicit Announcer(QWidget* window);

    // Announces text once the event that caused it is handled, so that the screen reader's answer to that
    // event (a button that was pressed, say) cannot cut the announcement short.
    void announce(const QString& text);

    // The text of the last announcement.
    QString text() const { return m_text; }

    // What screen readers see of the notification, for Accessibility::install; none from Qt 6.8 on.
    static QAccessible::InterfaceFactory accessibleFactory();

private:
    QWidget* m_window;
    [[maybe_unused]] QWidget* m_notification = nullptr; // before Qt 6.8 only
    QString m_text;
};
