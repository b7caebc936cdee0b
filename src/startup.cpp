// The program's start without the runtime library's start-up code: see startup.h.
#include "startup.h"

// The linker's list of constructors: -1, then the entries, then 0 (the PE link script's frame).
extern "C" void (*__CTOR_LIST__[])(void);

__attribute__((no_stack_protector)) void RunConstructors()
{
    int nCount = 0;
    while (__CTOR_LIST__[nCount + 1] != NULL)
        nCount++;
    for (int i = nCount; i >= 1; i--)
        __CTOR_LIST__[i]();
}

static bool IsBlank(WCHAR ch)
{
    return ch != 0 && ch <= L' ';
}

WCHAR* CommandTail(WCHAR* pszCommandLine)
{
    static WCHAR sEmpty[1] = L"";
    if (pszCommandLine == NULL)
        return sEmpty;
    WCHAR* p = pszCommandLine;
    if (*p == L'"')
    {
        p++;
        while (*p != 0 && *p != L'"')
            p++;
        if (*p == L'"')
            p++;
    }
    else
    {
        while (*p != 0 && !IsBlank(*p))
            p++;
    }
    while (IsBlank(*p))
        p++;
    return p;
}

bool CExitList::Add(void (*pfn)(void))
{
    if (pfn == NULL || m_nCount >= MAX_FUNCTIONS)
        return false;
    m_apfn[m_nCount++] = pfn;
    return true;
}

void CExitList::Run()
{
    while (m_nCount > 0)
    {
        void (*pfn)(void) = m_apfn[--m_nCount];
        pfn();
    }
}
