#pragma once

// Helpers for tests that drive the main window as a user does.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

template <typename T> inline T* control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        qFatal("control %s is missing or of the wrong kind", name);
    }
    return found;
}

// What a modal error box showed; filled by a timer while the box runs its own event loop.
struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Arranges for the next modal box to be read and closed with its OK button.
inline void closeNextBox(SeenBox& seen) {
    QTimer::singleShot(0, [&seen] {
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

inline void typeInto(QLineEdit* field, const QString& keys) {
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
