#!/usr/bin/env bash
# The Windows installer as a player meets it, under Wine on a private X server with a window manager, in a new
# Wine prefix: `msiexec /i /qn` installs, for the player alone, exactly the portable component's files into
# %LOCALAPPDATA%\Programs\Murkhollow, a Start-menu shortcut with the program's icon, and an entry in the list of
# installed programs with the icon, the version, the size, the folder and the publisher. The installed program
# saves a character into %APPDATA%\Murkhollow, and Load opens there and loads it back. The next version's
# installer replaces this one and leaves one entry; `msiexec /x /qn` removes every installed file, folder,
# shortcut and registry value and leaves the character. Wine's msiexec returns 0 even when it installed
# nothing, so each of these is looked at where it lands.
#   wine_installer.sh <installer.msi> <output folder> <the installer's source .wxs> <folder of the component's files>
# The next version's installer is built from the same source with the version raised; screenshots and logs go
# to the output folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--on-display" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" --on-display "$@"
fi
msi=$(realpath "$2")
out=$3
wxs=$(realpath "$4")
files=$(realpath "$5")
mkdir -p "$out"
out=$(cd "$out" && pwd)

# No Linux menu entries or icons of the installed program in the home folder.
export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
check="wine installer check"
. "$here/wine_desktop.sh"
cleanup() {
    close_program || kill "$program" 2>/dev/null || true
    /usr/lib/wine/wineserver --kill 2>/dev/null || true
    kill "$wm" 2>/dev/null || true
}
trap cleanup EXIT
rm -rf "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver --wait
set_dpi 96

# A folder Windows names, as a path here.
folder_of() { "$wine" winepath -u "$("$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null | tr -d '\r'; }
local_app_data=$(folder_of LOCALAPPDATA)
app_data=$(folder_of APPDATA)
[ -d "$local_app_data" ] && [ -d "$app_data" ] || fail "Wine names no LOCALAPPDATA or APPDATA folder"
installed=$local_app_data/Programs/Murkhollow
shortcut="$app_data/Microsoft/Windows/Start Menu/Programs/Murkhollow.lnk"
saves=$app_data/Murkhollow
# Where Wine's menu builder would put a Linux menu entry and icons of what it installs.
menus() { find "$HOME/.local/share/applications" "$HOME/.local/share/icons" "$HOME/.config/menus" \
    "$HOME/.local/share/desktop-directories" -print 2>/dev/null | sort || true; }
menus_before=$(menus)

# The installed programs' entries that name Murkhollow, as `reg query` prints them: for the player, or, were
# it installed for everyone, for the machine.
entries() {
    local root
    for root in HKCU HKLM; do
        "$wine" reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null |
            tr -d '\r' | awk -v root="$root" '
                /^HKEY_/ { key = $0; next }
                /^ +DisplayName +REG_SZ +Murkhollow$/ { found[key] = 1 }
                { lines[key] = lines[key] $0 "\n" }
                END { for (k in found) printf "%s\n%s", k, lines[k] }'
    done
}
value() { # name, from entries' output on stdin
    sed -n "s/^ \+$1 \+REG_[A-Z_]\+ \+//p"
}
install() { # msi, log
    "$wine" msiexec /i "$(winepath_w "$1")" /qn /l*v "$(winepath_w "$2")" || fail "msiexec /i $1 failed ($?)"
    /usr/lib/wine/wineserver --wait
}
winepath_w() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

echo "== installing $(basename "$msi") =="
install "$msi" "$out/install.log"
# Exactly the component's files, byte for byte.
diff <(cd "$files" && find . -type f | sort) <(cd "$installed" 2>/dev/null && find . -type f | sort) ||
    fail "the installed folder $installed holds other files than the portable component"
(cd "$files" && find . -type f -print0) | while IFS= read -r -d '' file; do
    cmp -s "$files/$file" "$installed/$file" || fail "the installed $file differs from the component's"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
# A shortcut names its target and its icon in UTF-16 or in the system's code page.
{ strings -el "$shortcut"; strings "$shortcut"; } | grep -qi 'Programs\\Murkhollow\\Murkhollow.exe' ||
    fail "the shortcut does not lead to the installed Murkhollow.exe"
entry=$(entries)
[ "$(grep -c '^HKEY_' <<<"$entry")" -eq 1 ] || fail "not one entry in the installed programs:"$'\n'"$entry"
echo "$entry" >"$out/uninstall-entry.txt"
version=$(sed -n 's/.*<Product .*Version="\([0-9.]*\)".*/\1/p' "$wxs")
publisher=$(sed -n 's/.*<Product .*Manufacturer="\([^"]*\)".*/\1/p' "$wxs")
[ "$(value DisplayVersion <<<"$entry")" = "$version" ] || fail "the entry's version is not $version"
[ "$(value Publisher <<<"$entry")" = "$publisher" ] || fail "the entry's publisher is not $publisher"
location=$(value InstallLocation <<<"$entry")
[ "$("$wine" winepath -u "$location" 2>/dev/null | tr -d '\r' | sed 's:/*$::')" = "$installed" ] ||
    fail "the entry's folder is $location"
# Windows reckons the size itself (EstimatedSize); Wine leaves that 0 and shows the installer's own (Size).
size=$(value Size <<<"$entry")
files_kib=$(du -sk --apparent-size "$files" | cut -f1)
[ -n "$size" ] && [ "$size" -ge $((files_kib * 9 / 10)) ] && [ "$size" -le $((files_kib * 11 / 10)) ] ||
    fail "the entry's size is $size KiB, for $files_kib KiB of files"
# The list shows the icon the installer registers for the product, a copy of the program's.
icon_path=$("$wine" reg query 'HKCU\Software\Microsoft\Installer\Products' /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY_/ { icon = ""; name = 0 } /^ +ProductIcon / { sub(/^ +ProductIcon +REG_SZ +/, ""); icon = $0 }
         /^ +ProductName +REG_SZ +Murkhollow$/ { name = 1 } name && icon { print icon; exit }')
icon=$("$wine" winepath -u "$icon_path" 2>/dev/null | tr -d '\r')
[ -n "$icon_path" ] && [ -f "$icon" ] && icotool -l "$icon" >/dev/null || fail "the product's icon $icon_path is no icon"
cmp -s "$icon" "$here/../../data/icons/murkhollow.ico" || fail "the product's icon is not the program's"
{ strings -el "$shortcut"; strings "$shortcut"; } | grep -qiF "$(basename "$(dirname "$icon_path")")" ||
    fail "the shortcut does not show the product's icon"
echo "installed: $(find "$installed" -type f | wc -l) files, $size KiB, shortcut, entry of $publisher"

echo "== the installed program saves into %APPDATA%\\Murkhollow and loads from there =="
[ ! -e "$saves" ] || fail "$saves is there before the first save"
start_program "$installed/Murkhollow.exe"
wait_for_windows '^Murkhollow$' 1
activate
shot installed-battle
# The page tabs have the focus: from Battle to Character, then into the page and on to Create, then the name
# and Save (the page's tab order: eight values, Create, Gold, the name, Save, Load).
keys ctrl+Tab ctrl+Tab
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab space
keys Tab Tab
type_text "Installed Bob"
keys Tab space
for _ in $(seq "$patience"); do
    [ -f "$saves/Installed Bob.mkh" ] && [ -z "$(find "$saves" -name '.murkhollow-save-*')" ] && break
    sleep 0.1
done
[ -f "$saves/Installed Bob.mkh" ] || fail "Save wrote no Installed Bob.mkh into $saves"
shot installed-saved
[ -z "$(find "$installed" -name '*.mkh')" ] || fail "the installed program saved beside itself"
# Changed by hand, then loaded by its bare name: the Open dialog opens in the folder it saves to.
sed -i 's/^STR=.*/STR=17\r/' "$saves/Installed Bob.mkh"
keys Tab space
wait_for_windows '^Open$' 1
type_text "Installed Bob.mkh"
keys Return
wait_for_windows '^Open$' 0
activate
shot installed-loaded
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab \
    shift+Tab
[ "$(copied)" = "17" ] || fail "the character loaded from $saves has not Strength 17"
close_program || fail "the installed program did not end within 10 s of its window being closed"
wait "$program" || fail "the installed program ended with status $?"
program=
character=$(cat "$saves/Installed Bob.mkh")

echo "== the next version replaces it =="
next=$(awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }' <<<"$version")
mkdir -p "$out/next"
sed "s/\(<Product .*Version=\"\)$version\"/\1$next\"/" "$wxs" >"$out/next/Murkhollow.wxs"
wixl --arch x64 --output "$out/next/next.msi" "$out/next/Murkhollow.wxs"
install "$out/next/next.msi" "$out/upgrade.log"
entry=$(entries)
[ "$(grep -c '^HKEY_' <<<"$entry")" -eq 1 ] || fail "after the upgrade, not one entry:"$'\n'"$entry"
[ "$(value DisplayVersion <<<"$entry")" = "$next" ] || fail "after the upgrade the entry's version is not $next"
[ -f "$installed/Murkhollow.exe" ] && [ -f "$shortcut" ] || fail "the upgrade left no program or no shortcut"

echo "== uninstalling =="
"$wine" msiexec /x "$(winepath_w "$out/next/next.msi")" /qn /l*v "$(winepath_w "$out/uninstall.log")" ||
    fail "msiexec /x failed ($?)"
/usr/lib/wine/wineserver --wait
[ ! -e "$installed" ] || fail "uninstalling left $installed:"$'\n'"$(find "$installed")"
[ ! -e "$shortcut" ] || fail "uninstalling left the shortcut"
[ -z "$(entries)" ] || fail "uninstalling left the entry:"$'\n'"$(entries)"
if "$wine" reg query 'HKCU\Software\Murkhollow' >/dev/null 2>&1; then
    fail "uninstalling left HKCU\\Software\\Murkhollow"
fi
[ "$(cat "$saves/Installed Bob.mkh" 2>/dev/null)" = "$character" ] || fail "uninstalling did not leave the character"
[ "$(menus)" = "$menus_before" ] || fail "Wine made Linux menu entries or icons:"$'\n'"$(diff <(echo "$menus_before") <(menus))"
echo "wine installer check passed; screenshots in $out"
