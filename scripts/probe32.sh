#!/usr/bin/env bash
# Prints "yes" when this machine's kernel runs 32-bit x86 programs, "no" otherwise. The probe is a
# three-instruction i386 program that exits with 42; binutils assemble and link it.
# With --wine it also asks for the 32-bit Wine loader: "yes" only when both are there.
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '.globl _start\n_start:\n movl $1, %%eax\n movl $42, %%ebx\n int $0x80\n' > "$work/p.s"
answer=no
if as --32 "$work/p.s" -o "$work/p.o" 2>/dev/null && ld -m elf_i386 "$work/p.o" -o "$work/p" 2>/dev/null; then
    "$work/p" 2>/dev/null
    [ $? = 42 ] && answer=yes
fi
if [ "${1:-}" = --wine ] && [ ! -x /usr/lib/wine/wine ]; then
    answer=no
fi
echo "$answer"
