#!/usr/bin/env bash
# Measures the time from Zorvel's start to its editor's start in background mode (three selected
# files, twenty editors) side by side with SelLauncher.exe (finds the file manager's list box,
# reads the selected lines, starts the same editor with the same command line) and MiniLauncher.exe
# (only starts that command line), and the peak working set of each. Prints the figures; asserts
# nothing.
# Usage: bench/launch.sh [BUILD_DIR] [ROUNDS]     (defaults: build/win64, 25; build/win32 is the 32-bit build)
# BASELINE=path/to/another/Zorvel.exe adds that build to the same rounds: before and after figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win64}
rounds=${2:-25}
if [ ! -f "$build/CMakeCache.txt" ]; then
    # A tree named win32 is the 32-bit one (benchmark programs and yardsticks too), any other 64-bit.
    preset=win64
    [ "$(basename "$build")" = win32 ] && preset=win32
    cmake --preset "$preset" -B "$build" >/dev/null
else
    cmake -S . -B "$build" >/dev/null   # picks up a newly added bench source
fi
cmake --build "$build" -j2 --target Zorvel launch_bench StubEditor MiniLauncher SelLauncher TcStandIn >/dev/null
if [ -n "${BASELINE:-}" ]; then
    ZORVEL_BASELINE="Z:$(realpath "$BASELINE" | tr / '\\')"
    export ZORVEL_BASELINE
fi
bash scripts/wine-session.sh "$build" wine "$build/launch_bench.exe" "$rounds"
