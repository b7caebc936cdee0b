#!/usr/bin/env bash
# Settings: OK with 50, 200 and 500 editors (the second removed) against writing each moved
# section once, and opening the dialog with 200 editors with program icons against the same list
# without icons, and opening it with 30 and 200 editors with icons against IconListDialog.exe (a
# bare dialog with the same rows and icons in a report list view). Prints every round, the medians
# and their ratios; asserts nothing.
# Usage: bench/settings.sh [BUILD_DIR] [ROUNDS] [open]     (defaults: build/win64, 9; "open": only
# the openings against the bare dialog)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win64}
rounds=${2:-9}
if [ ! -f "$build/CMakeCache.txt" ]; then
    # A tree named win32 is the 32-bit one (benchmark programs and yardsticks too), any other 64-bit.
    preset=win64
    [ "$(basename "$build")" = win32 ] && preset=win32
    cmake --preset "$preset" -B "$build" >/dev/null
else
    cmake -S . -B "$build" >/dev/null   # picks up a newly added bench source
fi
cmake --build "$build" -j2 --target Zorvel settings_bench IconListDialog >/dev/null
bash scripts/wine-session.sh "$build" wine "$build/settings_bench.exe" "$rounds" ${3:-}
