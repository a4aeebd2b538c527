#!/usr/bin/env bash
# Without a screen the program must say so in plain words and end with status 1, rather than abort with a
# core dump: once with no display at all, once with a display that nobody serves. Any other failure to start
# (here a platform plugin that does not exist) ends the same way, but with Qt's own reason, not that advice.
#   no_screen.sh <program>
set -u
program=$1
failed=0
for display in "" ":65000"; do
    output=$(cd "$(mktemp -d)" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" \
        timeout 20 "$program" 2>&1)
    status=$?
    if [ "$status" -ne 1 ]; then
        echo "DISPLAY='$display': status $status, expected 1" >&2
        failed=1
    fi
    if ! grep -q "^Murkhollow found no screen to open its window on.$" <<<"$output"; then
        echo "DISPLAY='$display': the plain message is missing; the program said:" >&2
        echo "$output" >&2
        failed=1
    fi
done
output=$(cd "$(mktemp -d)" && QT_QPA_PLATFORM=no-such-platform timeout 20 "$program" 2>&1)
status=$?
if [ "$status" -ne 1 ] || ! grep -q "^Murkhollow could not start: .*no Qt platform plugin could be initialized" \
    <<<"$output" || grep -q "found no screen" <<<"$output"; then
    echo "unknown platform plugin: status $status, expected 1 and Qt's reason; the program said:" >&2
    echo "$output" >&2
    failed=1
fi
exit "$failed"
