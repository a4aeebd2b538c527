#!/usr/bin/env bash
# Runs an in-process test of what the program tells screen readers (test_accessibility) where Qt tells them
# anything: under openbox on a private X server, on a private session bus with its own AT-SPI bus. Qt 6.4 hands
# its accessibility events to an update handler, the test's too, only while it is connected to such a bus; Qt 6.8
# does so always. A missing tool fails it, naming its package (see ../smoke/need_tools.sh).
#   events.sh <test program> [its arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside" ]; then
    . "$here/../smoke/need_tools.sh"
    need dbus-run-session dbus
    need dbus-send dbus
    need /usr/libexec/at-spi-bus-launcher at-spi2-core
    exec "$here/../smoke/under_window_manager.sh" dbus-run-session -- "$0" --inside "$@"
fi
shift
# The AT-SPI bus starts when first asked for; it is asked for here, so that it is there when the program looks.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec "$@"
