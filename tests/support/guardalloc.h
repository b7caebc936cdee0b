// A guard-page source of blocks for the program's allocation rule (g_pfnAllocBlock and
// g_pfnFreeBlock): every block ends at a page boundary followed by a page that cannot be touched,
// and a freed block becomes untouchable and is not handed out again for a long while, so an
// overrun, a use after free or a double free of the program's own allocations faults at once.
#pragma once
#include <stddef.h>

namespace zt {

// Installs the guard-page source for the rest of the process. bAlways: every block comes from
// it; otherwise only blocks taken while a GuardScope lives (the rest, a test's own strings for
// one, come from malloc: guard pages cost two system calls a block). Blocks of either kind may be
// freed at any time. The address range is the largest the process can reserve, from 64 GiB
// (1 GiB in a 32-bit process) down to 16 MiB, and at most cbRangeMost bytes unless that is 0; once
// it is used up, blocks are cut again where no block lives. False, and nothing installed, when
// no range could be reserved.
bool InstallGuardAllocator(bool bAlways, size_t cbRangeMost = 0);

// The bytes of the reserved range; 0 while the guard-page source is not installed.
size_t GuardRangeBytes();

// While one lives, the program's blocks come from guard pages (see InstallGuardAllocator).
class GuardScope
{
public:
    GuardScope();
    ~GuardScope();
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;
};

// The number of blocks the guard-page source has handed out so far.
size_t GuardBlocksTaken();

} // namespace zt
