#!/usr/bin/env bash
# Long fuzzing run: builds the hardened fuzz program if needed and runs every driver for the given
# minutes (default 10 each), one after another, then prints per driver the inputs tried, the
# executions per second and the faults found. A fault prints its seed and where it happened (with
# the lines of its places in the fuzz program), and leaves its input as fuzz-<driver>-<seed>.bin in
# the build tree. WINEDEBUG=warn+heap lets Wine check its own heap
# (the blocks taken without the program's allocation rule) and report what it finds.
# The program runs from a copy in a folder in memory (/dev/shm) where there is one, with its
# scratch files there too: most inputs are written to a file, and a disk file system flushes a
# rewritten file on close, which made that write cost more than the parsing.
# Usage: bench/fuzz.sh [MINUTES] [BUILD_DIR]   (default build/hardened, the hardened preset's tree)
#        ZORVEL_FUZZ_SEED=N bench/fuzz.sh ...  (another base seed: other inputs)
#        ZORVEL_FUZZ_INPUTS=N bench/fuzz.sh ... (N inputs per driver instead of a time)
#        ZORVEL_FUZZ_DRIVERS=REGEX bench/fuzz.sh ... (only the drivers whose test name matches)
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
trap 'rm -f "$out" "$out.one"' EXIT
build_abs=$(cd "$build" && pwd)
run=$build_abs
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    run=$(mktemp -d /dev/shm/zorvel-fuzz.XXXXXX)
    trap 'rm -f "$out" "$out.one"; rm -rf "$run"' EXIT
    cp "$build_abs/fuzz_tests.exe" "$run/"
    if [ -d "$build_abs/language" ]; then cp -r "$build_abs/language" "$run/"; fi
    # Wine's drive Z: is the root of the Unix file system.
    export ZORVEL_FUZZ_SCRATCH="Z:${run//\//\\}"
fi
# A Wine prefix of the long runs' own: a test run in the build tree ends every Wine process of the
# tree's prefix when it is done.
session=$build_abs/fuzz-session
mkdir -p "$session"
# One driver at a time: each its own process, so that a fault in one leaves the others' figures.
for test in $(cd "$build" && bash "$root/scripts/wine-session.sh" . bash -c \
        'WINEDEBUG=-all wine ./fuzz_tests.exe --gtest_list_tests' | awk '{ sub(/\r$/, "") } /^Fuzz\./ { s = 1; next } /^[^ ]/ { s = 0 } s { print "Fuzz." $1 }'); do
    if [ -n "${ZORVEL_FUZZ_DRIVERS:-}" ] && ! [[ $test =~ $ZORVEL_FUZZ_DRIVERS ]]; then continue; fi
    (cd "$run" && ZORVEL_FUZZ_SECONDS=$seconds bash "$root/scripts/wine-session.sh" "$session" bash -c \
        "WINEDEBUG=warn+heap wine ./fuzz_tests.exe --gtest_filter=$test 2>heap-$test.log" ) >"$out.one" 2>&1 || true
    # Each driver's line as soon as it is done: a long run may be stopped before the table.
    grep -E '^fuzz |FUZZ FAULT|^  (at |called from |(read|write|execution|access) of address)' "$out.one" ||
        echo "$test: no result"
    # The fault report's places in the fuzz program, as lines (the hardened build keeps its line tables).
    if command -v x86_64-w64-mingw32-addr2line >/dev/null; then
        grep -oE 'fuzz_tests\.exe\+0x[0-9a-f]+ \(0x[0-9a-f]+\)' "$out.one" | sed -E 's/.*\((0x[0-9a-f]+)\)/\1/' |
            x86_64-w64-mingw32-addr2line -f -C -p -e "$build_abs/fuzz_tests.exe" | sed 's/^/    /' || true
    fi
    cat "$out.one" >>"$out"
    # A failing input stays with the build tree, where the short runs leave theirs.
    if [ "$run" != "$build_abs" ]; then
        cp "$run"/fuzz-*.bin "$build_abs/" 2>/dev/null || true
        cp "$run/heap-$test.log" "$build_abs/" 2>/dev/null || true
    fi
    heap=$(grep -c -i 'heap' "$build_abs/heap-$test.log" 2>/dev/null || true)
    echo "heap $test ${heap:-0}" >>"$out"
done
echo "driver       inputs     exec/s   faults  heap reports"
awk '/^fuzz / { d = $2; inputs[d] = $3; rate[d] = $7; faults[d] = $9; order[++n] = d }
     /^heap / { h[++m] = $3 }
     /FUZZ FAULT/ { print "  " $0 }
     END { for (i = 1; i <= n; i++) printf "%-10s %10s %10s %8s %8s\n", order[i], inputs[order[i]], rate[order[i]], faults[order[i]], h[i] }' "$out"
