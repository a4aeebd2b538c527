#pragma once

#include <QFont>

// The window's font, which every control takes: MS Sans Serif at 8 points, the font the layout was designed
// for. Where that is missing, or drawn only from a bitmap that does not scale, the first proportional sans-serif
// family of those with much the same widths (Microsoft's own successor, then Tahoma, Arial and their likes)
// stands in, and failing those the system's sans-serif. The desktop's own font never does: a monospace one
// (DejaVu Sans Mono, set for GTK) would make the captions too wide for their places, and under Wine the face
// asked for by name is a serif one.
QFont windowFont();

// Makes the window's font the application's while it lives: the pages of the window are made apart from it,
// and their controls would lay their texts out in the application's font first, and again once they join it.
class WindowFontWhileMade {
public:
    WindowFontWhileMade();
    ~WindowFontWhileMade();
    WindowFontWhileMade(const WindowFontWhileMade&) = delete;
    WindowFontWhileMade& operator=(const WindowFontWhileMade&) = delete;

private:
    QFont m_applicationFont;
};
