#!/usr/bin/env bash
# Starts the real program on a private X server, waits for its window, takes a screenshot, closes the window
# as a user would and checks that the program ends by itself with status 0.
#   real_window.sh <program> <screenshot.png>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--on-display" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display "$@"
fi
program=$2
screenshot=$3
unset QT_QPA_PLATFORM

"$program" &
pid=$!
if ! timeout 15 xdotool search --sync --onlyvisible --name '^Murkhollow$' >/dev/null; then
    echo "the window titled Murkhollow did not appear" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
fi
sleep 0.5 # let the first frame reach the screen
import -window root "$screenshot"
/usr/bin/python3 "$here/close_window.py" Murkhollow

waited=0
while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 50 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not end within 5 s of its window being closed" >&2
    kill -9 "$pid" 2>/dev/null || true
    exit 1
fi
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "the program ended with status $status" >&2
    exit 1
fi
echo "window shown, screenshot in $screenshot, closed with status 0"
