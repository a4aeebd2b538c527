#include "ui/window/PageFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

namespace {

// A control that Tab stops at, on whichever page; a control of a page out of sight is one too.
bool isTabStop(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden() &&
           !widget->focusProxy();
}

} // namespace

PageFocus::PageFocus(QTabWidget* pages) : QObject(pages), m_pages(pages) {
    // Keys the focused control leaves unused pass on to its parents, the tab widget among them.
    pages->installEventFilter(this);
}

// The window's tab order is one circle through all pages, in which each page's controls follow each other; the
// chain of widgets it is made of keeps the order in which the widgets were made elsewhere. The first stop of the
// page is the one whose stop before it lies outside the page.
QWidget* PageFocus::firstTabStop(QWidget* page) {
    QWidget* any = nullptr;
    for (QWidget* widget = page->nextInFocusChain(); widget != page; widget = widget->nextInFocusChain()) {
        if (!page->isAncestorOf(widget) || !isTabStop(widget)) {
            continue;
        }
        any = any ? any : widget;
        QWidget* before = widget->previousInFocusChain();
        while (before != widget && !isTabStop(before)) {
            before = before->previousInFocusChain();
        }
        if (!page->isAncestorOf(before)) {
            return widget;
        }
    }
    return any; // a page whose stops are the window's only ones
}

int PageFocus::nextPage(int step) const {
    const int count = m_pages->count();
    int page = m_pages->currentIndex();
    for (int pass = 0; pass < count; ++pass) {
        page = (page + step + count) % count;
        if (m_pages->isTabEnabled(page)) {
            return page;
        }
    }
    return m_pages->currentIndex();
}

bool PageFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pages || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    QWidget* const focus = QApplication::focusWidget();
    QWidget* const current = m_pages->currentWidget();
    if (!tab || !(key->modifiers() & Qt::ControlModifier) || m_pages->count() < 2 || !focus || !current ||
        !current->isAncestorOf(focus)) {
        return false;
    }
    const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    // The focus leaves the old page before it is hidden, so that Qt does not hand it to a control of the new
    // page on its way to the first one: a screen reader would name that control too.
    focus->clearFocus();
    m_pages->setCurrentIndex(nextPage(back ? -1 : 1));
    QWidget* const page = m_pages->currentWidget();
    if (QWidget* const first = firstTabStop(page)) {
        first->setFocus(Qt::TabFocusReason);
    } else {
        page->setFocus(Qt::TabFocusReason);
    }
    return true;
}
