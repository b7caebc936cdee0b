#!/usr/bin/env bash
# Builds and runs Zorvel's tests under Wine.
#
#   bash scripts/test.sh              the full run (what CI runs): installs what is missing, builds
#                                     both programs (32-bit and 64-bit) and runs every test, then the
#                                     unit, in-process and fuzz tests again in the hardened build.
#   bash scripts/test.sh CTEST-ARGS   the quick loop while editing: rebuilds the 64-bit tree only
#                                     and hands the arguments to ctest, e.g. -R Settings (one
#                                     filter) or -R '^unit_tests\.' (one test program). The first
#                                     time, when that tree is not configured yet, it installs and
#                                     configures as the full run does; afterwards neither step runs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
    if [ ! -f build/win64/CMakeCache.txt ]; then
        bash scripts/setup.sh
        cmake --preset win64
    fi
    cmake --build --preset win64
    exec bash scripts/wine-session.sh build/win64 ctest --preset win64 "$@"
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
bash scripts/wine-session.sh build/win64 ctest --preset win64 "${again[@]}"
# The same tests with undefined-behaviour traps and the stack protector: a write past a fixed buffer
# that leaves no visible trace in the run above ends the test here.
cmake --preset hardened
cmake --build --preset hardened
bash scripts/wine-session.sh build/hardened ctest --preset hardened "${again[@]}"
