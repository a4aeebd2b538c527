#!/usr/bin/env bash
# The player's part of the package's autopkgtest (debian/tests/play), run as that user under
# tests/smoke/under_window_manager.sh: plays the installed program by keyboard in the window's tab order. Before
# the first save, which makes the data folder, the Load dialog opens in the home folder, and in the next session
# in the data folder. Screenshots go to the folder given.
#   under_window_manager.sh play_installed.sh <folder>
set -euo pipefail
work=$1
folder=$HOME/.local/share/murkhollow
[ -n "${DISPLAY:-}" ] || { echo "play_installed.sh runs on the X server of under_window_manager.sh" >&2; exit 1; }
program=
trap '[ -z "$program" ] || kill "$program" 2>/dev/null || true' EXIT

fail() {
    echo "playing: $*" >&2
    import -window root "$work/failure.png" 2>/dev/null || true
    exit 1
}
# X delivers the keys in order to the window with the focus, which wait_for has made sure of: no pause needed.
keys() {
    xdotool key --delay 40 "$@"
}
# A picture for the one who reads the run, not a check (the files saved are): a moment to paint first.
shot() {
    sleep 0.3
    import -window root "$work/$1.png"
}
# Waits until count windows titled so are shown and, before the keys that follow, the window manager has given
# the focus to the one shown, or back to the main window when none is.
wait_for() { # title count
    local shown
    for _ in $(seq 100); do
        shown=$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)
        if [ "$(printf '%s' "$shown" | grep -c .)" -eq "$2" ]; then
            [ "$2" -eq 1 ] || shown=${window:-}
            [ -z "$shown" ] || [ "$(xdotool getactivewindow 2>/dev/null)" = "$shown" ] && return 0
        fi
        sleep 0.1
    done
    fail "expected $2 window(s) titled $1, with the focus"
}
saved() { # file
    for _ in $(seq 50); do
        [ -f "$1" ] && return 0
        sleep 0.1
    done
    fail "no $1"
}

# Starts the command of the installed menu entry, found on the player's PATH, and waits for its window.
start() {
    local command
    command=$(sed -n 's/^Exec=//p' /usr/share/applications/io.github.murkhollow.Murkhollow.desktop)
    $command >>"$work/program.log" 2>&1 &
    program=$!
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Murkhollow$' 2>/dev/null | head -n 1 || true)
        [ -z "$window" ] || break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window titled Murkhollow"
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    wait_for '^Murkhollow$' 1
}
start
shot started

# A character carried over from a portable folder, in the home folder: before anything is saved the data folder
# is not there, and the Load dialog opens in the nearest folder that is, the home folder.
printf '[ATTR]\r\nSTR=15\r\nIQ=9\r\nLCK=14\r\nCON=10\r\nDEX=11\r\nCHR=7\r\nPWR=13\r\nSPD=8\r\nGLD=1100\r\n' \
    >"$HOME/Carried.mkh"

# The page tabs have the focus: Battle round to Dice, then to Character, whose fields are the eight values,
# Create, Gold, the name, Save and Load.
keys ctrl+Tab ctrl+Tab
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
wait_for '^Open$' 1
[ ! -e "$folder" ] || fail "$folder is there before the first save"
xdotool type --delay 40 "Carried.mkh"
shot first-load-dialog
keys Return
wait_for '^Open$' 0
# Back on Load; Save, before it, makes the data folder and saves the character there.
keys shift+Tab space
saved "$folder/Carried.mkh"
[ "$(cat "$folder/Carried.mkh")" = "$(cat "$HOME/Carried.mkh")" ] || fail "Carried.mkh did not load and save again"
shot carried

# A new character: Create is three fields before Save, the name two after it.
keys shift+Tab shift+Tab shift+Tab space
keys Tab Tab
xdotool type --delay 40 "Player Test"
keys Tab space
saved "$folder/Player Test.mkh"
shot saved
grep -q '^STR=[0-9]*'$'\r''$' "$folder/Player Test.mkh" || fail "Player Test.mkh holds no Strength"

# A copy edited by hand, loaded through the dialog, which stays where it was left (the home folder).
sed -e 's/^STR=.*/STR=17\r/' "$folder/Player Test.mkh" >"$folder/Sir.Bob.mkh"
keys Tab space
wait_for '^Open$' 1
xdotool type --delay 40 "$folder/Sir.Bob.mkh"
shot load-dialog
keys Return
wait_for '^Open$' 0
shot loaded
# Back on Load; Save is before it and saves the loaded character under its name, Sir.
keys shift+Tab space
saved "$folder/Sir.mkh"
[ "$(cat "$folder/Sir.mkh")" = "$(cat "$folder/Sir.Bob.mkh")" ] || fail "Sir.mkh does not hold what Sir.Bob.mkh held"
shot saved-again

# The next session: the data folder is there now, and the Load dialog opens in it, so a name alone finds a file.
kill "$program"
wait "$program" 2>/dev/null || true
sed -e 's/^STR=.*/STR=5\r/' "$folder/Sir.mkh" >"$folder/Next.Session.mkh"
start
keys ctrl+Tab ctrl+Tab
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
wait_for '^Open$' 1
xdotool type --delay 40 "Next.Session.mkh"
shot next-session-dialog
keys Return
wait_for '^Open$' 0
keys shift+Tab space
saved "$folder/Next.mkh"
[ "$(cat "$folder/Next.mkh")" = "$(cat "$folder/Next.Session.mkh")" ] || fail "Next.mkh does not hold what Next.Session.mkh held"
echo "played: saved, loaded and saved again in $folder"
