#!/usr/bin/env bash
# The demo ends only its own processes: of three that look like editors, it ends the one that
# carries its run's mark and leaves the user's (same name, no mark) and its own of another name.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/ownprocs.sh"
own_processes_mark

( exec -a notepad.exe sleep 60 ) &
own=$!
env -u ZORVEL_OWN_RUN bash -c 'exec -a notepad.exe sleep 60' &
users=$!
( exec -a other.exe sleep 60 ) &
other=$!
sleep 0.3

fail=0
found=$(own_processes 'notepad\.exe')
[ "$found" = "$own" ] || { echo "own processes found: [$found], expected [$own]"; fail=1; }
end_own_processes 'notepad\.exe'
wait "$own" 2>/dev/null
kill -0 "$own" 2>/dev/null && { echo "the run's own notepad.exe is still there"; fail=1; }
kill -0 "$users" 2>/dev/null || { echo "the user's notepad.exe was ended"; fail=1; }
kill -0 "$other" 2>/dev/null || { echo "a process of another name was ended"; fail=1; }
kill "$users" "$other" 2>/dev/null
wait 2>/dev/null
[ "$fail" = 0 ] && echo "ownprocs_check: ok"
exit "$fail"
