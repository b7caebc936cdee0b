#!/usr/bin/env bash
# Screenshots of the dialogs at 96 and at 144 DPI, for a person to look at (clipped texts, controls
# that do not fit): runs the dialog end-to-end tests that take pictures with the prefix's screen
# resolution set to each value, then puts it back to 96. PNGs go to build/shots/<dpi>/.
# Usage: scripts/dialog-shots.sh   (after a build of the win64 preset)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build/win64

if [ "${1:-}" != "--inside" ]; then
    exec bash scripts/wine-session.sh "$build" bash "$root/scripts/dialog-shots.sh" --inside
fi

# Each process reads the resolution when it starts.
set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
trap 'set_dpi 96' EXIT
for dpi in 96 144; do
    out="$root/build/shots/$dpi"
    rm -rf "$out"
    mkdir -p "$out"
    set_dpi "$dpi"
    ZORVEL_SHOTS=$(winepath -w "$out") "$build/wine-exec.sh" "$build/e2e_tests.exe" \
        --gtest_filter='DialogE2ETest.About*:Programs/OtherProgramTest.*:ModifyTest.Default*:Languages/TranslatedEditTest.*:Dpi/SettingsDpiTest.*' || true
    for bmp in "$out"/*.bmp; do
        [ -e "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm "$bmp"
    done
    ls "$out"
done
