#!/usr/bin/env bash
# Runs a command with the Wine prefix of a build tree and a display: the user's display when
# ZORVEL_USE_DISPLAY=1 and one is set, otherwise a fresh Xvfb. Stops every Wine process of the
# prefix and the Xvfb it started when the command ends.
# Usage: wine-session.sh BUILD_DIR COMMAND [ARGS...]
set -euo pipefail

# With address-space randomisation this Wine now and then loses a new process in its own start-up
# (CreateProcess fails with error 1359): here about once in 3,000 starts with two programs
# starting at a time, and not once in 18,000 starts without it. The session's processes, the
# Wine server included, inherit the setting; where the system does not allow it, the session
# runs as it is.
if [ -z "${ZORVEL_SESSION_NORANDOM:-}" ] && setarch "$(uname -m)" -R true >/dev/null 2>&1; then
    export ZORVEL_SESSION_NORANDOM=1
    exec setarch "$(uname -m)" -R bash "$0" "$@"
fi
build=$(cd "$1" && pwd)
shift

export WINEPREFIX="$build/wineprefix"
# The 64-bit loader starts 64-bit and 32-bit programs alike, each in a process of its own bitness.
# Debian's /usr/bin/wine takes the 32-bit loader whenever wine32 is installed, which cannot start
# a 64-bit program and makes a 32-bit-only prefix: every "wine" of the session is the 64-bit one.
if [ -x /usr/lib/wine/wine64 ]; then
    mkdir -p "$build/winebin"
    printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' > "$build/winebin/wine"
    chmod +x "$build/winebin/wine"
    export PATH="$build/winebin:$PATH"
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""

cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" >/dev/null 2>&1 || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if [ "${ZORVEL_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
    echo "Using display $DISPLAY"
else
    # Xvfb picks a free display itself, so several test runs on one machine never race for one.
    dfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
    xvfb_pid=$!
    n=""
    for _ in $(seq 100); do
        n=$(head -n 1 "$dfile" 2>/dev/null || true)
        [ -n "$n" ] && [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    rm -f "$dfile"
    [ -n "$n" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$n"
fi
export ZORVEL_XDISPLAY="$DISPLAY"

# A prefix made before 32-bit Wine was installed has no SysWOW64 and cannot run 32-bit programs.
if [ -f "$WINEPREFIX/.zorvel-ready" ] && [ "$(bash "$(dirname "$0")/probe32.sh" --wine)" = yes ] &&
   [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
    echo "Making the Wine prefix $WINEPREFIX anew, for 32-bit programs"
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
fi
if [ ! -f "$WINEPREFIX/.zorvel-ready" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1
    # Without a window manager every hide of a top-level window otherwise stalls for 2 s.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # A crash ends its test at once, with its backtrace on the output, instead of waiting behind
    # the debugger's dialog until the test's time-out.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.zorvel-ready"
fi

# A warm server lets each test program start in a fraction of a second. Wine's own background
# processes start here, with their output away from the command's: otherwise they would hold the
# command's output pipe open (ctest would wait for them until its time-out).
wineserver -p
wine wineboot </dev/null >/dev/null 2>&1
"$@"
