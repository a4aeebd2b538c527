#!/usr/bin/env bash
# The Debian package from end to end, as scripts/test runs it: built from this checkout by scripts/package-deb,
# checked by lintian (no error and no warning on the package and its build), then installed, played as an
# ordinary user and removed by install_and_play.sh. What it leaves is in build-deb/.
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$(scripts/package-deb | tail -n 1)
changes=${deb%.deb}.changes
# CI runs as root, which lintian otherwise warns about on every run.
lintian --allow-root --fail-on error,warning --display-level ">=info" "$changes" | tee build-deb/lintian.txt
tests/package/install_and_play.sh "$deb" build-deb/check
