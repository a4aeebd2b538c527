#pragma once

#include <QObject>

class QTabWidget;
class QWidget;

// Ctrl+Tab and Ctrl+Shift+Tab from a control of a page go to the next or previous page and give the focus to that
// page's first control in its tab order (an empty page takes the focus itself), as the player expects from a
// page control. Qt's own switch gives it to the first control of the new page that follows the old focus in the
// window's whole focus chain, which on Battle is the column count, its last stop: numbers meant for the grid then
// went into the count. With the page tabs focused, Qt's switch is kept: the focus stays on the tabs.
class PageFocus : public QObject {
public:
    explicit PageFocus(QTabWidget* pages);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page's first control that Tab stops at, or nullptr when it has none.
    static QWidget* firstTabStop(QWidget* page);
    // The next page in that direction that can be shown, coming round at the ends, as Qt's switch picks it.
    int nextPage(int step) const;

    QTabWidget* m_pages;
};
