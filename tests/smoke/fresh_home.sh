#!/usr/bin/env bash
# Runs a command with a new, empty home folder and fails when anything is left in it afterwards: the program
# has no settings and writes no file but the characters a player saves. Exits with the command's status
# otherwise.
#   fresh_home.sh <command> [arguments...]
set -euo pipefail

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
status=0
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$home" "$@" || status=$?
left=$(cd "$home" && find . -mindepth 1 | sort)
if [ -n "$left" ]; then
    echo "the home folder was empty, and now holds:" >&2
    echo "$left" >&2
    exit 1
fi
exit "$status"
