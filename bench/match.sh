#!/usr/bin/env bash
# Builds match_bench.exe if needed and prints the matcher's timings on its hardest inputs.
# Usage: bench/match.sh [BUILD_DIR]   (default build/win64, the 64-bit preset's tree)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build/win64}
if [ ! -f "$build/CMakeCache.txt" ]; then
    # A tree named win32 is the 32-bit one (benchmark programs and yardsticks too), any other 64-bit.
    preset=win64
    [ "$(basename "$build")" = win32 ] && preset=win32
    cmake --preset "$preset" -B "$build" >/dev/null
else
    cmake -S . -B "$build" >/dev/null   # picks up a newly added bench source
fi
cmake --build "$build" --target match_bench -j2 >/dev/null
bash scripts/wine-session.sh "$build" wine "$build/match_bench.exe"
