#!/usr/bin/env bash
# Builds both programs and writes the release archive build/dist/Zorvel-<version>.zip: the 32-bit
# Zorvel.exe, the 64-bit one as Zorvel64.exe, the language folder and a readme for Windows users,
# all in a folder "Zorvel". The version is the one of res/version.h.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^#define ZORVEL_VERSION_TEXT *"\([^"]*\)".*/\1/p' res/version.h)
[ -n "$version" ] || { echo "no ZORVEL_VERSION_TEXT in res/version.h" >&2; exit 1; }

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target Zorvel
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target Zorvel

dist=build/dist
stage=$dist/stage/Zorvel
archive=$dist/Zorvel-$version.zip
rm -rf "$dist/stage" "$archive"
mkdir -p "$stage/language"
cp build/win32/Zorvel.exe "$stage/Zorvel.exe"
cp build/win64/Zorvel.exe "$stage/Zorvel64.exe"
for f in language/*.lng; do
    [ -e "$f" ] && cp "$f" "$stage/language/"
done
# Windows line ends for the readme, so that Notepad of any age shows its lines.
sed 's/$/\r/' dist/ReadMe.txt > "$stage/ReadMe.txt"
(cd "$dist/stage" && zip -q -r -X "../Zorvel-$version.zip" Zorvel)
rm -rf "$dist/stage"
echo "$archive"
