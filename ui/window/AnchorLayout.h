#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

// The window's hand-made layout. Its controls sit where its design puts them at its designed size, which is also
// its smallest: there every control shows. A bigger window shares the room it gains out to the controls kept
// here, each of which grows or moves by its share of the width and the height gained; the others stay put.
class AnchorLayout : public QObject {
public:
    // Shares of the room gained, in halves: 2 is all of it, 1 half of it, 0 none.
    struct Share {
        int growX = 0;
        int growY = 0;
        int moveX = 0;
        int moveY = 0;
    };

    // The window's size now is its designed size, and becomes its minimum.
    explicit AnchorLayout(QWidget* window);

    // control follows the window from its geometry now, by share.
    void keep(QWidget* control, Share share);

    // Where a control designed at designed goes when the window has gained room (neither part negative).
    static QRect placed(const QRect& designed, Share share, QSize room);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchor {
        QWidget* control;
        QRect designed;
        Share share;
    };

    QWidget* m_window;
    QSize m_designedSize;
    std::vector<Anchor> m_anchors;
};
