#!/usr/bin/env bash
# Orca, the screen reader, hears the real program: both run under openbox on a private X server, on a private
# session bus with its own AT-SPI bus, and Orca runs without speech, logging what it would say. orca_hears.py
# presses the keys and reads Orca's log.
#   orca.sh <program> [folder for Orca's log]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside" ]; then
    . "$here/../smoke/need_tools.sh"
    need /usr/bin/orca orca
    need dbus-run-session dbus
    need /usr/libexec/at-spi-bus-launcher at-spi2-core
    need xdotool xdotool
    exec "$here/../smoke/under_window_manager.sh" dbus-run-session -- "$0" --inside "$@"
fi
program=$2
work=$(mktemp -d)
logs=${3:-$work}
mkdir -p "$logs"
orca=
cleanup() {
    # Orca takes its time to shut down; what it said is in its log already.
    [ -n "$orca" ] && kill -KILL "$orca" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Orca's preferences: no speech server, no sounds, no echo of the keys pressed.
mkdir -p "$work/orca"
cat >"$work/orca/orca-customizations.py" <<'PY'
import orca.settings
orca.settings.speechServerFactory = None
orca.settings.speechFactoryModules = []
orca.settings.enableSound = False
orca.settings.enableKeyEcho = False
PY
log="$logs/orca-debug.log"
rm -f "$log"
/usr/bin/python3 "$here/run_orca.py" "$log" -u "$work/orca" >"$logs/orca-output.log" 2>&1 &
orca=$!

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/bin/python3 "$here/orca_hears.py" "$log" "$program" "$logs"
