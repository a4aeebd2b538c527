#!/usr/bin/python3
"""Starts the real program, uses its Load dialog once by keyboard (Character page, Load, another folder, Escape),
then moves the focus about the window, and listens on the AT-SPI bus meanwhile. From the moment the dialog is
closed, nothing that a screen reader reads out may come from it (no name change, no selection, no active
descendant, no value, no text selection), nor any of these but the last from any other object that is not showing.
A screen reader takes in every such event, whatever it then makes of it.
Exits 1 naming each such event.
    hidden_dialog.py <program>"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM = sys.argv[1]
TOLD = ["object:property-change:accessible-name", "object:property-change:accessible-value",
        "object:selection-changed", "object:active-descendant-changed", "object:text-selection-changed"]
FOCUS = "object:state-changed:focused"


def describe(accessible):
    """The object and its ancestors up to its window, as "role 'name' < ...", and whether it is showing."""
    parts = []
    showing = False
    try:
        showing = accessible.getState().contains(pyatspi.STATE_SHOWING)
        node = accessible
        while node is not None and node.getRoleName() != "application":
            parts.append(f"{node.getRoleName()} '{node.name}'")
            node = node.parent
    except Exception as error:  # an object already gone
        parts.append(f"<{error}>")
    return " < ".join(parts), showing


class Bus:
    def __init__(self):
        self.focus = []  # the description of each object that took the focus
        self.focus_roles = []  # and its role; role names differ between releases ("push button", "button")
        self.told = []  # (focus changes so far, event type, description, showing) of what a screen reader reads
        for kind in TOLD + [FOCUS]:
            pyatspi.Registry.registerEventListener(self.on_event, kind)

    def on_event(self, event):
        if event.type == FOCUS:
            if event.detail1 == 1:
                self.focus.append(describe(event.source)[0])
                self.focus_roles.append(event.source.getRole())
            return
        self.told.append((len(self.focus), event.type, *describe(event.source)))

    def pump(self, seconds, until=lambda: False):
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < deadline and not until():
            context.iteration(False)
            time.sleep(0.005)
        return until()

    def focused(self):
        return self.focus[-1] if self.focus else ""

    def focused_on(self, role, name):
        """Whether the focus is on the object of that role (a pyatspi.ROLE_...) and name, in the main window."""
        if not self.focus:
            return False
        return self.focus_roles[-1] == role and self.focus[-1].split(" < ")[0].endswith(f" '{name}'") \
            and in_window(self.focus[-1])

    def keys(self, *names, settle=0.1):
        for name in names:
            subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
            self.pump(settle)


def in_window(description):
    """Whether the described object is in the main window."""
    return description.endswith(" 'Murkhollow'")


def main():
    bus = Bus()
    program = subprocess.Popen([PROGRAM])
    try:
        return play(bus)
    finally:
        program.terminate()
        program.wait(10)


def play(bus):
    if not bus.pump(20, lambda: bus.focused_on(pyatspi.ROLE_PAGE_TAB_LIST, "Battle")):
        print(f"FAIL: the window did not take the focus; focus went to {bus.focus}", file=sys.stderr)
        return 1
    # Character page, Tab to Load.
    bus.keys("ctrl+Tab", "ctrl+Tab")
    for _ in range(16):
        if bus.focused_on(pyatspi.ROLE_PUSH_BUTTON, "Load"):
            break
        before = len(bus.focus)
        bus.keys("Tab", settle=0)
        bus.pump(5, lambda: len(bus.focus) > before)
    if not bus.focused_on(pyatspi.ROLE_PUSH_BUTTON, "Load"):
        print(f"FAIL: Tab did not reach Load; focus went to {bus.focus[-12:]}", file=sys.stderr)
        return 1

    bus.keys("space", settle=0)
    if not bus.pump(20, lambda: not in_window(bus.focused())):
        print(f"FAIL: Load did not open its dialog; focus is on {bus.focused()}", file=sys.stderr)
        return 1
    # Back from the name field to the places beside the folder, and down them: the dialog shows another folder.
    bus.keys("shift+Tab", "shift+Tab", "Down", settle=0.3)
    bus.keys("Escape", settle=0)
    if not bus.pump(20, lambda: bus.focused_on(pyatspi.ROLE_PUSH_BUTTON, "Load")):
        print(f"FAIL: Escape did not close the dialog; focus is on {bus.focused()}", file=sys.stderr)
        return 1
    closed = len(bus.focus)  # from the focus change that closing made on

    # Through the Character page, then the Orc, Weapon, Battle and Dice pages and back, by Tab and Ctrl+Tab:
    # the focus changes, and the pages it leaves are hidden.
    bus.keys(*(["Tab"] * 6 + ["ctrl+Tab"] + ["Tab"] * 2 + ["ctrl+Tab", "ctrl+Tab"] + ["Tab"] * 4 + ["ctrl+Tab"]
               + ["Tab"] * 4 + ["ctrl+Tab"] + ["shift+Tab"] * 3), settle=0.15)
    bus.pump(1)
    changes = len(bus.focus)
    after = [(kind, where, showing) for focus, kind, where, showing in bus.told if focus >= closed]
    # A field that loses the focus with its page, hidden, ends its selection; a screen reader leaves that alone, as
    # the field is not the focus.
    hidden = [(kind, where) for kind, where, showing in after
              if not in_window(where) or not showing and kind != "object:text-selection-changed"]
    for kind, where in hidden:
        print(f"FAIL: after the dialog closed, {kind} from {where}", file=sys.stderr)
    print(f"{len(after)} events told after the dialog closed, over {changes - closed} focus changes; "
          f"{len(hidden)} from the dialog or hidden objects")
    return 1 if hidden else 0


if __name__ == "__main__":
    sys.exit(main())
