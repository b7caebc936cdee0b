#!/usr/bin/env bash
# Checks the release archive that scripts/package.sh wrote: unpacks it and compares its content
# with what it must hold, the bitness of both programs, and the version in their version resources
# with res/version.h. Usage: tests/package_check.sh [ARCHIVE]
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^#define ZORVEL_VERSION_TEXT *"\([^"]*\)".*/\1/p' res/version.h)
archive=${1:-build/dist/Zorvel-$version.zip}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -f "$archive" ] || { echo "FAIL: no archive $archive" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$archive" -d "$work"

expected=$( (printf '%s\n' Zorvel/ Zorvel/Zorvel.exe Zorvel/Zorvel64.exe Zorvel/ReadMe.txt Zorvel/language/
             for f in language/*.lng; do [ -e "$f" ] && echo "Zorvel/$f"; done) | sort)
actual=$(cd "$work" && find Zorvel | while read -r p; do [ -d "$work/$p" ] && echo "$p/" || echo "$p"; done | sort)
[ "$expected" = "$actual" ] || fail "archive content differs:"$'\n'"$(diff <(echo "$expected") <(echo "$actual") || true)"

for f in language/*.lng; do
    [ -e "$f" ] && ! cmp -s "$f" "$work/Zorvel/$f" && fail "$f differs from the repository's"
done

check_exe() {   # file, objdump format, what
    local exe=$1 format=$2
    x86_64-w64-mingw32-objdump -f "$exe" 2>/dev/null | grep -q "file format $format" \
        || i686-w64-mingw32-objdump -f "$exe" 2>/dev/null | grep -q "file format $format" \
        || fail "$exe is not $format"
    # Version resource strings are UTF-16: each key is followed by its value.
    local strs
    strs=$(strings -el "$exe")
    for key in FileVersion ProductVersion; do
        echo "$strs" | grep -A1 -x "$key" | tail -n 1 | grep -qx "$version" || fail "$exe: $key is not $version"
    done
}
check_exe "$work/Zorvel/Zorvel.exe" pei-i386
check_exe "$work/Zorvel/Zorvel64.exe" pei-x86-64

grep -q $'\r$' "$work/Zorvel/ReadMe.txt" || fail "ReadMe.txt lacks Windows line ends"
grep -q 'Zorvel.ini' "$work/Zorvel/ReadMe.txt" || fail "ReadMe.txt does not explain Zorvel.ini"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed for $archive" >&2
    exit 1
fi
echo "OK: $archive holds Zorvel $version (32-bit and 64-bit), $(ls "$work/Zorvel/language" | wc -l) language file(s) and the readme"
