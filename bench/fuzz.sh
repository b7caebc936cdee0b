#!/usr/bin/env bash
# Long fuzzing run: builds the hardened fuzz program if needed and runs every driver for the given
# minutes (default 10 each), one after another, then prints per driver the inputs tried, the
# executions per second and the faults found. A fault prints its seed and leaves its input as
# fuzz-<driver>-<seed>.bin in the build tree. WINEDEBUG=warn+heap lets Wine check its own heap
# (the blocks taken without the program's allocation rule) and report what it finds.
# Usage: bench/fuzz.sh [MINUTES] [BUILD_DIR]   (default build/hardened, the hardened preset's tree)
#        ZORVEL_FUZZ_SEED=N bench/fuzz.sh ...  (another base seed: other inputs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
minutes=${1:-10}
build=${2:-build/hardened}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset hardened -B "$build" >/dev/null
else
    cmake -S . -B "$build" >/dev/null
fi
cmake --build "$build" --target fuzz_tests -j2 >/dev/null
seconds=$(awk "BEGIN { print $minutes * 60 }")
out=$(mktemp)
trap 'rm -f "$out"' EXIT
build_abs=$(cd "$build" && pwd)
# One driver at a time: each its own process, so that a fault in one leaves the others' figures.
for test in $(cd "$build" && bash "$root/scripts/wine-session.sh" . bash -c \
        'WINEDEBUG=-all wine ./fuzz_tests.exe --gtest_list_tests' | awk '/^Fuzz\./ { s = 1; next } /^[^ ]/ { s = 0 } s { print "Fuzz." $1 }'); do
    (cd "$build_abs" && ZORVEL_FUZZ_SECONDS=$seconds bash "$root/scripts/wine-session.sh" . bash -c \
        "WINEDEBUG=warn+heap wine ./fuzz_tests.exe --gtest_filter=$test 2>heap-$test.log" ) >>"$out" 2>&1 || true
    heap=$(grep -c -i 'heap' "$build_abs/heap-$test.log" 2>/dev/null || true)
    echo "heap $test ${heap:-0}" >>"$out"
done
echo "driver       inputs     exec/s   faults  heap reports"
awk '/^fuzz / { d = $2; inputs[d] = $3; rate[d] = $7; faults[d] = $9; order[++n] = d }
     /^heap / { h[++m] = $3 }
     /FUZZ FAULT/ { print "  " $0 }
     END { for (i = 1; i <= n; i++) printf "%-10s %10s %10s %8s %8s\n", order[i], inputs[order[i]], rate[order[i]], faults[order[i]], h[i] }' "$out"
