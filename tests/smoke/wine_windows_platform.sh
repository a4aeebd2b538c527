#!/usr/bin/env bash
# Runs test functions of a Windows test program under Wine on Qt's own Windows platform, in real windows on a
# private X server: once at 96 DPI and once at 192, as Windows' display settings set them. There Qt draws with
# Windows' style, whose page frames and fonts the offscreen platform does not have. A missing Xvfb fails it,
# naming its package (see need_tools.sh).
#   wine_windows_platform.sh <Wine prefix folder, made on first use> <test program.exe> <test function>...
set -euo pipefail

if [ "${1:-}" != "--on-display" ]; then
    . "$(dirname "$0")/need_tools.sh"
    need xvfb-run xvfb
    exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" --on-display "$@"
fi
export WINEPREFIX=$2
program=$3
shift 3
unset QT_QPA_PLATFORM WINEQT_QPA_PLATFORM
wine=/usr/lib/wine/wine64

"$wine" wineboot --init >/dev/null 2>&1
trap '/usr/lib/wine/wineserver --kill 2>/dev/null || true' EXIT
status=0
for dpi in 96 192; do
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    "$wine" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
        /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    /usr/lib/wine/wineserver --wait
    echo "== at $dpi DPI =="
    "$wine" "$program" "$@" || status=1
done
exit "$status"
