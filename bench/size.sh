#!/usr/bin/env bash
# Builds Zorvel.exe of a tree and prints its size, and the DLLs it imports at start (the
# delay-loaded ones come only when first used). The 32-bit build is the program users install:
# its size is weighed against the budget of 128 KiB.
# Usage: bench/size.sh [BUILD_DIR]     (default build/win32, the 32-bit preset's tree; build/win64
# for the 64-bit one)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}
if [ ! -f "$build/CMakeCache.txt" ]; then
    preset=win32
    [ "$(basename "$build")" = win64 ] && preset=win64
    cmake --preset "$preset" -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target Zorvel >/dev/null
exe="$build/Zorvel.exe"
bytes=$(stat -c %s "$exe")
if i686-w64-mingw32-objdump -f "$exe" 2>/dev/null | grep -q 'file format pei-i386'; then
    objdump=i686-w64-mingw32-objdump
    echo "32-bit Zorvel.exe: $bytes bytes ($((bytes / 1024)) KiB; budget 128 KiB = 131072 bytes, $((131072 - bytes)) bytes to spare)"
else
    objdump=x86_64-w64-mingw32-objdump
    echo "64-bit Zorvel.exe: $bytes bytes ($((bytes / 1024)) KiB; shipped as Zorvel64.exe, no budget of its own)"
fi
imports=$($objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | sort -f)
echo "imported at start: $(echo $imports)"
# The delay-load thunks name their DLLs in the data; everything named there and not imported.
named=$(strings -a "$exe" | grep -i -E '^[a-z0-9_]+\.dll$' | sort -fu)
echo "delay-loaded:      $(comm -23 <(echo "$named" | tr 'A-Z' 'a-z' | sort -u) <(echo "$imports" | tr 'A-Z' 'a-z' | sort -u) | tr '\n' ' ')"
