#include "ui/accessibility/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>

namespace {

class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? static_cast<const Announcer*>(widget())->text() : QString();
    }
};

QAccessibleInterface* announcerAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("Announcer") && object && object->isWidgetType()) {
        return new AnnouncerAccessible(static_cast<Announcer*>(object));
    }
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget* window) : QWidget(window) {
    static const bool installed = [] {
        QAccessible::installFactory(announcerAccessible);
        return true;
    }();
    static_cast<void>(installed);
    setObjectName(QStringLiteral("Announcer"));
    // Never on screen: it speaks, it is not seen.
    hide();
    setFocusPolicy(Qt::NoFocus);
}

void Announcer::announce(const QString& text) {
    QTimer::singleShot(0, this, [this, text] {
        m_text = text;
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    });
}
