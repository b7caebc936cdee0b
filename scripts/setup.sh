#!/usr/bin/env bash
# Installs what building and testing Zorvel needs on Debian 12 (run as root, or with sudo).
# 32-bit Wine (wine32:i386) is installed only where the kernel runs 32-bit programs: elsewhere the
# package would install but not run, and the 32-bit build is then built without being run.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake make binutils g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
          wine wine64 xvfb xauth imagemagick x11-utils zip unzip xdotool)
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
want32=no
command -v as >/dev/null 2>&1 || missing+=(binutils)
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [ "$(bash scripts/probe32.sh)" = yes ]; then
    want32=yes
    if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
        dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends wine32:i386
    fi
fi
if [ "$want32" = no ]; then
    echo "This machine's kernel does not run 32-bit programs: the 32-bit Zorvel.exe is built here but not run."
fi
