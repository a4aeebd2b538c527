#!/usr/bin/env bash
# Installs the Debian package as a player would (apt-get install ./murkhollow_<version>_<arch>.deb) and plays it
# as an ordinary user, not root, on a private X server under a window manager: the installed program starts
# from the menu entry's command, a character saved lands in the user's ~/.local/share/murkhollow/, a file there
# loads through the Load dialog and saves again; before the first save, which makes that folder, the dialog opens in
# the home folder, and in the next session in that folder. The installed menu entry and metadata must pass their
# validators. Then `apt-get remove` must take away every file the package installed and
# leave the user's characters. Screenshots of each step go to the output folder.
#   install_and_play.sh <package.deb> <output folder>
# Run as root or with sudo. The players' user, murkhollow-player, is made when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
out=$2
mkdir -p "$out"
out=$(realpath "$out")

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq)
fail() {
    echo "package check: $*" >&2
    exit 1
}

# A package of the same version left by an earlier run would stay as it is: apt installs nothing over it.
if dpkg-query -W -f='${Status}' murkhollow 2>/dev/null | grep -q "install ok installed"; then
    "${apt[@]}" remove murkhollow >/dev/null
fi
# Whatever fails below, the machine is left without the package.
removed=
trap '[ -n "$removed" ] || "${apt[@]}" remove murkhollow >/dev/null 2>&1 || true' EXIT

# A fresh machine has no package lists yet.
compgen -G "/var/lib/apt/lists/*_Packages*" >/dev/null || "${apt[@]}" update

# What installing the package brings, which must be libraries and data: nothing to build with.
dpkg-query -W -f='${Package}\n' | sort >"$out/before.txt"
"${apt[@]}" install ./"$(realpath --relative-to=. "$deb")" >"$out/install.log" 2>&1 || {
    cat "$out/install.log" >&2
    fail "apt-get install $deb failed"
}
dpkg-query -W -f='${Package}\n' | sort >"$out/after.txt"
comm -13 "$out/before.txt" "$out/after.txt" >"$out/brought.txt"
echo "installing the package brought $(wc -l <"$out/brought.txt") packages (listed in $out/brought.txt)"
if grep -E -- '-dev$|^(gcc|g\+\+|cpp|clang|cmake|make)(-[0-9]+)?$' "$out/brought.txt"; then
    fail "installing the package brought build tools"
fi
dpkg-query -L murkhollow | while read -r path; do [ -f "$path" ] && echo "$path"; done >"$out/files.txt"
grep -qx /usr/games/murkhollow "$out/files.txt" || fail "the package installs no /usr/games/murkhollow"

# The players' tools, installed only now so that the list above holds what the package alone needs.
"$here/../../scripts/install-missing" xvfb xauth openbox xdotool x11-utils imagemagick desktop-file-utils appstream

desktop-file-validate /usr/share/applications/io.github.murkhollow.Murkhollow.desktop
appstreamcli validate --no-net --strict /usr/share/metainfo/io.github.murkhollow.Murkhollow.metainfo.xml >/dev/null ||
    fail "appstreamcli validate fails on the installed metadata"

player=murkhollow-player
id "$player" >/dev/null 2>&1 || "${as_root[@]}" useradd --create-home --shell /bin/bash "$player"
home=$(getent passwd "$player" | cut -d: -f6)
folder=$home/.local/share/murkhollow
# Nothing of an earlier run: the data folder's parents too, so that the home folder is the nearest one there.
"${as_root[@]}" rm -rf "$home/.local" "$home/Carried.mkh"
play=$(mktemp -d)
cp "$here/play_installed.sh" "$play/"
"${as_root[@]}" chown -R "$player:" "$play"
"${as_root[@]}" runuser -u "$player" -- env -i HOME="$home" USER="$player" LANG=C.UTF-8 \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games bash "$play/play_installed.sh" "$play" || {
    cp "$play"/*.png "$play"/*.log "$out/" 2>/dev/null || true
    fail "playing the installed program as $player failed (screenshots in $out)"
}
cp "$play"/*.png "$out/"
"${as_root[@]}" rm -rf "$play"

[ "$("${as_root[@]}" stat -c %a "$folder")" = 700 ] || fail "$folder is not readable by its owner alone"
[ "$("${as_root[@]}" stat -c %U "$folder/Player Test.mkh")" = "$player" ] || fail "the character is not the player's"

"${apt[@]}" remove murkhollow >"$out/remove.log" 2>&1 || {
    cat "$out/remove.log" >&2
    fail "apt-get remove murkhollow failed"
}
removed=yes
while read -r path; do
    [ ! -e "$path" ] || fail "$path is still there after apt-get remove"
done <"$out/files.txt"
for file in Carried.mkh "Player Test.mkh" Sir.Bob.mkh Sir.mkh Next.mkh; do
    "${as_root[@]}" test -f "$folder/$file" || fail "removing the package took $folder/$file"
done
echo "package check passed: installed, played as $player (characters in $folder), validated, removed"
