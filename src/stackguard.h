// The stack protector's guard before it is seeded at start (src/stackguard.cpp): a check made
// that early still compares something other than zero. The guard is one word, so a 32-bit build
// keeps the low half of this value.
#pragma once
#include <stdint.h>

const uintptr_t STACK_GUARD_UNSEEDED = (uintptr_t)0x5A6F72766C2F6B21ull;
