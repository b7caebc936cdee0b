#!/usr/bin/env bash
# The four speed figures in one run: the menu (warm, from the icon cache, and cold, without it)
# against its two yardsticks, background mode against the selection-reading launcher, the peak
# working sets of both paths, and the 32-bit size.
# The machine may be shared: ratios of medians of interleaved rounds are what to compare.
# Usage: bench/figures.sh [ROUNDS]     (default 25)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-25}
echo "== 1. menu (and 3. its peak working sets)"
bash bench/menu.sh build/win64 "$rounds" | grep -v '^round'
echo
echo "== 2. background mode (and 3. its peak working sets)"
bash bench/launch.sh build/win64 "$rounds"
echo
echo "== 4. size"
bash bench/size.sh
