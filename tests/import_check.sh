#!/usr/bin/env bash
# Checks a linked executable's import slots: every slot that the code calls or jumps through
# ("call *slot") must be one the loader fills (a function of the import directory) or hold, in
# the file, an address inside the program's code (a delay-load slot, which points at its loading
# stub until the first call). A slot that holds zero runs address 0 on its first call.
#   tests/import_check.sh EXE          checks EXE
#   tests/import_check.sh --self EXE   also checks that the check fails on a copy of EXE with one
#                                      delay-load slot zeroed, as a broken delay-load library leaves it
set -euo pipefail

self=0
if [ "${1:-}" = "--self" ]; then
    self=1
    shift
fi
exe=${1:?usage: import_check.sh [--self] EXE}

case "$(x86_64-w64-mingw32-objdump -f "$exe" 2>/dev/null || i686-w64-mingw32-objdump -f "$exe" 2>/dev/null)" in
    *pei-x86-64*) prefix=x86_64-w64-mingw32; width=8 ;;
    *pei-i386*) prefix=i686-w64-mingw32; width=4 ;;
    *) echo "FAIL: $exe is not a Windows executable" >&2; exit 1 ;;
esac
objdump=${prefix}-objdump

# Prints "VMA SIZE" of the code section and the image base.
layout() {
    local base text
    base=$($objdump -p "$1" | awk '$1 == "ImageBase" { print $2 }')
    text=$($objdump -h "$1" | awk '$2 == ".text" { print $4, $3 }')
    echo "$base $text"
}

# Slots the code calls or jumps through, one hexadecimal address a line.
called_slots() {
    $objdump -d "$1" | awk '
        /[ \t](call|jmp)[ \t]+\*0x[0-9a-f]+\(%rip\)/ { if (match($0, /# 0x[0-9a-f]+/)) print substr($0, RSTART + 4, RLENGTH - 4); next }
        /[ \t](call|jmp)[ \t]+\*0x[0-9a-f]+[ \t]*$/ { if (match($0, /\*0x[0-9a-f]+/)) print substr($0, RSTART + 3, RLENGTH - 3) }
    ' | sort -u
}

# Slots of the import directory (each DLL's first thunk, one slot per function), as addresses.
import_slots() {
    local base=$2 width=$3
    $objdump -p "$1" | awk -v width="$width" '
        function hex(s,   i, c, n) { n = 0; s = tolower(s); for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)); n = n * 16 + c - 1 } return n }
        /^The Import Tables/ { inside = 1; next }
        inside && /^ [0-9a-f]+\t[0-9a-f]+ / { thunk = hex($NF); count = 0; next }
        inside && /DLL Name:/ { dll = 1; next }
        inside && dll && /^\t[0-9a-f]+\t/ { print thunk + count * width; count++; next }
        inside && /^$/ { dll = 0 }
        /^The Function Table|^PE File Base Relocations|^Exception Handling/ { inside = 0 }
    ' | while read -r rva; do printf '%x\n' $((16#$base + rva)); done | sort -u
}

# The value a slot holds in the file (little-endian), as a number.
slot_value() {
    local exe=$1 addr=$2 width=$3
    $objdump -s --start-address=$((16#$addr)) --stop-address=$((16#$addr + width)) "$exe" |
        awk -v width="$width" '/^ [0-9a-f]+ / { for (i = 2; i <= 5; i++) bytes = bytes $i } END { bytes = substr(bytes, 1, width * 2); v = ""; for (i = length(bytes) - 1; i >= 1; i -= 2) v = v substr(bytes, i, 2); print v }'
}

# Checks one executable; prints each bad slot and returns non-zero when any is found.
check() {
    local exe=$1 base text_vma text_size bad=0 n=0
    read -r base text_vma text_size < <(layout "$exe")
    local lo=$((16#$text_vma)) hi=$((16#$text_vma + 16#$text_size))
    local imports
    imports=$(import_slots "$exe" "$base" "$width")
    while read -r slot; do
        [ -n "$slot" ] || continue
        # Only slots outside the code: a jump table or function pointer in the code section is not a slot.
        if grep -qx "$slot" <<<"$imports"; then
            continue
        fi
        local v
        v=$(slot_value "$exe" "$slot" "$width")
        [ -n "$v" ] || continue   # not in the file (zero-filled data set at run time)
        local value=$((16#$v))
        n=$((n + 1))
        if [ "$value" -lt "$lo" ] || [ "$value" -ge "$hi" ]; then
            echo "BAD: $exe calls through slot 0x$slot, which holds 0x$v: neither an import nor the program's code" >&2
            bad=1
        fi
    done < <(called_slots "$exe")
    [ "$bad" = 0 ] && echo "OK: $exe: every called slot is an import or points into the program ($n delay-load or program slots)"
    return "$bad"
}

if [ "$self" = 1 ]; then
    # A copy with the first delay-load slot zeroed must fail.
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    read -r base text_vma text_size < <(layout "$exe")
    imports=$(import_slots "$exe" "$base" "$width")
    victim=""
    while read -r slot; do
        grep -qx "$slot" <<<"$imports" && continue
        v=$(slot_value "$exe" "$slot" "$width")
        [ -n "$v" ] && [ "$((16#$v))" -ge "$((16#$text_vma))" ] && { victim=$slot; break; }
    done < <(called_slots "$exe")
    [ -n "$victim" ] || { echo "FAIL: $exe has no delay-load slot to break" >&2; exit 1; }
    # File offset of the slot: its section's file offset plus its distance from the section's start.
    offset=$($objdump -h "$exe" | awk -v a=$((16#$victim)) '
        function hex(s,   i, c, n) { n = 0; for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)); n = n * 16 + c - 1 } return n }
        $1 ~ /^[0-9]+$/ && NF >= 7 { vma = hex($4); size = hex($3); if (a >= vma && a < vma + size) print a - vma + hex($6) }')
    cp "$exe" "$work/broken.exe"
    dd if=/dev/zero of="$work/broken.exe" bs=1 seek="$offset" count="$width" conv=notrunc status=none
    if check "$work/broken.exe" 2>/dev/null; then
        echo "FAIL: the check passed a copy of $exe whose slot 0x$victim holds zero" >&2
        exit 1
    fi
    echo "OK: the check fails on a copy of $exe whose slot 0x$victim holds zero"
fi
check "$exe"
