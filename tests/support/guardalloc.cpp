// The guard-page source of blocks. One large address range is reserved at installation; blocks
// are cut from it in order, each as [header and front fill][block][one page never committed],
// the block ending at the page boundary. Freeing decommits the block's pages, so every later
// touch faults; the range is used up before any address is handed out again, and then only
// where no block still lives. The front fill is checked when the block is freed, so a write in
// front of the block is caught too.
#include "guardalloc.h"
#include "utility.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace zt {

namespace {

const DWORD GUARD_MAGIC = 0x5A6F4721;
const BYTE FRONT_FILL = 0xAB;   // between the header and the block
const BYTE NEW_FILL = 0xCD;     // a new block: reads of unset bytes give no plausible values
// The range tried first, halved until the process can reserve it: 64 GiB on 64-bit, where it is
// never used up; 1 GiB on 32-bit, whose 2 GiB of address space the program and the system share.
#ifdef _WIN64
const SIZE_T RANGE_FIRST = (SIZE_T)64 << 30;
#else
const SIZE_T RANGE_FIRST = (SIZE_T)1 << 30;
#endif
const SIZE_T RANGE_LEAST = (SIZE_T)16 << 20;

struct BlockHead
{
    DWORD nMagic;
    size_t cb;        // the caller's size
    size_t cbUsed;    // committed bytes from the header on
};

BYTE* s_pRange = NULL;
SIZE_T s_cbRange = 0;
SIZE_T s_nNext = 0;   // offset of the next block's header in the range
bool s_bWrapped = false;   // the range went by once: blocks that still live lie in the way
size_t s_nTaken = 0;
DWORD s_cbPage = 4096;
bool s_bAlways = false;
int s_nScopes = 0;
CRITICAL_SECTION s_lock;

// A broken block is a fault of the program: stop here, where the crash report sees the caller.
[[noreturn]] void BlockFault(const char* pszWhat, const void* p)
{
    fprintf(stderr, "guard allocator: %s (block %p)\n", pszWhat, p);
    fflush(stderr);
    __builtin_trap();
}

// The offset of a place for cbNeed bytes at or after nAt that holds no live block, whose
// first page does not follow a live block (it would be that block's guard page); or
// s_cbRange when the rest of the range has none. A run of reserved pages may be told as several
// regions (Wine tells pages once committed apart from pages never committed).
SIZE_T FreePlaceFrom(SIZE_T nAt, SIZE_T cbNeed)
{
    SIZE_T nStart = nAt;
    while (nStart + cbNeed <= s_cbRange)
    {
        MEMORY_BASIC_INFORMATION mbi;
        if (VirtualQuery(s_pRange + nAt, &mbi, sizeof(mbi)) == 0)
            return s_cbRange;
        SIZE_T nRegionEnd = (SIZE_T)((BYTE*)mbi.BaseAddress + mbi.RegionSize - s_pRange);
        if (mbi.State != MEM_RESERVE)
            nStart = nRegionEnd + s_cbPage;   // a live block, and its guard page
        else if (nRegionEnd >= nStart + cbNeed)
            return nStart;
        nAt = nRegionEnd;
    }
    return s_cbRange;
}

void* GuardAlloc(size_t cb)
{
    if (!s_bAlways && s_nScopes == 0)
        return malloc(cb);
    if (cb > s_cbRange / 4)
        return NULL;
    size_t cbUsed = (sizeof(BlockHead) + cb + s_cbPage - 1) / s_cbPage * s_cbPage;
    EnterCriticalSection(&s_lock);
    if (s_bWrapped)
        s_nNext = FreePlaceFrom(s_nNext, cbUsed + s_cbPage);
    if (s_nNext + cbUsed + s_cbPage > s_cbRange)
    {
        // The whole range went by: most of its blocks are long gone.
        s_bWrapped = true;
        s_nNext = FreePlaceFrom(0, cbUsed + s_cbPage);
        if (s_nNext + cbUsed + s_cbPage > s_cbRange)
        {
            LeaveCriticalSection(&s_lock);
            return NULL;   // live blocks fill the range
        }
    }
    BYTE* pBase = s_pRange + s_nNext;
    s_nNext += cbUsed + s_cbPage;   // the page after the block stays reserved only
    s_nTaken++;
    LeaveCriticalSection(&s_lock);
    if (VirtualAlloc(pBase, cbUsed, MEM_COMMIT, PAGE_READWRITE) == NULL)
        return NULL;
    // The block ends at the guard page. Its start is aligned as its type needs: a size is a
    // multiple of its type's alignment, and the page boundary is aligned to every type.
    BYTE* pBlock = pBase + cbUsed - cb;
    BlockHead* pHead = (BlockHead*)pBase;
    pHead->nMagic = GUARD_MAGIC;
    pHead->cb = cb;
    pHead->cbUsed = cbUsed;
    memset(pBase + sizeof(BlockHead), FRONT_FILL, (size_t)(pBlock - pBase) - sizeof(BlockHead));
    memset(pBlock, NEW_FILL, cb);
    return pBlock;
}

void GuardFree(void* p)
{
    BYTE* pBlock = (BYTE*)p;
    if (pBlock < s_pRange || pBlock >= s_pRange + s_cbRange)
    {
        free(p);   // from malloc (or null)
        return;
    }
    // The header lies at the start of the page that holds the block's start, or further back for
    // a block of more than a page; a freed block's header faults here at once.
    BYTE* pBase = (BYTE*)((UINT_PTR)(pBlock - sizeof(BlockHead)) / s_cbPage * s_cbPage);
    while (((BlockHead*)pBase)->nMagic != GUARD_MAGIC ||
           pBase + ((BlockHead*)pBase)->cbUsed - ((BlockHead*)pBase)->cb != pBlock)
    {
        if (pBase == s_pRange)
            BlockFault("free of an address that is no block", p);
        pBase -= s_cbPage;
    }
    for (BYTE* q = pBase + sizeof(BlockHead); q < pBlock; q++)
        if (*q != FRONT_FILL)
            BlockFault("write in front of a block", p);
    VirtualFree(pBase, ((BlockHead*)pBase)->cbUsed, MEM_DECOMMIT);
}

} // namespace

bool InstallGuardAllocator(bool bAlways, size_t cbRangeMost)
{
    if (s_pRange != NULL)
        return true;
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    s_cbPage = si.dwPageSize;
    SIZE_T cbRange = RANGE_FIRST;
    while (cbRangeMost != 0 && cbRange > cbRangeMost && cbRange > RANGE_LEAST)
        cbRange /= 2;
    for (; s_pRange == NULL && cbRange >= RANGE_LEAST; cbRange /= 2)
    {
        s_pRange = (BYTE*)VirtualAlloc(NULL, cbRange, MEM_RESERVE, PAGE_NOACCESS);
        s_cbRange = s_pRange != NULL ? cbRange : 0;
    }
    if (s_pRange == NULL)
    {
        fprintf(stderr, "guard allocator: no address range of %u MiB or more\n", (unsigned)(RANGE_LEAST >> 20));
        return false;
    }
    s_bAlways = bAlways;
    InitializeCriticalSection(&s_lock);
    g_pfnAllocBlock = GuardAlloc;
    g_pfnFreeBlock = GuardFree;
    return true;
}

size_t GuardRangeBytes()
{
    return s_cbRange;
}

GuardScope::GuardScope()
{
    s_nScopes++;
}

GuardScope::~GuardScope()
{
    s_nScopes--;
}

size_t GuardBlocksTaken()
{
    return s_nTaken;
}

} // namespace zt
