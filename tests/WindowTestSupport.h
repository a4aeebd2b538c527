#pragma once

// Helpers for tests that drive the main window as a user does.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <source_location>

// The window's control of that objectName and kind. A missing one fails the running test, naming the control,
// and gives nullptr, so that it costs that one test and not the whole test program.
template <typename T>
inline T* control(QWidget* window, const char* name, std::source_location where = std::source_location::current()) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        const QByteArray message = QByteArray("control ") + name + " is missing or of the wrong kind";
        QTest::qFail(message.constData(), where.file_name(), static_cast<int>(where.line()));
    }
    return found;
}

// Declares variable as the window's control of that name and kind, and ends the test at once without it.
#define CONTROL(Type, variable, window, name)                                                                          \
    Type* const variable = control<Type>(window, name);                                                                \
    do {                                                                                                               \
        if (!(variable)) {                                                                                             \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

// Clicks the window's button of that name, as the mouse does.
inline void clickOn(QWidget* window, const char* name, std::source_location where = std::source_location::current()) {
    if (auto* button = control<QAbstractButton>(window, name, where)) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// The caption of the window's label of that name; empty when there is none (the test has failed then).
inline QString labelText(QWidget* window, const char* name,
                         std::source_location where = std::source_location::current()) {
    const auto* label = control<QLabel>(window, name, where);
    return label ? label->text() : QString();
}

// The text of the window's line edit of that name; empty when there is none (the test has failed then).
inline QString fieldText(QWidget* window, const char* name,
                         std::source_location where = std::source_location::current()) {
    const auto* field = control<QLineEdit>(window, name, where);
    return field ? field->text() : QString();
}

// What a modal error box showed; filled by a timer while the box runs its own event loop.
struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// The boxes a test has said it expects; any other modal box is a fault of the code under test.
struct BoxWatch {
    int expected = 0;
    QStringList unexpected; // texts of the boxes that came unasked, oldest first
};

inline BoxWatch& boxWatch() {
    static BoxWatch watch;
    return watch;
}

// Arranges for the next modal box to be read and closed with its OK button.
inline void closeNextBox(SeenBox& seen) {
    ++boxWatch().expected;
    QTimer::singleShot(0, [&seen] {
        --boxWatch().expected;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->buttons().size();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
}

// A box that no test asked for would wait for a click that never comes. Every test program that includes this
// header looks for one every 50 ms: the box is closed and the running test fails with the box's text.
inline void failOnUnexpectedBoxes() {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || boxWatch().expected > 0) {
            return;
        }
        const QString text = box->text();
        boxWatch().unexpected << text;
        box->done(QMessageBox::Ok);
        QTest::qFail(qPrintable(QStringLiteral("a box came up that the test did not expect: \"%1\"").arg(text)),
                     __FILE__, __LINE__);
    });
    poll->start();
}
Q_COREAPP_STARTUP_FUNCTION(failOnUnexpectedBoxes)

// A Wayland client cannot make its own window active: the compositor does, when the player clicks or types
// into it. Weston's headless back end, on which the window tests run a second time, has no seat (no keyboard,
// no pointer), so it never does, and no widget would ever get the keyboard focus. There, a window the tests show
// is made active as the player's click would make it, and when it goes the window under it is active again.
class WaylandActivation final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || (widget->windowFlags() & Qt::Popup) == Qt::Popup ||
            widget->windowType() == Qt::ToolTip) {
            return false;
        }
        // Qt 6.5 deprecated QApplication::setActiveWindow for QWidget::activateWindow, which only asks the
        // platform; a compositor without a seat never answers, so the test still sets the active window itself.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        if (event->type() == QEvent::Show) {
            QApplication::setActiveWindow(widget);
        } else if (event->type() == QEvent::Hide && QApplication::activeWindow() == widget) {
            QWidget* under = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
            QApplication::setActiveWindow(under && under->isVisible() ? under : nullptr);
        }
        QT_WARNING_POP
        return false;
    }
};

inline bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

inline void standInForTheCompositorsActivation() {
    if (onWayland()) {
        QCoreApplication::instance()->installEventFilter(new WaylandActivation(QCoreApplication::instance()));
    }
}
Q_COREAPP_STARTUP_FUNCTION(standInForTheCompositorsActivation)

// Puts the text pasted on the clipboard for a test that pastes it. Wayland keeps a clipboard for each seat, and
// weston's headless back end has none: there the test stops as skipped, saying why. Anywhere else, a clipboard that
// does not take the text fails the test.
#define PUT_ON_CLIPBOARD(pasted)                                                                                       \
    do {                                                                                                               \
        const QString wanted_ = (pasted);                                                                              \
        QGuiApplication::clipboard()->setText(wanted_);                                                                \
        if (QGuiApplication::clipboard()->text() != wanted_) {                                                         \
            if (onWayland()) {                                                                                         \
                QSKIP("no clipboard: this Wayland compositor has no seat, and a Wayland clipboard belongs to a seat"); \
            }                                                                                                          \
            QFAIL("the clipboard did not take the text");                                                              \
        }                                                                                                              \
    } while (false)

// Runs action on the file dialog as soon as it is shown modally; the dialog must be closed by the action.
inline void withNextFileDialog(std::function<void(QFileDialog*)> action) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, action] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog || ++*tries > 1000) {
            poll->stop();
            poll->deleteLater();
            if (dialog) {
                action(dialog);
                // Should the action fail to close it, the dialog is cancelled, so that the test fails instead of
                // waiting for ever.
                QTimer::singleShot(5000, dialog, [dialog] {
                    if (dialog->isVisible()) {
                        qWarning("the file dialog was still open; cancelling it");
                        dialog->reject();
                    }
                });
            }
        }
    });
    poll->start();
}

// Replaces the field's text by typing keys. A missing field (nullptr from control) has failed the test already.
inline void typeInto(QLineEdit* field, const QString& keys) {
    if (!field) {
        return;
    }
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Home);
    for (const QChar c : keys) {
        // keyClicks knows ASCII keys only; other characters arrive as what a keyboard layout would send.
        if (c.unicode() < 0x80) {
            QTest::keyClicks(field, QString(c));
        } else {
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Clicks the cell as a user would and types text into it, then Enter. The first key opens the cell's editor;
// the rest go to whatever has the focus then, as real key presses do. Text typed into a fixed cell goes nowhere.
template <typename Grid> inline void typeIntoCell(Grid* grid, int col, int row, const QString& text) {
    const QModelIndex index = grid->model()->index(row, col);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    for (const QChar c : text) {
        QWidget* target = grid->window()->focusWidget();
        if (!target) {
            target = grid;
        }
        // As in typeInto: keyClicks knows ASCII keys only.
        if (c.unicode() < 0x80) {
            QTest::keyClicks(target, QString(c));
        } else {
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    QWidget* target = grid->window()->focusWidget();
    QTest::keyClick(target ? target : grid, Qt::Key_Return);
    // The editor hands its text to the grid from the event loop.
    const bool closed = QTest::qWaitFor([grid] { return grid->window()->focusWidget() == grid; });
    if (!closed) {
        qWarning("the editor of cell %d,%d did not close", col, row);
    }
}
