#include "ui/accessibility/Announcer.h"

#include <QAccessibleWidget>
#include <QTimer>
#include <QWidget>

// Qt 6.8 brought QAccessibleAnnouncementEvent; before it, a notification stands in for it (see the header).
#define MURKHOLLOW_QT_ANNOUNCES (QT_VERSION >= QT_VERSION_CHECK(6, 8, 0))

namespace {

#if !MURKHOLLOW_QT_ANNOUNCES
// Never on screen: it speaks, it is not seen. Its name is the announcer's last text.
class Notification final : public QWidget {
public:
    Notification(QWidget* window, const Announcer* announcer) : QWidget(window), m_announcer(announcer) {
        hide();
        setFocusPolicy(Qt::NoFocus);
    }
    const Announcer* announcer() const { return m_announcer; }

private:
    const Announcer* m_announcer;
};

class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(Notification* notification)
        : QAccessibleWidget(notification, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? static_cast<const Notification*>(widget())->announcer()->text() : QString();
    }
};

// Notification has no meta-object of its own: Qt asks for it as a QWidget.
QAccessibleInterface* notificationAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("QWidget")) {
        if (auto* notification = dynamic_cast<Notification*>(object)) {
            return new NotificationAccessible(notification);
        }
    }
    return nullptr;
}
#endif

} // namespace

Announcer::Announcer(QWidget* window) : QObject(window), m_window(window) {
#if !MURKHOLLOW_QT_ANNOUNCES
    m_notification = new Notification(window, this);
#endif
}

QAccessible::InterfaceFactory Announcer::accessibleFactory() {
#if MURKHOLLOW_QT_ANNOUNCES
    return nullptr;
#else
    return notificationAccessible;
#endif
}

void Announcer::announce(const QString& text) {
    QTimer::singleShot(0, this, [this, text] {
        m_text = text;
#if MURKHOLLOW_QT_ANNOUNCES
        QAccessibleAnnouncementEvent announcement(m_window, text);
        QAccessible::updateAccessibility(&announcement);
#else
        QAccessibleEvent shown(m_notification, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
#endif
    });
}
