#!/usr/bin/env bash
# Demo: F4 in a file manager opens the selected files in their editors (background mode), then a
# second F4 shows the selection menu and an editor is chosen from it (foreground mode).
# Sets up and builds what is needed, then in a Wine session: makes a folder of sample files,
# shows them in the file-manager stand-in with three of them selected, writes a Zorvel.ini whose
# editors are Wine's own notepad and wordpad, and starts Zorvel as the file manager's F4 does.
# With a DISPLAY the windows appear there (unless ZORVEL_USE_DISPLAY=0); otherwise they open on a
# virtual screen and screenshots go to build/demo/. Prints what Zorvel launched and which
# windows opened.
# Usage: scripts/demo.sh            (ZORVEL_DEMO_BUILD=<build dir> to use another build tree)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${ZORVEL_DEMO_BUILD:-build/win64}

if [ "${1:-}" != "--inside" ]; then
    bash scripts/setup.sh
    if [ ! -f "$build/Zorvel.exe" ] || [ ! -f "$build/TcStandIn.exe" ] || [ ! -f "$build/DemoKeys.exe" ]; then
        cmake --preset win64 -B "$build"
        cmake --build "$build" -j2 --target Zorvel TcStandIn DemoKeys
    fi
    # The user's own display when there is one (ZORVEL_USE_DISPLAY=0 forces the virtual one).
    if [ -n "${DISPLAY:-}" ] && [ -z "${ZORVEL_USE_DISPLAY:-}" ]; then
        export ZORVEL_USE_DISPLAY=1
    fi
    exec bash scripts/wine-session.sh "$build" bash "$root/scripts/demo.sh" --inside
fi

# ---- inside the Wine session: WINEPREFIX and DISPLAY are set ----
# Every process started from here on (the editors Zorvel starts too) carries this run's mark, so
# that between the two parts the demo ends its own windows and no one else's.
. "$root/scripts/ownprocs.sh"
own_processes_mark
shots="$root/build/demo"
mkdir -p "$shots"
real_display=0
[ "${ZORVEL_USE_DISPLAY:-0}" = 1 ] && real_display=1

drive_c="$WINEPREFIX/drive_c"
demo="$drive_c/Zorvel Demo"
rm -rf "$demo"
mkdir -p "$demo/Sample files" "$demo/Zorvel"
cp "$build/Zorvel.exe" "$demo/Zorvel/"

# Sample files, with CR LF line ends as Windows editors expect.
crlf() { sed 's/$/\r/'; }
printf 'Zorvel demo\n\nThis file was opened by Zorvel from the file manager'"'"'s selection.\n' | crlf > "$demo/Sample files/read me.txt"
printf 'Shopping list\n- bread\n- tea\n- apples\n' | crlf > "$demo/Sample files/notes.txt"
printf '[Window]\nWidth=640\nHeight=400\n' | crlf > "$demo/Sample files/settings.ini"
printf '{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Arial;}\\f0\\fs28 {\\b Quarterly letter}\\par\\fs22 Opened in WordPad by Zorvel.\\par}\n' > "$demo/Sample files/letter.rtf"
printf 'not selected\n' | crlf > "$demo/Sample files/unselected.txt"

# Zorvel.ini (UTF-16 with a byte-order mark): notepad is the default editor and opens text files
# one by one; wordpad opens rich text; RunMode=3 chooses background mode when no key is held.
ini=$(cat <<'EOF'
[General]
Count=3
[Program0]
Name=Notepad
Path=C:\windows\system32\notepad.exe
Param=
Mode=0
Type=
[Program1]
Name=Notepad for text
Path=%SystemRoot%\system32\notepad.exe
Param=
Mode=0
Type=txt,ini,log,
[Program2]
Name=WordPad
Path=C:\Program Files\Windows NT\Accessories\wordpad.exe
Param=
Mode=1
Type=rtf,doc,wri,
[Options]
RunMode=3
EOF
)
printf '%s\n' "$ini" > "$demo/Zorvel/Zorvel.ini.utf8"
crlf < "$demo/Zorvel/Zorvel.ini.utf8" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$demo/Zorvel/Zorvel.ini"

# The file manager's list: the name, then size, date, time and attributes; three lines selected.
line() { printf '%s\t%s %s 01.02.2024 12:34 -a--\n' "$1" "$2" "$(stat -c %s "$demo/Sample files/$2")"; }
{
    printf '@rect 20 440 600 330\n'
    line sc "read me.txt"
    line - "unselected.txt"
    line s "letter.rtf"
    line s "settings.ini"
    line - "notes.txt"
} > "$demo/list.txt"

# Without a window manager every window opens where it asks to: notepad to the right, so that
# the file manager (bottom left) and wordpad (top left) stay in view.
for v in "iWindowPosX 640" "iWindowPosY 20" "iWindowPosDX 620" "iWindowPosDY 400"; do
    set -- $v
    wine reg add 'HKCU\Software\Microsoft\Notepad' /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1
done

rm -f "$drive_c/Zorvel.log"
wine "$build/TcStandIn.exe" 'C:\Zorvel Demo\list.txt' &
sleep 2
[ "$real_display" = 1 ] || import -display "$DISPLAY" -window root "$shots/1-file-manager.png"

# F4: the file manager starts its editor with the current file's full path in quotes (Wine
# quotes an argument that holds a blank, as this one does).
echo "F4: Zorvel.exe \"C:\\Zorvel Demo\\Sample files\\read me.txt\""
wine 'C:\Zorvel Demo\Zorvel\Zorvel.exe' 'C:\Zorvel Demo\Sample files\read me.txt'
echo "Zorvel ended with exit code $?"

# Give the editors time to open their windows.
for _ in $(seq 40); do
    n=$(xwininfo -display "$DISPLAY" -root -tree 2>/dev/null | grep -c -i -E 'notepad|wordpad' || true)
    [ "$n" -ge 3 ] && break
    sleep 0.25
done
sleep 1.5

echo
echo "Zorvel launched:"
tr -d '\r' < "$drive_c/Zorvel.log" | grep -E '^(f )?s?command=' | sed 's/^/  /' || echo "  (nothing; see $drive_c/Zorvel.log)"
echo
echo "Windows that opened:"
xwininfo -display "$DISPLAY" -root -tree 2>/dev/null | grep -i -E '^ *0x[0-9a-f]+ "[^"]*(notepad|wordpad)[^"]*"' \
    | sed -E 's/^ *0x[0-9a-f]+ ("[^"]*").*/  \1/' | sort -u || echo "  (none found)"

[ "$real_display" = 1 ] || import -display "$DISPLAY" -window root "$shots/2-editors-opened.png"

# Part two: a plain F4 with the default run mode shows the selection menu below the current line.
# This time nothing is selected, so Zorvel takes the caret line; the user picks WordPad with the
# arrow keys and Enter.
echo
echo "F4 again, in foreground mode (the default): the selection menu"
end_own_processes 'notepad\.exe|wordpad\.exe|TcStandIn\.exe'
sleep 1
grep -v '^RunMode=' "$demo/Zorvel/Zorvel.ini.utf8" | crlf | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$demo/Zorvel/Zorvel.ini"
{
    printf '@rect 20 440 600 330\n'
    line - "read me.txt"
    line - "unselected.txt"
    line - "letter.rtf"
    line c "notes.txt"
} > "$demo/list2.txt"
wine "$build/TcStandIn.exe" 'C:\Zorvel Demo\list2.txt' &
sleep 2
wine 'C:\Zorvel Demo\Zorvel\Zorvel.exe' 'C:\Zorvel Demo\Sample files\notes.txt' &
zorvel_pid=$!
if wine "$build/DemoKeys.exe" --wait-menu 20; then
    wine "$build/DemoKeys.exe" DOWN DOWN DOWN DOWN
    [ "$real_display" = 1 ] || import -display "$DISPLAY" -window root "$shots/3-selection-menu.png"
    wine "$build/DemoKeys.exe" RETURN
    wait "$zorvel_pid" || true
    for _ in $(seq 40); do
        xwininfo -display "$DISPLAY" -root -tree 2>/dev/null | grep -q -i 'notes.txt - Wine Wordpad' && break
        sleep 0.25
    done
    sleep 1
    echo "Chosen in the menu:"
    tr -d '\r' < "$drive_c/Zorvel.log" | grep -E '^(f )?s?command=' | tail -n 1 | sed 's/^/  /'
    [ "$real_display" = 1 ] || import -display "$DISPLAY" -window root "$shots/4-chosen-editor.png"
else
    echo "  the menu did not appear; see $drive_c/Zorvel.log"
fi

if [ "$real_display" = 1 ]; then
    if [ -t 0 ]; then
        read -r -p "Press Enter to close the demo windows. " _
    else
        sleep 10
    fi
else
    echo
    echo "Screenshots:"
    ls "$shots"/*.png | sed 's/^/  /'
fi
