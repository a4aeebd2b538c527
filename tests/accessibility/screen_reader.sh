#!/usr/bin/env bash
# Starts the real program on a private X server with a private session bus, its accessibility bridge on, and
# reads it through AT-SPI (read_aloud.py). Exits 77, which CTest counts as skipped, when a tool it needs is
# missing.
#   screen_reader.sh <program>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside" ]; then
    for tool in xvfb-run dbus-run-session xdotool /usr/libexec/at-spi-bus-launcher; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is missing (see scripts/setup)"
            exit 77
        fi
    done
    if ! /usr/bin/python3 -c "import pyatspi" 2>/dev/null; then
        echo "skipped: python3-pyatspi is missing (see scripts/setup)"
        exit 77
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
