#!/usr/bin/env bash
# Starts the real program as a native Wayland client of a private weston (under_weston.sh) and photographs the
# compositor's screen with weston's screenshooter once the window is drawn; the program must still be running
# then. The picture shows the window as weston composes it, with the frame Qt draws on Wayland.
#   real_window.sh <program> <screenshot.png>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != "--on-weston" ]; then
    exec "$here/under_weston.sh" "$0" --on-weston "$@"
fi
program=$2
screenshot=$(realpath -m "$3")
shots=$(mktemp -d)
"$program" >"$shots/program.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$shots"' EXIT

# Until the window is up the screen is one colour; a drawn window has many.
colours=0
for _ in $(seq 40); do
    sleep 0.25
    kill -0 "$pid" 2>/dev/null || { cat "$shots/program.log" >&2; echo "the program ended" >&2; exit 1; }
    rm -f "$shots"/*.png
    (cd "$shots" && weston-screenshooter >/dev/null 2>&1) || continue
    shot=$(ls "$shots"/*.png 2>/dev/null | head -n 1)
    [ -n "$shot" ] || continue
    colours=$(convert "$shot" -format '%k' info:)
    [ "$colours" -gt 50 ] && break
done
[ "$colours" -gt 50 ] || { echo "no window appeared on weston's screen" >&2; exit 1; }
sleep 0.5 # let the window's first frames settle
rm -f "$shots"/*.png
(cd "$shots" && weston-screenshooter >/dev/null 2>&1)
cp "$(ls "$shots"/*.png | head -n 1)" "$screenshot"
grep -i 'xcb\|could not' "$shots/program.log" >&2 && { echo "the program did not run on Wayland" >&2; exit 1; }
echo "window shown on Wayland, screenshot in $screenshot"
