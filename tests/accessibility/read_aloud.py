#!/usr/bin/python3
"""Reads the running program through AT-SPI, as a screen reader does, and checks what it would say: the dice
results with their values after a roll, the battle grids' row and column names, their cells, which grid has a
focused cell, the name of a cell's editor, and the Weapon page when it takes the focus.
Keys are sent with xdotool to the focused window. Exits 1 naming the first thing that is wrong."""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)
    return condition


def pump(seconds, until=lambda: False):
    """Runs the event loop for up to `seconds`, or until `until()` holds."""
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline and not until():
        context.iteration(False)
        time.sleep(0.01)
    return until()


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(200):
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.05)
    return None


def find(node, role, name, depth=0):
    """The first object of the role (a pyatspi.ROLE_..., as role names differ between releases) and name below
    node; grids are not searched into (they have a cell for every column)."""
    if node.getRole() == role and node.name == name:
        return node
    if depth > 12 or "Table" in pyatspi.listInterfaces(node):
        return None
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = find(child, role, name, depth + 1) if child is not None else None
        if found is not None:
            return found
    return None


class Events:
    """The focus changes the program told the AT-SPI bus of."""

    def __init__(self):
        self.focused = []  # (role, name), the role as a pyatspi.ROLE_...
        pyatspi.Registry.registerEventListener(self.on_event, "object:state-changed:focused")

    def on_event(self, event):
        if event.detail1 == 1:
            self.focused.append((event.source.getRole(), event.source.name))

    def clear(self):
        self.focused.clear()


def press(button):
    button.queryAction().doAction(0)


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        pump(0.1)


def main():
    app = find_application("murkhollow")
    if app is None:
        print("the program did not appear on the accessibility bus", file=sys.stderr)
        return 1
    events = Events()
    pump(0.5)  # the program hears of the listeners

    # Dice page: every roll names the four results after their values (Orca's test checks that the rolls are
    # spoken).
    results = {row: find(app, pyatspi.ROLE_LABEL, f"Dice {row} result") for row in "ABCD"}
    for row, label in results.items():
        check(label is not None, f"before a roll, Dice {row}'s result is called 'Dice {row} result'")
    press(find(app, pyatspi.ROLE_PUSH_BUTTON, "Roll dice"))
    for row, label in results.items():
        if label is not None:
            pump(5, lambda: label.name == f"Dice {row} result: 0")
            check(label.name == f"Dice {row} result: 0", f"Dice {row}'s result reads '{label.name}'")

    saving = find(app, pyatspi.ROLE_LABEL, "Saving roll result")
    press(find(app, pyatspi.ROLE_PUSH_BUTTON, "Saving roll"))
    if saving is not None:
        pump(5, lambda: saving.name != "Saving roll result")
        match = re.fullmatch(r"Saving roll result: (\d+)", saving.name)
        check(match is not None and int(match.group(1)) >= 3, f"the saving roll is read as '{saving.name}'")

    # Battle page: both grids call their rows by the captions and their columns by combatant. A grid is a group
    # of cells with the table interface (a table would have its rows read whole by Orca), and its cells say
    # where they are themselves, so they name no header cells.
    rows = ["", "Personal adds", "Weapon dice", "Weapon adds", "Weapon mult.", "Combat total"]
    columns = [""] + [f"Combatant {col}" for col in range(1, 8)]
    grids = {}
    for party in ("First party", "Second party"):
        grid = grids[party] = find(app, pyatspi.ROLE_PANEL, party)
        if not check(grid is not None, f"a group of cells called '{party}'"):
            continue
        table = grid.queryTable()
        check((table.nRows, table.nColumns) == (6, 8), f"{party} has {table.nRows} rows, {table.nColumns} columns")
        row_names = [table.getRowDescription(row) for row in range(table.nRows)]
        column_names = [table.getColumnDescription(col) for col in range(table.nColumns)]
        check(row_names == rows, f"{party}'s rows are called {row_names}")
        check(column_names == columns, f"{party}'s columns are called {column_names}")
        check(table.getColumnHeader(1) is None, f"{party}'s cells name a column header")
        cells = {(2, 0): "Weapon dice : ", (2, 3): "Weapon dice, Combatant 3, blank", (0, 1): "Combatant 1, blank",
                 (5, 7): "Combat total, Combatant 7, blank"}
        for (row, col), name in cells.items():
            read = table.getAccessibleAt(row, col).name
            check(read == name, f"{party}'s cell at row {row}, column {col} reads '{read}', not '{name}'")

    # Only the grid with the keyboard focus has a focused cell: at start neither has, after Tab the first one.
    def focused_cells():
        return {party: [(row, col) for row in range(6) for col in range(8)
                        if grid.queryTable().getAccessibleAt(row, col).getState().contains(pyatspi.STATE_FOCUSED)]
                for party, grid in grids.items() if grid is not None}

    check(focused_cells() == {"First party": [], "Second party": []},
          f"with the focus on the page tabs, the focused cells are {focused_cells()}")

    # A cell's editor is named after its cell. The window opens with the focus on the page tabs: Tab enters
    # the first grid on cell 1,1; from there to column 3, row 2 and type.
    grid = grids["First party"]
    events.clear()
    keys("Tab")
    check(pump(5, lambda: (pyatspi.ROLE_TABLE_CELL, "Personal adds, Combatant 1, blank") in events.focused),
          f"Tab puts the focus on the first grid's current cell; focus went to {events.focused}")
    check(focused_cells() == {"First party": [(1, 1)], "Second party": []},
          f"with the focus in the first grid, the focused cells are {focused_cells()}")
    keys("Right", "Right", "Down")
    events.clear()
    keys("7")
    pump(5, lambda: any(role == pyatspi.ROLE_TEXT for role, _ in events.focused))
    editors = [name for role, name in events.focused if role == pyatspi.ROLE_TEXT]
    check(editors == ["Weapon dice, Combatant 3"], f"the cell's editor is called {editors}")
    keys("Return")
    if grid is not None:
        pump(5, lambda: grid.queryTable().getAccessibleAt(2, 3).name == "Weapon dice, Combatant 3, 7")
        read = grid.queryTable().getAccessibleAt(2, 3).name
        check(read == "Weapon dice, Combatant 3, 7", f"the typed cell reads '{read}'")

    # From the grid, the previous page is the Weapon page, which has nothing to put the focus on but itself.
    events.clear()
    keys("ctrl+shift+Tab")
    pump(5, lambda: events.focused and events.focused[-1][0] == pyatspi.ROLE_FILLER)
    last = events.focused[-1] if events.focused else None
    check(last == (pyatspi.ROLE_FILLER, "Weapon"), f"the Weapon page takes the focus as {last}")

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
