#!/usr/bin/env bash
# Starts the Windows program from an unpacked zip under Wine on a private X server with a window manager, and
# uses it as a player does, by keyboard, in the window's tab order (the <tabstops> of ui/Unit1.ui): the window opens titled Murkhollow on the Battle page; a roll on the
# Dice page shows results; a bad entry shows the error box with its title and text and changes no result; a
# character saved, edited by hand and loaded comes back, and saved again gives the file expected; closing the
# window ends the program with status 0, and the registry holds no key of it. Screenshots of each step go to the
# output folder.
#   wine_window.sh <unpacked folder holding Murkhollow.exe> <output folder>
# Wine's own prefix is made in the output folder, with no search path for DLLs: the zip must hold all it needs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--on-display" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display "$@"
fi
folder=$(cd "$2" && pwd)
out=$3
mkdir -p "$out"
out=$(cd "$out" && pwd)
wine=/usr/lib/wine/wine64

export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH QT_QPA_PLATFORM WINEQT_QPA_PLATFORM

fail() {
    echo "wine window check: $*" >&2
    import -window root "$out/failure.png" 2>/dev/null || true
    exit 1
}

openbox >/dev/null 2>&1 &
wm=$!
# A new prefix every time, so that what the registry holds afterwards is this session's.
rm -rf "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver --wait

rm -f "$folder"/*.mkh
cd "$folder"
"$wine" Murkhollow.exe >"$out/program.log" 2>&1 &
program=$!
cleanup() {
    kill "$program" "$wm" 2>/dev/null || true
    /usr/lib/wine/wineserver --kill 2>/dev/null || true
}
trap cleanup EXIT

windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
wait_for_windows() { # title count
    for _ in $(seq 100); do
        [ "$(windows "$1" | wc -l)" -eq "$2" ] && return 0
        sleep 0.1
    done
    fail "expected $2 window(s) titled $1, found $(windows "$1" | wc -l)"
}
keys() {
    xdotool key --delay 60 "$@"
    sleep 0.3
}
type_text() {
    xdotool type --delay 60 "$1"
    sleep 0.3
}
shot() {
    sleep 0.5
    import -window root "$out/$1.png"
}
# The text of the focused field, as the player's Ctrl+A, Ctrl+C copies it.
copied() {
    printf '' | xclip -selection clipboard
    keys ctrl+a ctrl+c
    xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true
}
# How many distinct colours the picture has within the window's area: 1 for a blank area.
colours_in() { # picture geometry
    convert "$1" -crop "$2" +repage -format '%k' info:
}

wait_for_windows '^Murkhollow$' 1
window=$(windows '^Murkhollow$')
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 1
shot battle

# The tab bar has the focus. The Battle page's last field is its column count, which no other page has.
keys Tab Tab Tab Tab Tab Tab Tab
[ "$(copied)" = "5" ] || fail "the Battle page's last field does not hold the column count 5"

# Ctrl+Tab goes on to the next page, from Battle round to Dice, whose first field is the count of pool A.
keys ctrl+Tab
eval "$(xwininfo -id "$window" | sed -n 's/^  Absolute upper-left X: *\([0-9]*\)/x=\1/p; s/^  Absolute upper-left Y: *\([0-9]*\)/y=\1/p')"
# Pool A: three dice and 2; then on through the other fields to Roll.
type_text 3
keys Tab
type_text 2
keys Tab Tab Tab Tab Tab Tab Tab
# The results stand right of the fields and left of the buttons.
results="70x130+$((x + 180))+$((y + 40))"
shot dice-before
[ "$(colours_in "$out/dice-before.png" "$results")" -eq 1 ] || fail "the results are not blank before the roll"
keys space
shot dice-rolled
[ "$(colours_in "$out/dice-rolled.png" "$results")" -gt 1 ] || fail "the roll shows no result"
[ "$(windows '^Murkhollow$' | wc -l)" -eq 1 ] || fail "the roll showed a box"

# A lone "-" as pool A's add is no number: the box names it, and the results stay.
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
keys BackSpace BackSpace
type_text -
keys Tab Tab Tab Tab Tab Tab Tab space
wait_for_windows '^Murkhollow$' 2
shot error-box
# On Windows, Ctrl+C copies a message box: its title and its text, each between lines of dashes.
box=$(printf '' | xclip -selection clipboard; keys ctrl+c; xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
[ "$(sed -n 2p <<<"$box")" = "Murkhollow" ] && [ "$(sed -n 4p <<<"$box")" = "'-' is not a valid integer value." ] ||
    fail "the error box reads:"$'\n'"$box"
keys Return
wait_for_windows '^Murkhollow$' 1
shot dice-after-error
[ "$(convert "$out/dice-rolled.png" "$out/dice-after-error.png" -crop "$results" +repage -compose difference \
    -composite -format '%[fx:maxima]' info:)" = "0" ] || fail "the bad entry changed the results"

# Character: Create, then a name, then Save.
# Its fields in order: eight values, Create, Gold, the name, Save and Load.
keys ctrl+Tab
keys Tab Tab Tab Tab Tab Tab Tab Tab space
shot character-created
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
strength=$(copied)
[[ $strength =~ ^[0-9]+$ ]] || fail "Strength shows \"$strength\" after Create"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
type_text "Wine Test"
keys Tab space
# Wine on a busy machine may take a while over the save.
for _ in $(seq 100); do
    [ -f "Wine Test.mkh" ] && break
    sleep 0.1
done
[ -f "Wine Test.mkh" ] || fail "Save wrote no Wine Test.mkh next to the program"
[ "$(sed -n 2p "Wine Test.mkh")" = $'STR='"$strength"$'\r' ] || fail "Wine Test.mkh holds another Strength"

# The saved file edited by hand, renamed, and loaded through the dialog: the name comes from the file name.
sed -e 's/^STR=.*/str = 17\r/' -e 's/^GLD=.*/GLD=0x1F\r/' "Wine Test.mkh" >"Sir.Bob.mkh"
keys Tab space
wait_for_windows '^Open$' 1
type_text "Sir.Bob.mkh"
shot file-dialog
keys Return
wait_for_windows '^Open$' 0
sleep 1
shot character-loaded
keys shift+Tab shift+Tab
[ "$(copied)" = "Sir" ] || fail "the loaded character is not named Sir"
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
[ "$(copied)" = "17" ] || fail "the loaded Strength is not 17"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
for _ in $(seq 100); do
    [ -f Sir.mkh ] && break
    sleep 0.1
done
[ -f Sir.mkh ] || fail "Save after Load wrote no Sir.mkh"
expected_file=$(sed -e 's/^STR=.*/STR=17\r/' -e 's/^GLD=.*/GLD=31\r/' "Wine Test.mkh")
[ "$(cat Sir.mkh)" = "$expected_file" ] || fail "Sir.mkh does not hold the loaded values"

keys ctrl+Tab
shot orc
keys ctrl+Tab
shot weapon

/usr/bin/python3 "$here/close_window.py" Murkhollow
waited=0
while kill -0 "$program" 2>/dev/null && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
kill -0 "$program" 2>/dev/null && fail "the program did not end within 10 s of its window being closed"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
# The program has no settings: the session, which used the Load dialog, leaves no key in the registry (Wine
# writes it to user.reg once its server ends).
/usr/lib/wine/wineserver --wait
if grep -n -i -e 'QtProject' -e 'Murkhollow scratch' "$WINEPREFIX/user.reg" >"$out/registry-keys.txt"; then
    fail "the session left keys in the registry:"$'\n'"$(cat "$out/registry-keys.txt")"
fi
rm -f "$folder"/*.mkh
echo "wine window check passed; screenshots in $out"
