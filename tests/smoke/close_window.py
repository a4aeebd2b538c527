#!/usr/bin/python3
"""Asks the X window with the given title to close, as a window manager does when the user clicks its close
button: a WM_DELETE_WINDOW message. Exits 1 if no such window exists."""
import sys

from Xlib import X, display, protocol


def find(window, title):
    name = window.get_wm_name()
    if name == title:
        return window
    for child in window.query_tree().children:
        found = find(child, title)
        if found:
            return found
    return None


def main():
    title = sys.argv[1]
    screen = display.Display()
    window = find(screen.screen().root, title)
    if window is None:
        print(f"no window titled {title!r}", file=sys.stderr)
        return 1
    protocols = screen.intern_atom("WM_PROTOCOLS")
    delete = screen.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    screen.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
