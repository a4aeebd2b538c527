#!/usr/bin/env bash
# The Debian package from end to end, as scripts/test runs it. Built from this checkout by scripts/package-deb
# (which runs the tests that need no display), checked by lintian (no error and no warning on the package and
# its build), installed with `apt-get install ./murkhollow_<version>_<arch>.deb` as a player would, then checked
# installed by its own autopkgtest (debian/tests: its files, menu entry and metadata; played as an ordinary
# user). What autopkgtest cannot see is checked here: that installing the package alone brings no build tools,
# and that `apt-get remove` takes away every file it installed and leaves the player's characters.
# Logs, autopkgtest's report and the play's screenshots stay in build-deb/check/.
# Installs on this machine: run it as root or as a user with sudo.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/as-root.sh
scripts/install-missing lintian autopkgtest

deb=$(scripts/package-deb | tail -n 1)
out=build-deb/check
mkdir -p "$out"
fail() {
    echo "package check: $*" >&2
    exit 1
}

# CI runs as root, which lintian otherwise warns about on every run.
lintian --allow-root --fail-on error,warning --display-level ">=info" "${deb%.deb}.changes" | tee "$out/lintian.txt"

# A package of the same version left by an earlier run would stay as it is: apt installs nothing over it.
if dpkg-query -W -f='${Status}' murkhollow 2>/dev/null | grep -q "install ok installed"; then
    apt_get remove -y -qq murkhollow >/dev/null
fi
# Whatever fails below, the machine is left without the package.
removed=
trap '[ -n "$removed" ] || apt_get remove -y -qq murkhollow >/dev/null 2>&1 || true' EXIT

# A machine that never ran apt-get update has no package lists to find the package's libraries in.
compgen -G "/var/lib/apt/lists/*_Packages*" >/dev/null || apt_get update -qq

# What installing the package brings, which must be libraries and data: nothing to build with.
dpkg-query -W -f='${Package}\n' | sort >"$out/before.txt"
apt_get install -y -qq "$deb" >"$out/install.log" 2>&1 || {
    cat "$out/install.log" >&2
    fail "apt-get install $deb failed"
}
dpkg-query -W -f='${Package}\n' | sort >"$out/after.txt"
comm -13 "$out/before.txt" "$out/after.txt" >"$out/brought.txt"
echo "installing the package brought $(wc -l <"$out/brought.txt") packages (listed in $out/brought.txt)"
# This machine has just built the package, so what the install brought says little: everything the package's
# Depends and Recommends can pull in, on any machine, must be libraries and data.
needs=$(dpkg-deb -f "$deb" Depends Recommends | sed 's/^[A-Za-z-]*: //' | tr ',|' '\n\n' | sed 's/([^)]*)//g; s/[[:space:]]//g')
# shellcheck disable=SC2086 # one package name a word
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces --no-enhances \
    $needs | grep -v -e '^ ' -e '^<' | sort -u >"$out/pulled.txt"
echo "the package can pull in $(wc -l <"$out/pulled.txt") packages (listed in $out/pulled.txt)"
if grep -E -- '-dev$|^(gcc|g\+\+|cpp|clang|cmake|make|ninja-build)(-[0-9]+)?$' "$out/brought.txt" "$out/pulled.txt"; then
    fail "installing the package brings build tools"
fi
dpkg-query -L murkhollow | while read -r path; do [ -f "$path" ] && echo "$path"; done >"$out/files.txt"

# The installed package's own tests, on this machine (autopkgtest installs their tools). The source is the
# clean copy package-deb built from.
version=$(dpkg-parsechangelog -S Version)
rm -rf "$out/autopkgtest"
as_root autopkgtest --output-dir "$out/autopkgtest" "$deb" "build-deb/murkhollow-$version/" -- null || {
    cat "$out/autopkgtest/summary" >&2 2>/dev/null || true
    fail "autopkgtest failed (its report and the screenshots are in $out/autopkgtest/)"
}
cat "$out/autopkgtest/summary"

home=$(getent passwd murkhollow-player | cut -d: -f6)
folder=$home/.local/share/murkhollow
apt_get remove -y -qq murkhollow >"$out/remove.log" 2>&1 || {
    cat "$out/remove.log" >&2
    fail "apt-get remove murkhollow failed"
}
removed=yes
while read -r path; do
    [ ! -e "$path" ] || fail "$path is still there after apt-get remove"
done <"$out/files.txt"
for file in Carried.mkh "Player Test.mkh" Sir.Bob.mkh Sir.mkh Next.mkh; do
    as_root test -f "$folder/$file" || fail "removing the package took $folder/$file"
done
echo "package check passed: built and tested, lintian clean, installed, autopkgtest passed, removed (characters kept in $folder)"
