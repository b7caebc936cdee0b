// The stack protector's guard value and its failure handler. The compiler's runtime library has
// both, but it seeds the guard through a cryptographic provider at every start (another DLL and a
// provider load before the first window); the guard needs only to be unknown to an attacker of
// this process, which the start time, the ids and the addresses that ASLR moves give at no cost.
#include "stackguard.h"
#include <windows.h>
#include <stdint.h>

// The fast-fail interrupt (Windows 8 and later; the headers here do not declare the intrinsic): the
// kernel ends the process with the code in ECX/RCX and no handler of the process runs.
static inline void FastFail(unsigned int nCode)
{
    __asm__ __volatile__("int $0x29" : : "c"(nCode) : "memory");
}

extern "C" {

uintptr_t __stack_chk_guard = STACK_GUARD_UNSEEDED;

// A protected frame found its guard overwritten: the stack is not to be trusted any more, so the
// process ends at once, without unwinding, logging or showing anything.
__attribute__((noreturn)) void __stack_chk_fail(void)
{
    if (IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE))
        FastFail(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE);
    TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
    for (;;)
        ;
}

}  // extern "C"

// Runs before every other constructor and before wWinMain, while no protected frame is on the
// stack (a frame entered with the old guard would fail its check on return).
__attribute__((constructor(101), no_stack_protector)) static void SeedStackGuard()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uint64_t nSeed = ((uint64_t)ft.dwHighDateTime << 32) ^ ft.dwLowDateTime;
    nSeed ^= (uint64_t)counter.QuadPart << 21 ^ (uint64_t)counter.QuadPart;
    nSeed ^= (uint64_t)GetCurrentProcessId() << 40 ^ (uint64_t)GetCurrentThreadId() << 16;
    nSeed ^= (uint64_t)GetTickCount() << 8;
    nSeed ^= (uint64_t)(uintptr_t)&ft ^ (uint64_t)(uintptr_t)&SeedStackGuard << 24;
    // A 32-bit guard folds both halves in.
    uintptr_t nGuard = (uintptr_t)(nSeed ^ (nSeed >> 32));
    // A zero guard would let a string copy forge it.
    if (nGuard == 0)
        nGuard = STACK_GUARD_UNSEEDED;
    __stack_chk_guard = nGuard;
}
