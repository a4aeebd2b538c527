#include "ui/accessibility/Accessibility.h"

#include "ui/accessibility/Announcer.h"
#include "ui/accessibility/LineEditAccessible.h"
#include "ui/accessibility/StringGridAccessible.h"
#include "ui/controls/StringGrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

namespace {

// Qt 6.4 and 6.8 give a widget of its own class the role of a client area, wherever it stands; Orca 43 and 48
// present a window ("Murkhollow frame") only for the window role.
QAccessibleInterface* windowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TForm1") && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

// The stack of the window's pages: Qt 6.4 and 6.8 present it as a layered pane, which Orca 43 says ("layered pane")
// and Orca 48 says with a count ("layered pane 0 items") when the focus comes into a page, before the control
// reached. The page tab has said which page it is already; the stack is a part of the layout, as the pages are.
QAccessibleInterface* pagesAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("QStackedWidget") && object && qobject_cast<QTabWidget*>(object->parent()) &&
        !qobject_cast<QDialog*>(static_cast<QWidget*>(object)->window())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Client);
    }
    return nullptr;
}

// The update handler the filter replaced: a test's, or none, which leaves the events to Qt's own delivery to the
// screen readers.
QAccessible::UpdateHandler nextHandler = nullptr;
// The object of the last focus event that screen readers were told of.
QPointer<QObject> toldFocus;

void tell(QAccessibleEvent* event) {
    if (LineEditAccessible::isUntold(*event, toldFocus)) {
        return;
    }
    if (event->type() == QAccessible::Focus) {
        toldFocus = event->object();
    }
    if (nextHandler) {
        nextHandler(event);
        return;
    }
    // Qt has handed a table's interface its model change before calling the handler, and would do so a second time;
    // the AT-SPI bridge does nothing with the event.
    if (event->type() == QAccessible::TableModelChanged) {
        return;
    }
    // Qt delivers an event to the screen readers itself only while no handler is installed, and offers no other
    // way to hand one on.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(tell);
}

} // namespace

void Accessibility::install() {
    QAccessible::installFactory(windowAccessible);
    QAccessible::installFactory(pagesAccessible);
    QAccessible::installFactory(StringGridAccessible::factory);
    StringGrid::setFocusedCellTeller(StringGridAccessible::notifyFocus);
    QAccessible::installFactory(LineEditAccessible::factory);
    QAccessible::installFactory(Announcer::accessibleFactory());
    if (const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(tell); previous != tell) {
        nextHandler = previous;
    }
}
