#!/usr/bin/env bash
# Measures the time from Zorvel's start to its editor's start in background mode (three selected
# files, twenty editors) side by side with a minimal launcher that starts the same editor with the
# same command line, and the peak working set of both. Prints the figures; asserts nothing.
# Usage: bench/launch.sh [BUILD_DIR] [ROUNDS]     (defaults: build/win64, 25)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win64}
rounds=${2:-25}
if [ ! -f "$build/launch_bench.exe" ] || [ ! -f "$build/Zorvel.exe" ]; then
    bash scripts/setup.sh
    cmake --preset win64 -B "$build"
    cmake --build "$build" -j2 --target Zorvel launch_bench StubEditor MiniLauncher TcStandIn
fi
bash scripts/wine-session.sh "$build" wine "$build/launch_bench.exe" "$rounds"
