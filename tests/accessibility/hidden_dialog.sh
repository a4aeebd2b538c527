#!/usr/bin/env bash
# Uses the Load dialog once in the real program, under openbox on a private X server with a private session bus
# and its accessibility bridge on, then moves the focus about the window and listens on the AT-SPI bus
# (hidden_dialog.py). A missing tool fails it, naming the package to install (see ../smoke/need_tools.sh).
#   hidden_dialog.sh <program>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside" ]; then
    . "$here/../smoke/need_tools.sh"
    need dbus-run-session dbus
    need /usr/libexec/at-spi-bus-launcher at-spi2-core
    need xdotool xdotool
    if ! /usr/bin/python3 -c "import pyatspi" 2>/dev/null; then
        need "the Python module pyatspi" python3-pyatspi
    fi
    exec "$here/../smoke/under_window_manager.sh" dbus-run-session -- "$0" --inside "$@"
fi
program=$2
# A home of its own: no file dialog state of the user's other programs, no matter what they left behind.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$home" \
    /usr/bin/python3 "$here/hidden_dialog.py" "$program"
