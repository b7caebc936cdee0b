#!/usr/bin/env bash
# Measures the time from Zorvel's start to its selection menu being on screen and idle, with 30
# editors in Zorvel.ini (30 distinct programs, each with an icon of its own), side by side with
# IconMenu.exe (an owner-drawn popup of the same 30 programs with their small icons) and
# PlainMenu.exe (a plain 30-item popup menu and nothing else), and the peak working set of each.
# Prints every round, the medians and their ratios; asserts nothing.
# Usage: bench/menu.sh [BUILD_DIR] [ROUNDS] [EDITORS] [PROGRAMS]   (defaults: build/win64, 15, 30,
# one program per editor; build/win32 is the 32-bit build)
# BASELINE=path/to/another/Zorvel.exe adds that build to the same rounds: before and after figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win64}
rounds=${2:-15}
if [ ! -f "$build/CMakeCache.txt" ]; then
    # A tree named win32 is the 32-bit one (benchmark programs and yardsticks too), any other 64-bit.
    preset=win64
    [ "$(basename "$build")" = win32 ] && preset=win32
    cmake --preset "$preset" -B "$build" >/dev/null
else
    cmake -S . -B "$build" >/dev/null   # picks up a newly added bench source
fi
cmake --build "$build" -j2 --target Zorvel menu_bench PlainMenu IconMenu StubEditor TcStandIn >/dev/null
if [ -n "${BASELINE:-}" ]; then
    ZORVEL_BASELINE="Z:$(realpath "$BASELINE" | tr / '\\')"
    export ZORVEL_BASELINE
fi
bash scripts/wine-session.sh "$build" wine "$build/menu_bench.exe" "$rounds" ${3:+"$3"} ${4:+"$4"}
