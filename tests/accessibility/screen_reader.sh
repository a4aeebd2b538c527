#!/usr/bin/env bash
# Starts the real program on a private X server with a private session bus, its accessibility bridge on, and
# reads it through AT-SPI (read_aloud.py). A missing tool fails it, naming the package to install (see
# ../smoke/need_tools.sh).
#   screen_reader.sh <program>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside" ]; then
    . "$here/../smoke/need_tools.sh"
    need xvfb-run xvfb
    need dbus-run-session dbus
    need xdotool xdotool
    need /usr/libexec/at-spi-bus-launcher at-spi2-core
    if ! /usr/bin/python3 -c "import pyatspi" 2>/dev/null; then
        need "the Python module pyatspi" python3-pyatspi
    fi
    exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" --inside "$@"
fi
program=$2

unset QT_QPA_PLATFORM
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Murkhollow$' | head -n 1) || true
if [ -z "$window" ]; then
    echo "the window titled Murkhollow did not appear" >&2
    exit 1
fi
# There is no window manager to give the window the keyboard.
xdotool windowfocus --sync "$window"
/usr/bin/python3 "$here/read_aloud.py"
