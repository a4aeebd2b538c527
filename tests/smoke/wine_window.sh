#!/usr/bin/env bash
# Starts the Windows program from an unpacked zip under Wine on a private X server with a window manager, and
# uses it as a player does, by keyboard, in the window's tab order (the <tabstops> of ui/Unit1.ui): the window
# opens titled Murkhollow on the Battle page; a roll on the Dice page shows results; a bad entry shows the error
# box with its title and text and changes no result; a name too long for a file shows its whole path in the
# box; a character saved, edited by hand and loaded through the system's Open dialog comes back, and saved again
# gives the file expected; the dialog offers its two file types by name and the last confirmed name and type
# again, Cancel changes nothing, a folder's name opens the folder, and a file that does not exist loads as
# zeros; closing the window ends the program with status 0,
# and the registry holds no key of it. Then the program starts once more at 192 DPI, and once in dark mode, where
# every page must be dark and its text readable (check_colours, which also checks the light pages).
# Screenshots of each step go to the output folder, and the program's folder is left as it was found.
#   wine_window.sh <unpacked folder holding Murkhollow.exe> <output folder> <open_dialog_probe.exe>
# Wine's own prefix is made in the output folder, with no search path for DLLs: the zip must hold all it needs.
# The probe (tests/smoke/open_dialog_probe.cpp) reads the Open dialog's controls, which no screenshot can.
#
# Where Wine's dialog differs from Windows', the check does as a player under Wine would: when Wine's dialog
# closes, the window manager does not give the program's window back its activation as Windows does, so the
# check activates it again, as a click on it would.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--on-display" ]; then
    # Large enough for the window at 192 DPI.
    exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" --on-display "$@"
fi
folder=$(cd "$2" && pwd)
out=$3
probe=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
mkdir -p "$out"
out=$(cd "$out" && pwd)

export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
check="wine window check"
. "$here/wine_desktop.sh"
# A new prefix every time, so that what the registry holds afterwards is this session's.
rm -rf "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
set_dpi 96

cd "$folder"
rm -f ./*.mkh ./.murkhollow-save-*.tmp
found=$(ls -A)
cleanup() {
    close_program || kill "$program" 2>/dev/null || true
    /usr/lib/wine/wineserver --kill 2>/dev/null || true
    kill "$wm" 2>/dev/null || true
    # What the check saved, and the temporary file of a save that was cut short.
    rm -f "$folder"/*.mkh "$folder"/.murkhollow-save-*.tmp
}
trap cleanup EXIT
start_program "$folder/Murkhollow.exe"

# Waits until the save is done: the file is there (holding what it should, if that is given) and the hidden
# temporary file that a save writes first is gone.
wait_for_save() { # file [expected content]
    local temporaries
    for _ in $(seq "$patience"); do
        temporaries=$(find . -maxdepth 1 -name '.murkhollow-save-*.tmp' | wc -l)
        if [ -f "$1" ] && [ "$temporaries" -eq 0 ] && { [ $# -lt 2 ] || [ "$(cat "$1")" = "$2" ]; }; then
            return 0
        fi
        sleep 0.1
    done
    [ -f "$1" ] || fail "Save wrote no $1 next to the program"
    [ "$temporaries" -eq 0 ] || fail "the save of $1 left its temporary file"
    fail "$1 holds:"$'\n'"$(cat "$1")"
}
# What the Open dialog shows: class=, name=, types= and type= lines.
dialog() { "$wine" "$probe" 2>/dev/null | tr -d '\r'; }
expect_dialog() { # name type
    local seen
    seen=$(dialog)
    [ "$seen" = "class=#32770"$'\n'"name=$1"$'\n'"types=Murkhollow files|All files"$'\n'"type=$2" ] ||
        fail "the Open dialog shows:"$'\n'"$seen"$'\n'"instead of the system's dialog offering $1 under $2"
}
wait_for_windows '^Murkhollow$' 1
window=$(windows '^Murkhollow$')
activate
sleep 0.7
shot battle
check_colours "$out/battle.png" "$(page_area)" light "the Battle page"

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
wait_for_save "Wine Test.mkh"
[ "$(sed -n 2p "Wine Test.mkh")" = $'STR='"$strength"$'\r' ] || fail "Wine Test.mkh holds another Strength"

# A name of 300 characters without a blank is too long for a file name: the box shows the whole path.
long_name=$(printf 'n%.0s' $(seq 300))
keys shift+Tab
xdotool type --delay 10 "$long_name"
[ "$(copied)" = "$long_name" ] || fail "the name field did not take the long name"
keys Tab space
wait_for_windows '^Murkhollow$' 2
shot error-box-long-name
box=$(printf '' | xclip -selection clipboard; keys ctrl+c; xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
[[ "$(sed -n 4p <<<"$box")" == "Unable to write to "*"/$long_name.mkh." ]] ||
    fail "the error box for the long name reads:"$'\n'"$box"
keys Return
wait_for_windows '^Murkhollow$' 1

# The saved file edited by hand, renamed, and loaded through the system's Open dialog: the name comes from the
# file name. The dialog opens in the program's folder, on the first file type.
sed -e 's/^STR=.*/str = 17\r/' -e 's/^GLD=.*/GLD=0x1F\r/' "Wine Test.mkh" >"Sir.Bob.mkh"
keys Tab space
wait_for_windows '^Open$' 1
expect_dialog "" "Murkhollow files"
type_text "Sir.Bob.mkh"
shot file-dialog
keys Return
wait_for_windows '^Open$' 0
activate
shot character-loaded
keys shift+Tab shift+Tab
[ "$(copied)" = "Sir" ] || fail "the loaded character is not named Sir"
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
[ "$(copied)" = "17" ] || fail "the loaded Strength is not 17"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
wait_for_save Sir.mkh "$(sed -e 's/^STR=.*/STR=17\r/' -e 's/^GLD=.*/GLD=31\r/' "Wine Test.mkh")"

# Load again: the dialog offers the last confirmed name and type. Another type and name, then Cancel: nothing
# changes, and the next time the dialog offers the same as before.
keys Tab space
wait_for_windows '^Open$' 1
expect_dialog "Sir.Bob.mkh" "Murkhollow files"
shot file-dialog-again
keys Tab Down shift+Tab ctrl+a
type_text "Other.mkh"
expect_dialog "Other.mkh" "All files"
keys Escape
wait_for_windows '^Open$' 0
activate
keys shift+Tab shift+Tab
[ "$(copied)" = "Sir" ] || fail "Cancel changed the name field"
keys Tab Tab space
wait_for_windows '^Open$' 1
expect_dialog "Sir.Bob.mkh" "Murkhollow files"
# A folder's name opens the folder: only a file is confirmed.
keys ctrl+a
type_text platforms
keys Return
sleep 1
[ "$(windows '^Open$' | wc -l)" -eq 1 ] || fail "the dialog confirmed the folder platforms"
shot file-dialog-folder
# A file that does not exist, under the other type, is confirmed and loads as zeros.
keys Tab Down shift+Tab ctrl+a
type_text "Ghost.x.mkh"
keys Return
wait_for_windows '^Open$' 0
activate
keys shift+Tab shift+Tab
[ "$(copied)" = "Ghost" ] || fail "the file that does not exist did not give the name Ghost"
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
[ "$(copied)" = "0" ] || fail "the file that does not exist did not load as zeros"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
wait_for_windows '^Open$' 1
expect_dialog "Ghost.x.mkh" "All files"
shot file-dialog-all-files
keys Escape
wait_for_windows '^Open$' 0
activate

keys ctrl+Tab
shot orc
check_colours "$out/orc.png" "$(page_area)" light "the Orc page"
keys ctrl+Tab
shot weapon
check_colours "$out/weapon.png" "$(page_area)" light "the Weapon page, which is empty," no-text

close_program || fail "the program did not end within 10 s of its window being closed"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"

# At 192 DPI (twice the size), as Windows' display settings set it: the Battle page, and the box for the long name.
/usr/lib/wine/wineserver --wait
set_dpi 192
start_program "$folder/Murkhollow.exe"
wait_for_windows '^Murkhollow$' 1
activate
sleep 0.7
shot battle-192dpi
width=$(xwininfo -id "$(windows '^Murkhollow$')" | sed -n 's/^  Width: *//p')
[ "$width" -ge 1300 ] || fail "at 192 DPI the window is $width pixels wide, not twice its size"
keys ctrl+Tab ctrl+Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 10 "$long_name"
[ "$(copied)" = "$long_name" ] || fail "at 192 DPI the name field did not take the long name"
keys Tab space
wait_for_windows '^Murkhollow$' 2
shot error-box-long-name-192dpi
keys Return
wait_for_windows '^Murkhollow$' 1
close_program || fail "the program did not end within 10 s of its window being closed at 192 DPI"
wait "$program" || fail "the program ended with status $? at 192 DPI"
program=

# Dark mode, as Windows 11 shows it: there Qt takes its Windows 11 style, which follows the mode; Windows 10's
# style has no dark palette, and Qt keeps it light. Wine says it is Windows 11 for this. Every page is dark, and
# its text readable; on Windows 10 the page stays light, with readable text.
/usr/lib/wine/wineserver --wait
set_dpi 96
set_colour_mode dark
# Windows 10 (what Wine says it is by default): light, and whole.
start_program "$folder/Murkhollow.exe"
wait_for_windows '^Murkhollow$' 1
activate
sleep 0.7
shot dark-mode-windows-10
check_colours "$out/dark-mode-windows-10.png" "$(page_area)" light "the Battle page in dark mode on Windows 10"
close_program || fail "the program did not end within 10 s of its window being closed in dark mode on Windows 10"
wait "$program" || fail "the program ended with status $? in dark mode on Windows 10"
/usr/lib/wine/wineserver --wait
"$wine" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win11 /f >/dev/null 2>&1
/usr/lib/wine/wineserver --wait
start_program "$folder/Murkhollow.exe"
wait_for_windows '^Murkhollow$' 1
activate
sleep 0.7
area=$(page_area)
for page in Battle Dice Character Orc Weapon; do
    shot "dark-$page"
    if [ "$page" = Weapon ]; then
        check_colours "$out/dark-$page.png" "$area" dark "the $page page, which is empty, in dark mode" no-text
    else
        check_colours "$out/dark-$page.png" "$area" dark "the $page page in dark mode"
    fi
    keys ctrl+Tab
done
close_program || fail "the program did not end within 10 s of its window being closed in dark mode"
wait "$program" || fail "the program ended with status $? in dark mode"
program=

# The program has no settings: the sessions, which used the Load dialog, leave no key in the registry (Wine
# writes it to user.reg once its server ends).
/usr/lib/wine/wineserver --wait
if grep -n -i -e 'QtProject' -e 'Murkhollow scratch' "$WINEPREFIX/user.reg" >"$out/registry-keys.txt"; then
    fail "the session left keys in the registry:"$'\n'"$(cat "$out/registry-keys.txt")"
fi

rm -f ./*.mkh
[ "$(ls -A)" = "$found" ] || fail "the check left the folder holding:"$'\n'"$(ls -A)"
echo "wine window check passed; screenshots in $out"
