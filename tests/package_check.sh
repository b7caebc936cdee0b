#!/usr/bin/env bash
# Checks the release archive that scripts/package.sh wrote: unpacks it and compares its content
# with what it must hold, the bitness of both programs, and the version in their version resources
# with res/version.h. Then it runs the archive's two programs themselves: their import slots, and a
# few end-to-end tests of each (F4 in the stand-in file manager, the menu, an editor chosen and
# started, Settings opened and closed, About's version), driven by the test program of the build
# tree of the same bitness with ZORVEL_TEST_EXE naming the unpacked file. A tree that is missing
# is configured and built with its preset. Usage: tests/package_check.sh [ARCHIVE]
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

# ---- The archive's programs, run ----
for exe in Zorvel.exe Zorvel64.exe; do
    bash tests/import_check.sh "$work/Zorvel/$exe" || fail "$exe: import slots"
done

# F4 with a menu, an editor chosen from it by keys and by a click (the stub editor records it),
# background mode, Settings opened and cancelled, opened and closed with OK, About with the version.
e2e_tests=(MenuE2ETest.ArrowsAndEnterChooseAnEditor
           MenuE2ETest.ClickChoosesAnEditorForTheWholeGroup
           BackgroundTest.GroupsOpenInOrderEachFileOrAsOneListMergedAcrossGroups
           SettingsTest.StartWithoutAFileOpensSettingsAndCancelWritesNothing
           SettingsTest.FirstStartIsCentredAndOkWritesTheWindowSettings
           DialogE2ETest.AboutShowsTheVersionAndNoAddressWithoutOne)
filter=$(IFS=:; echo "${e2e_tests[*]}")

windows_path() { local p; p="Z:$(realpath -m "$1")"; echo "${p//\//\\}"; }

# The end-to-end test program of a preset's tree, built when missing or out of date.
build_tree() {
    local preset=$1
    [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >"$work/configure-$preset.txt" 2>&1 \
        || { cat "$work/configure-$preset.txt" >&2; return 1; }
    cmake --build --preset "$preset" --target e2e_tests >"$work/build-$preset.txt" 2>&1 \
        || { tail -n 40 "$work/build-$preset.txt" >&2; return 1; }
}

# Runs the tests of the filter on one program of the archive; their output in $work/e2e-NAME.txt.
run_e2e() {   # preset, program (a unix path), filter, name
    local preset=$1 exe=$2 tests=$3 name=$4
    ZORVEL_TEST_EXE=$(windows_path "$exe") bash scripts/wine-session.sh "build/$preset" \
        "build/$preset/wine-exec.sh" "build/$preset/e2e_tests.exe" --gtest_filter="$tests" >"$work/e2e-$name.txt" 2>&1
}

# Each test of the list must have run and passed (a filter that matches nothing passes too), on
# the named file (the test program prints the file it copied).
check_e2e() {   # preset, archive member
    local preset=$1 member=$2 exe="$work/Zorvel/$2" out="$work/e2e-$2.txt" t ok=1
    if ! build_tree "$preset"; then
        fail "$member: the $preset tree could not be built to run it"
        return
    fi
    run_e2e "$preset" "$exe" "$filter" "$member" || ok=0
    for t in "${e2e_tests[@]}"; do
        grep -q "^\[       OK \] $t " "$out" || { ok=0; echo "FAIL: $member: $t did not pass" >&2; }
    done
    grep -qxF "Zorvel under test (ZORVEL_TEST_EXE): $(windows_path "$exe")" <(tr -d '\r' <"$out") \
        || { ok=0; echo "FAIL: $member: the tests did not say they ran $(windows_path "$exe")" >&2; }
    if [ "$ok" = 1 ]; then
        echo "OK: the archive's $member ran ${#e2e_tests[@]} end-to-end tests ($preset test program)"
    else
        fail "$member: end-to-end tests; their output:"$'\n'"$(tail -n 60 "$out")"
    fi
}

if [ "$(bash scripts/probe32.sh --wine)" = yes ]; then
    check_e2e win32 Zorvel.exe
else
    echo "SKIPPED: this machine cannot run 32-bit programs: the archive's 32-bit Zorvel.exe was checked but not run."
fi
check_e2e win64 Zorvel64.exe

# The tests must fail when the named program is missing, not fall back to the tree's own build:
# otherwise the runs above would prove nothing about the archive's files.
if build_tree win64 && run_e2e win64 "$work/missing/Zorvel64.exe" "${e2e_tests[3]}" missing; then
    fail "the end-to-end tests passed with ZORVEL_TEST_EXE naming a missing file"
elif ! grep -q "ZORVEL_TEST_EXE names no file" "$work/e2e-missing.txt"; then
    fail "a missing ZORVEL_TEST_EXE was not reported as such:"$'\n'"$(tail -n 30 "$work/e2e-missing.txt")"
else
    echo "OK: the end-to-end tests fail when ZORVEL_TEST_EXE names a missing file"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed for $archive" >&2
    exit 1
fi
echo "OK: $archive holds Zorvel $version (32-bit and 64-bit), $(ls "$work/Zorvel/language" | wc -l) language file(s) and the readme; its programs ran"
