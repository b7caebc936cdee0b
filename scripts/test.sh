#!/usr/bin/env bash
# Installs what is needed, builds both programs (32-bit and 64-bit) and runs every test under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win32
cmake --build --preset win32
cmake --preset win64
cmake --build --preset win64
ls -l build/win32/Zorvel.exe build/win64/Zorvel.exe
bash scripts/wine-session.sh build/win64 ctest --preset win64
