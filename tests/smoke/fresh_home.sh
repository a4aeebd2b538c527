#!/usr/bin/env bash
# Runs a command with a new, empty home folder and a session bus of its own, as on a player's first login, and
# fails when anything is left in the home afterwards: the program has no settings and writes no file but the
# characters a player saves. Exits with the command's status otherwise.
#   fresh_home.sh <command> [arguments...]
# The bus is the test's own whatever the caller has: with the caller's, the run would depend on it; with none,
# D-Bus starts one by itself where it can (dbus-launch, from dbus-x11) and writes its address into the home.
set -euo pipefail
. "$(dirname "$0")/need_tools.sh"

need dbus-run-session dbus-daemon

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
status=0
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u AT_SPI_BUS_ADDRESS HOME="$home" \
    dbus-run-session -- "$@" || status=$?
left=$(cd "$home" && find . -mindepth 1 | sort)
if [ -n "$left" ]; then
    echo "the home folder was empty, and now holds:" >&2
    echo "$left" >&2
    exit 1
fi
exit "$status"
