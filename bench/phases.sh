#!/usr/bin/env bash
# Where Zorvel's time goes: builds a profiling Zorvel (ZORVEL_PROFILE: every log text stamped with
# the performance counter, plus phase marks) in its own tree, runs the menu and launch benchmarks
# with it and prints, besides their figures, the table of phases (median milliseconds since the
# process was created). The stamps cost a little themselves: the figures of bench/menu.sh and
# bench/launch.sh, made with the program users get, are the ones that count.
# Usage: bench/phases.sh [ROUNDS]     (default 15; the tree is build/profile)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-15}
build=build/profile
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset win64 -B "$build" -DZORVEL_PROFILE=ON >/dev/null
else
    cmake -S . -B "$build" -DZORVEL_PROFILE=ON >/dev/null
fi
cmake --build "$build" -j2 --target Zorvel menu_bench launch_bench PlainMenu IconMenu SelLauncher MiniLauncher \
    StubEditor TcStandIn >/dev/null
echo "== menu: 30 editors, foreground mode"
bash scripts/wine-session.sh "$build" wine "$build/menu_bench.exe" "$rounds"
echo
echo "== background mode: 3 files, 20 editors"
bash scripts/wine-session.sh "$build" wine "$build/launch_bench.exe" "$rounds"
