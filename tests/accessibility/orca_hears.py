#!/usr/bin/python3
"""Plays the real program by keyboard (xdotool) while Orca runs, and checks in Orca's debug log what Orca
would have said: the window as a frame, each cell reached in a grid (by Tab, the arrows and Enter) once and by
itself, every roll's results, spoken without the focus moving to them, the Luck field by its meaning, and the error
box with its text; a field, read-only or not (a grid's cell editor, a masked count), by its name and its whole value
or "blank", once, with "selected" where Tab or F2 selects it, and so also right after its value was set.
Exits 1 naming what Orca did not say.
    orca_hears.py <Orca's log> <program> <folder for the program's output>"""
import os
import re
import subprocess
import sys
import time

LOG, PROGRAM, OUTPUT = sys.argv[1:4]
failures = []
START = time.monotonic()
TIME_LIMIT = 120  # seconds for the whole play, however slow Orca is on a busy machine


class Speech:
    """The lines Orca said, read from its log as it writes them, and how far it is with the events it took in."""

    def __init__(self, path):
        self.path = path
        self.said = []
        self.offset = 0
        self.heard = 0  # lines up to here were matched already
        # Events Orca queued and finished with. Orca 43 logs "Queueing" for each event it takes in and "Dequeued"
        # once it has handled it; Orca 48 logs "Queueing" too, "Dequeued" before it handles the event and
        # "FINISHED ... OBJECT EVENT" after.
        self.queued = 0
        self.dequeued = 0
        self.finished = 0
        self.focus_gained = 0  # the focus changes Orca took in

    def read(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                if os.fstat(log.fileno()).st_size < self.offset:
                    return
                log.seek(self.offset)
                chunk = log.read()
        except FileNotFoundError:
            return
        complete = chunk.rfind("\n") + 1
        self.offset += len(chunk[:complete].encode("utf-8"))
        for line in chunk[:complete].splitlines():
            if "EVENT MANAGER: Queueing " in line:
                self.queued += 1
                if "object:state-changed:focused" in line and re.search(r"\(1, ?0, ?\[", line):
                    self.focus_gained += 1
            elif "EVENT MANAGER: Dequeued " in line:
                self.dequeued += 1
            elif "FINISHED PRIORITY-" in line:
                self.finished += 1
            found = re.search(r"SPEECH OUTPUT: '(.*?)'\s*[\[{]", line)
            if found:
                self.said.append(found.group(1))
                print(f"{time.monotonic() - START:6.1f} Orca: {found.group(1)}", flush=True)

    def idle(self):
        """Whether Orca has handled every event it took in."""
        return self.queued == (self.finished if self.finished else self.dequeued)

    def wait_for(self, pattern, seconds=30):
        """The first line said since the last match that matches pattern, or None after `seconds`."""
        deadline = min(time.monotonic() + seconds, START + TIME_LIMIT)
        while True:
            self.read()
            for index in range(self.heard, len(self.said)):
                if re.fullmatch(pattern, self.said[index]):
                    self.heard = index + 1
                    return self.said[index]
            if time.monotonic() > deadline:
                return None
            time.sleep(0.05)

    def settle(self, seconds=20, since=None, focus_since=None):
        """Waits until Orca has handled every event it took in (and took in more than `since` events, or focus
        changes than `focus_since`, when given): what it says for one key comes in several events, which the
        program sends together."""
        deadline = min(time.monotonic() + seconds, START + TIME_LIMIT)
        while time.monotonic() <= deadline:
            self.read()
            if self.idle() and (since is None or self.queued > since) and \
                    (focus_since is None or self.focus_gained > focus_since):
                return True
            time.sleep(0.02)
        return False

    def since_last_match(self):
        return self.said[self.heard:]


speech = Speech(LOG)

# Role words differ between Orca's releases: Orca 43 says "push button" and "page tab list" and ends a window's
# name with a full stop, Orca 48 says "button" and "page tab" and does not. The patterns take the role, not one
# release's word for it.
BUTTON = r"(?:push )?button"
PAGE_TAB = r"page tab(?: list)?"
FRAME = r"frame\.?"
# A roll's result: before Qt 6.8 a notification that appears, which Orca 43 says with its role and a full stop;
# from Qt 6.8 on an announcement, which Orca 48 says as it is. END is the full stop that Orca 43 adds.
RESULT = r"(?:notification )?"
END = r"\.?"


def expect(pattern, what, seconds=30):
    said = speech.wait_for(pattern, seconds)
    if said is None:
        failures.append(what)
        print(f"FAIL: {what}; Orca said since then: {speech.since_last_match()}", file=sys.stderr)
    return said


def keys(*names):
    for name in names:
        print(f"{time.monotonic() - START:6.1f} key {name}", flush=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def focus_key(name):
    """Presses a key that moves the focus and waits until Orca has handled the focus change."""
    speech.read()
    focus = speech.focus_gained
    keys(name)
    speech.settle(focus_since=focus)


def type_keys(*names):
    """Types the keys and waits until Orca has handled what the typing told it, as a player hears it out."""
    speech.read()
    since = speech.queued
    keys(*names)
    speech.settle(since=since)


def tab_to(pattern, what, key="Tab", presses=14):
    """Presses key until Orca names the focus as pattern."""
    for _ in range(presses):
        if time.monotonic() > START + TIME_LIMIT:
            break
        speech.read()
        mark = len(speech.said)
        focus = speech.focus_gained
        keys(key)
        # Orca may say more than one line for one focus change; the next key waits until it is done.
        if not speech.settle(focus_since=focus):
            continue
        for index in range(mark, len(speech.said)):
            if re.fullmatch(pattern, speech.said[index]):
                speech.heard = index + 1
                return speech.said[index]
    failures.append(what)
    print(f"FAIL: {what}; Orca said: {speech.said[-10:]}", file=sys.stderr)
    return None


def hears_once(pressed, pattern, what, also=()):
    """Presses the keys and checks that Orca then says pattern once, and nothing else but lines matching also."""
    speech.read()
    mark = speech.heard = len(speech.said)
    keys(*pressed)
    if expect(pattern, what, 20) is None:
        return
    speech.settle()
    said = speech.said[mark:]
    matches = [line for line in said if re.fullmatch(pattern, line)]
    others = [line for line in said if not re.fullmatch(pattern, line)
              and not any(re.fullmatch(allowed, line) for allowed in also)]
    if len(matches) > 1 or others:
        failures.append(what)
        print(f"FAIL: {what}: Orca said {said}", file=sys.stderr)


def hears_lines(pressed, patterns, what):
    """Presses the keys and checks that Orca then says lines matching patterns, in order, and nothing else but
    blanks (a field of blanks is read as it stands, which a voice does not sound)."""
    speech.read()
    mark = speech.heard = len(speech.said)
    keys(*pressed)
    if expect(patterns[-1], what, 20) is None:
        return
    speech.settle()
    said = [line for line in speech.said[mark:] if line.strip()]
    if len(said) != len(patterns) or not all(re.fullmatch(p, line) for p, line in zip(patterns, said)):
        failures.append(what)
        print(f"FAIL: {what}: Orca said {speech.said[mark:]}", file=sys.stderr)


def main():
    if expect(r"Screen reader on\.", "Orca started", 60) is None:
        return 1
    with open(os.path.join(OUTPUT, "program-output.log"), "w") as output:
        program = subprocess.Popen([PROGRAM], stdout=output, stderr=subprocess.STDOUT)
    try:
        return play(program)
    finally:
        program.terminate()
        program.wait(10)


def play(program):
    # The window is presented as a window, by its title.
    if expect(r"Murkhollow " + FRAME, "Orca presents the window as a frame", 60) is None:
        return 1

    # Battle page: moving around a grid, Orca says the cell reached once, by its row, its combatant and its
    # value or "blank": entering by Tab, by each arrow, and back from a cell's editor with Enter.
    expect(r"Battle " + PAGE_TAB + r"\.", "the window opens with the focus on the page tabs", 30)
    hears_once(["Tab"], r"Personal adds, Combatant 1, blank\.", "Tab into the first grid names its current cell",
               also=[r"First party( panel)?\.?"])
    hears_once(["Right"], r"Personal adds, Combatant 2, blank\.", "Right names the cell reached")
    hears_once(["Down"], r"Weapon dice, Combatant 2, blank\.", "Down names the cell reached, not its row")
    type_keys("1", "0")
    expect(r"Weapon dice, Combatant 2 text\.", "typing opens the cell's editor")
    hears_once(["Return"], r"Weapon dice, Combatant 2, 10\.", "Enter names the cell just filled, not the grid")
    hears_once(["Down"], r"Weapon adds, Combatant 2, blank\.", "Down names the cell reached")
    hears_once(["Up"], r"Weapon dice, Combatant 2, 10\.", "a filled cell is named by its row and combatant too")
    # A cell's editor is read whole: F2 opens it on what the cell holds.
    hears_lines(["F2"], [r"Weapon dice, Combatant 2 text\.", r"10( selected)?\."],
                "F2 opens the cell's editor, which says its name and the whole value, once")
    hears_once(["Escape"], r"Weapon dice, Combatant 2, 10\.", "Escape closes the editor, back on the cell")

    # Each party's Roll speaks the party's total and every combat total. A total's field is read by its name and
    # its value, or "blank", once: Tab selects nothing in a read-only field, whose selection Orca would read
    # before and after it.
    tab_to(r"Roll first party " + BUTTON + r"\.", "Tab reaches the first party's Roll")
    hears_lines(["Tab"], [r"First party total, blank read only text\."],
                "Tab into the empty first total names it, blank")
    keys("shift+Tab")
    expect(r"Roll first party " + BUTTON + r"\.", "Shift+Tab goes back to the first party's Roll")
    keys("space")
    expect(RESULT + r"First party total: 0\. Combat totals: 0(, 0){6}\.", "the first party's roll is spoken")
    hears_lines(["Tab"], [r"First party total read only text\.", r"0\."],
                "Tab into the first total says its name and its value, once")
    keys("Tab")
    expect(r"Personal adds, Combatant 1, blank\.", "Tab goes on into the second grid")
    # Until its first roll the second total holds its designed text, which is read as it stands.
    hears_lines(["Tab"], [r"Second party total read only text\.", r"EdtCombatTotal2\."],
                "Tab from the second grid into the second total says its name and its whole text, once")
    tab_to(r"Roll second party " + BUTTON + r"\.", "Tab reaches the second party's Roll")
    keys("space")
    expect(RESULT + r"Second party total: 0\. Combat totals: 0(, 0){6}\.", "the second party's roll is spoken")
    # An editable field says its name and its whole value, which Tab selects for typing over, once.
    hears_lines(["Tab"], [r"Number of columns text\.", r"5 selected\."],
                "Tab into the column count says its name and its value, selected, once")

    # Dice page: two dice and 3 in row A.
    # A masked count is read by its name and what it shows, its empty positions as blanks, once: Tab selects it
    # for typing over, which is said with the focus rather than before it ("selected") and after it
    # ("unselected").
    focus_key("ctrl+Tab")
    tab_to(r"Dice A add, blank text\.", "Tab reaches the first dice add, blank")
    expect(r"\s*selected\.", "Tab into the first dice add selects it")
    hears_lines(["shift+Tab"], [r"Dice A count, blank text\.", r"\s*selected\."],
                "Shift+Tab into the empty count says its name, blank, and its selection, once")
    type_keys("2")
    keys("Tab")
    expect(r"Dice A add, blank text\.", "Tab goes on to the first dice add")
    expect(r"\s*selected\.", "Tab into the first dice add selects it")
    type_keys("3")
    hears_lines(["shift+Tab"], [r"Dice A count text\.", r"2\s+selected\."],
                "Shift+Tab back into the count says its name and its value, selected, once")
    tab_to(r"Roll dice " + BUTTON + r"\.", "Tab reaches Roll on the Dice page")
    keys("space")
    said = expect(RESULT + r"Dice A: (\d+), Dice B: 0, Dice C: 0, Dice D: 0" + END, "the dice roll is spoken")
    if said and not 5 <= int(re.search(r"Dice A: (\d+)", said).group(1)) <= 15:
        failures.append(f"two dice plus 3 gave {said}")
    keys("space")
    expect(RESULT + r"Dice A: \d+, Dice B: 0, Dice C: 0, Dice D: 0" + END, "a second roll is spoken too")
    tab_to(r"Saving roll " + BUTTON + r"\.", "Tab reaches SR")
    keys("space")
    expect(RESULT + r"Saving roll: \d+" + END, "the saving roll is spoken")

    # Character page: the values are read by their captions' meaning ("Lk :" is Luck), each by its name and its
    # value or "blank", once, without its selection.
    focus_key("ctrl+Tab")
    tab_to(r"IQ, blank read only text\.", "Tab reaches the IQ field, blank")
    hears_lines(["Tab"], [r"Luck, blank read only text\."], "Tab reaches the Luck field, called Luck, blank, once")
    hears_lines(["Tab"], [r"Constitution, blank read only text\."], "Tab leaves Luck for Constitution, quietly")
    # A new character's gold, next after Create, at once: the new values move no caret that Orca would take for
    # the focus, and read late, after Tab has brought the focus there, for the focus already heard of.
    tab_to(r"Create " + BUTTON + r"\.", "Tab reaches Create")
    keys("space")
    hears_lines(["Tab"], [r"Gold read only text\.", r"[1-9]\d*00\."],
                "Tab from Create into Gold at once says its name and the gold, once")
    hears_lines(["Tab"], [r"Enter his name, blank text\."], "Tab into the empty name field names it, blank, once")
    type_keys("A", "n", "n")
    keys("shift+Tab")
    expect(r"Gold read only text\.", "Shift+Tab goes back to Gold")
    hears_lines(["Tab"], [r"Enter his name text\.", r"Ann selected\."],
                "Tab back into the name field says its name and the whole name, selected, once")

    # Orc page.
    focus_key("ctrl+Tab")
    tab_to(r"Roll Orc " + BUTTON + r"\.", "Tab reaches Roll Orc")
    keys("space")
    expect(RESULT + r"Orc: Con : 1[1-6], Adds : (1[6-9]|2[01]), "
           r"(Dirk 2d6\+1, Staff ordinaire|Scimitar 4d6\+1(, magical [1-6][1-6])?)\.?", "the orc is spoken")

    # Back on the Dice page, a lone "-" as row A's add: the error box is spoken with its text.
    for _ in range(3):
        focus_key("ctrl+Tab")
    # A page reached by Ctrl+Tab gives the focus to its first control, row A's count; Tab goes on to its add,
    # whose "3" typing replaces.
    expect(r"Dice A count text\.", "Ctrl+Tab comes back to the Dice page, on row A's count")
    keys("Tab", "minus")
    tab_to(r"Roll dice " + BUTTON + r"\.", "Tab reaches Roll on the Dice page again")
    keys("space")
    expect(r"alert murkhollow\.", "the error box is presented as an alert", 20)
    expect(r"'-' is not a valid integer value\.", "the error box's text is spoken", 10)
    keys("Return")

    if program.poll() is not None:
        failures.append(f"the program ended with status {program.returncode}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
