#!/usr/bin/env bash
# Runs a command as a native Wayland client: a private weston (its headless back end, drawing with pixman so
# that its screenshooter can take pictures) on a socket and runtime folder of its own, the command on Qt's
# wayland platform, with no X display to fall back to. Exits with the command's status.
#   under_weston.sh <command> [arguments...]
# A missing weston or Qt Wayland plugin fails it, naming the package to install (see ../smoke/need_tools.sh).
set -euo pipefail
. "$(dirname "$0")/../smoke/need_tools.sh"

need weston weston
wayland_plugin=$(compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" | head -n 1 || true)
[ -n "$wayland_plugin" ] || need libqwayland-generic.so qt6-wayland

runtime=$(mktemp -d)
chmod 700 "$runtime"
compositor=
cleanup() {
    [ -n "$compositor" ] && kill "$compositor" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT

socket=murkhollow-test
# --debug lets weston-screenshooter take pictures; no idle time, so the output never blanks.
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 \
    --socket="$socket" --idle-time=0 --no-config --debug >"$runtime/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 200); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.05
done
if [ ! -S "$runtime/$socket" ]; then
    echo "weston did not start:" >&2
    cat "$runtime/weston.log" >&2
    exit 1
fi

export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
unset DISPLAY
# The headless back end has no seat: no keyboard, no pointer. Qt's Wayland input method support then crashes at
# the first key a test sends, asking the missing seat for its text input; Qt's own composing needs none.
export QT_IM_MODULE=compose
status=0
"$@" || status=$?
exit "$status"
