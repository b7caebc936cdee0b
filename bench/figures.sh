#!/usr/bin/env bash
# The speed figures in one run, for both builds: the menu (warm, from the icon cache, and cold,
# without it) against its two yardsticks, background mode against the selection-reading launcher
# (three files, then 10, 100 and 500 files for one list-mode editor, with the time per file),
# opening Settings with 30 and 200 editors against a bare dialog with the same rows and icons,
# the peak working sets of the menu and background paths, and the sizes. The 64-bit tree (build/win64) and
# the 32-bit one (build/win32, the program users install) each run the benchmarks with their own
# benchmark programs and yardsticks of the same bitness; a table at the end sets their ratios side
# by side. Where the machine cannot run 32-bit programs it says so and gives the 32-bit size only.
# The machine may be shared: ratios of medians of interleaved rounds are what to compare; the two
# builds' runs follow one another, so a change in the machine's load between them shows as a
# difference between their columns.
# Usage: bench/figures.sh [ROUNDS]     (default 25)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-25}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

builds=(win64)
if [ "$(bash scripts/probe32.sh --wine)" = yes ]; then
    builds+=(win32)
else
    echo "SKIPPED: this machine cannot run 32-bit programs: no speed figures for the 32-bit build, only its size."
fi
bits() { [ "$1" = win32 ] && echo 32-bit || echo 64-bit; }

for b in "${builds[@]}"; do
    echo "== 1. menu, $(bits "$b") build/$b (and 3. its peak working sets)"
    bash bench/menu.sh "build/$b" "$rounds" | grep -v '^round' | tee "$out/menu-$b.txt"
    echo
done
for b in "${builds[@]}"; do
    echo "== 2. background mode, $(bits "$b") build/$b (and 3. its peak working sets)"
    bash bench/launch.sh "build/$b" "$rounds" | tee "$out/launch-$b.txt"
    echo
done
for b in "${builds[@]}"; do
    echo "== 4. Settings with 30 and 200 editors, $(bits "$b") build/$b"
    bash bench/settings.sh "build/$b" "$(( rounds < 9 ? rounds : 9 ))" open | grep -v '^ *[0-9]' | tee "$out/settings-$b.txt"
    echo
done
echo "== 5. size"
bash bench/size.sh build/win32
bash bench/size.sh build/win64

# "A / B   median-ratio (minimum-ratio)" lines of a benchmark's output, as "A / B|figures".
ratios() {
    [ -f "$1" ] || return 0
    sed -n -E 's/^  ([A-Za-z][A-Za-z ]*[a-z]) \/ ([A-Za-z][A-Za-z ]*[a-z]) +([0-9.]+ \( *[0-9.]+\)).*/\1 \/ \2|\3/p' "$1"
}
echo
echo "== ratios of medians (of minimums), both builds"
printf '  %-32s %-16s %s\n' "" 64-bit 32-bit
# The large selections' and Settings' lines ("Zorvel 100 / SelLauncher 100 1.043 ...") have no
# minimums: their median ratio alone.
more() {
    [ -f "$1" ] || return 0
    sed -n -E 's/^  ((Zorvel|Settings) [0-9]+) \/ ([A-Za-z]+( [0-9]+)?) +([0-9.]+).*/\1 \/ \3|\5/p' "$1"
}
for bench in menu launch settings; do
    { ratios "$out/$bench-win64.txt"; more "$out/$bench-win64.txt"; } > "$out/r64"
    { ratios "$out/$bench-win32.txt"; more "$out/$bench-win32.txt"; } > "$out/r32"
    awk -F'|' 'FILENAME == ARGV[1] { v32[$1] = $2; next }
               { printf "  %-32s %-16s %s\n", $1, $2, ($1 in v32) ? v32[$1] : "-" }' "$out/r32" "$out/r64"
done
