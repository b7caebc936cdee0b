#!/usr/bin/env bash
# Builds the 32-bit Zorvel.exe (the program users install) and prints its size against the budget
# of 128 KiB, and the DLLs it imports at start (the delay-loaded ones come only when first used).
# Usage: bench/size.sh [BUILD_DIR]     (default build/win32, the 32-bit preset's tree)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset win32 -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target Zorvel >/dev/null
exe="$build/Zorvel.exe"
bytes=$(stat -c %s "$exe")
echo "32-bit Zorvel.exe: $bytes bytes ($((bytes / 1024)) KiB; budget 128 KiB = 131072 bytes, $((131072 - bytes)) bytes to spare)"
imports=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | sort -f)
echo "imported at start: $(echo $imports)"
# The delay-load thunks name their DLLs in the data; everything named there and not imported.
named=$(strings -a "$exe" | grep -i -E '^[a-z0-9_]+\.dll$' | sort -fu)
echo "delay-loaded:      $(comm -23 <(echo "$named" | tr 'A-Z' 'a-z' | sort -u) <(echo "$imports" | tr 'A-Z' 'a-z' | sort -u) | tr '\n' ' ')"
