#!/usr/bin/env bash
# Builds and runs Zorvel's tests under Wine.
#
#   bash scripts/test.sh              the full run (what CI runs): installs what is missing, builds
#                                     both programs (32-bit and 64-bit) and runs every test on both
#                                     (the 32-bit one where the kernel runs 32-bit code), then the
#                                     unit, in-process and fuzz tests again in the hardened build.
#   bash scripts/test.sh CTEST-ARGS   the quick loop while editing: rebuilds the 64-bit tree only
#                                     (ZORVEL_PRESET=win32: the 32-bit one)
#                                     and hands the arguments to ctest, e.g. -R Settings (one
#                                     filter) or -R '^unit_tests\.' (one test program). The first
#                                     time, when that tree is not configured yet, it installs and
#                                     configures as the full run does; afterwards neither step runs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
    preset=${ZORVEL_PRESET:-win64}
    if [ ! -f "build/$preset/CMakeCache.txt" ]; then
        bash scripts/setup.sh
        cmake --preset "$preset"
    fi
    cmake --build --preset "$preset"
    exec bash scripts/wine-session.sh "build/$preset" ctest --preset "$preset" "$@"
fi

bash scripts/setup.sh
cmake --preset win32
cmake --build --preset win32
cmake --preset win64
cmake --build --preset win64
ls -l build/win32/Zorvel.exe build/win64/Zorvel.exe
# A test that runs into its time limit is run once more (a failure is never repeated): on a loaded
# machine a test program under Wine has hung once in a test that otherwise takes 0.3 seconds.
again=(--repeat after-timeout:2)
status=0
run32=$(bash scripts/probe32.sh --wine)
# The 64-bit tests that pair 64-bit and 32-bit programs skip those cases where none can run.
[ "$run32" = yes ] || export ZORVEL_NO_32BIT=1
bash scripts/wine-session.sh build/win64 ctest --preset win64 "${again[@]}" || status=1
if [ "$run32" = yes ]; then
    # The program users install, with its own 32-bit test programs and stand-ins.
    bash scripts/wine-session.sh build/win32 ctest --preset win32 "${again[@]}" || status=1
    # The same 32-bit Zorvel.exe behind the 64-bit stand-in file manager, as Windows shows it
    # behind the 64-bit file manager: the 64-bit end-to-end tests drive it.
    exe32="Z:$(cd build/win32 && pwd)/Zorvel.exe"
    ZORVEL_TEST_EXE=${exe32//\//\\} bash scripts/wine-session.sh build/win64 \
        ctest --preset win64 -R '^e2e_tests\.' "${again[@]}" || status=1
else
    echo "SKIPPED: this machine cannot run 32-bit programs; the 32-bit Zorvel.exe was built and its import slots checked, but none of its tests ran."
    bash tests/import_check.sh --self build/win32/Zorvel.exe || status=1
fi
# The same tests with undefined-behaviour traps and the stack protector: a write past a fixed buffer
# that leaves no visible trace in the run above ends the test here. 64-bit only: the traps find
# the same faults in either build, and the 32-bit faults are the 32-bit run's to find.
cmake --preset hardened
cmake --build --preset hardened
bash scripts/wine-session.sh build/hardened ctest --preset hardened "${again[@]}" || status=1
exit "$status"
