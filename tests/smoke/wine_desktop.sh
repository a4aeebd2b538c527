# Sourced by the checks that play the Windows program by keyboard under Wine on a private X server with a
# window manager (wine_window.sh, wine_installer.sh); needs bash. The caller sets `out` (its output folder),
# `here` (this folder), `check` (its name, for its messages) and WINEPREFIX; sourcing starts the window manager,
# whose process is `wm`. Every wait is for a condition, up to `patience`.
wine=/usr/lib/wine/wine64
unset WINEPATH QT_QPA_PLATFORM WINEQT_QPA_PLATFORM

# Ends the check with its message and a screenshot of the moment.
fail() {
    echo "$check: $*" >&2
    import -window root "$out/failure.png" 2>/dev/null || true
    exit 1
}

openbox >/dev/null 2>&1 &
wm=$!
# Every wait of the check, for a window or for a save, is this long: Wine on a busy machine may take a while.
patience=100 # tenths of a second
program=

# Screen resolution, in dots per inch, for the programs that Wine starts next.
set_dpi() {
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    "$wine" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
        /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    /usr/lib/wine/wineserver --wait
}
# Windows' dark or light mode for programs (Settings, Personalisation, Colours), which Qt follows.
set_colour_mode() { # dark|light
    "$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' /v AppsUseLightTheme \
        /t REG_DWORD /d "$([ "$1" = dark ] && echo 0 || echo 1)" /f >/dev/null 2>&1
    /usr/lib/wine/wineserver --wait
}
start_program() { # the program's path, started in its own folder
    (cd "$(dirname "$1")" && exec "$wine" "$(basename "$1")") >>"$out/program.log" 2>&1 &
    program=$!
}
# Closes the window as its close button does and waits for the program to end: a save still running finishes
# first. Only a program that does not end then is killed.
close_program() {
    [ -n "$program" ] && kill -0 "$program" 2>/dev/null || return 0
    /usr/bin/python3 "$here/close_window.py" Murkhollow >/dev/null 2>&1 || true
    for _ in $(seq 100); do
        kill -0 "$program" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
wait_for_windows() { # title count
    for _ in $(seq "$patience"); do
        [ "$(windows "$1" | wc -l)" -eq "$2" ] && return 0
        sleep 0.1
    done
    fail "expected $2 window(s) titled $1, found $(windows "$1" | wc -l)"
}
activate() {
    local window
    window=$(windows '^Murkhollow$')
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    sleep 0.3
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
# Whether a page looks as its colour mode asks, by its pixels (linear luminance, 0 black to 1 white) within the
# page (page_area): its most common colour, the background, is dark in dark mode and light in light mode; light
# areas (fields, frames) cover little of a dark page; and, unless told that the page holds no text, its text
# stands out from the background by at least 4.5:1, the contrast that makes text readable (WCAG), with the
# lightest pixels on a dark page, the darkest on a light one.
check_colours() { # picture geometry dark|light what [no-text]
    local area background extreme light contrast
    area=(convert "$1" -crop "$2" +repage -colorspace LinearGray)
    # The histogram's commonest line ends in "gray(12)" (0 to 255) or "lineargray(2.6%)".
    background=$("${area[@]}" -format %c histogram:info:- | sort -rn | sed -n '1s/.*(\([0-9.]*\)\(%\{0,1\}\))$/\1 \2/p' |
        awk '{ printf "%.4f", $2 == "%" ? $1 / 100 : $1 / 255 }')
    light=$("${area[@]}" -threshold 50% -format '%[fx:mean]' info:)
    if [ "$3" = dark ]; then
        extreme=$("${area[@]}" -format '%[fx:maxima]' info:)
        contrast=$(awk -v b="$background" -v t="$extreme" 'BEGIN { printf "%.2f", (t + 0.05) / (b + 0.05) }')
        awk -v b="$background" -v l="$light" 'BEGIN { exit !(b < 0.05 && l < 0.05) }' ||
            fail "$4 is not dark: background luminance $background, $light of it light"
    else
        extreme=$("${area[@]}" -format '%[fx:minima]' info:)
        contrast=$(awk -v b="$background" -v t="$extreme" 'BEGIN { printf "%.2f", (b + 0.05) / (t + 0.05) }')
        awk -v b="$background" 'BEGIN { exit !(b > 0.5) }' || fail "$4 is not light: background luminance $background"
    fi
    if [ "${5:-}" = no-text ]; then
        echo "$4: background luminance $background, no text"
        return 0
    fi
    awk -v c="$contrast" 'BEGIN { exit !(c >= 4.5) }' || fail "the text of $4 is not readable: contrast $contrast:1"
    echo "$4: background luminance $background, text contrast $contrast:1"
}
# The program's window below its page tabs (32 pixels at 96 DPI), whose captions every page shows, as a
# geometry for check_colours.
page_area() {
    xwininfo -id "$(windows '^Murkhollow$')" |
        awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF }
             /Height:/ { h = $NF } END { printf "%dx%d+%d+%d", w, h - 32, x, y + 32 }'
}
