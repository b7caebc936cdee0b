// Built with the program's own flags, modules and entry point (src/startup.h, whose constructor
// run seeds the guard): shows that its stack protector is armed.
//   StackGuardProbe guard FILE    writes the guard value, in hex, to FILE
//   StackGuardProbe overrun N     writes N bytes past a local array, then returns through the check
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include "startup.h"

extern "C" uintptr_t __stack_chk_guard;

__attribute__((noinline)) static int Overrun(size_t nPast)
{
    char sBuf[16];
    memset(sBuf, 'A', sizeof(sBuf) + nPast);
    return sBuf[(nPast & 7)];
}

static int ProbeMain(WCHAR* pszArgs)
{
    // "VERB ARGUMENT", the argument in quotes or not.
    WCHAR* pszArg = wcschr(pszArgs, L' ');
    if (pszArg == NULL)
        return 1;
    *pszArg++ = 0;
    if (*pszArg == L'"')
    {
        pszArg++;
        WCHAR* pszEnd = wcschr(pszArg, L'"');
        if (pszEnd != NULL)
            *pszEnd = 0;
    }
    if (wcscmp(pszArgs, L"guard") == 0)
    {
        FILE* f = _wfopen(pszArg, L"w");
        if (f == NULL)
            return 2;
        fprintf(f, "%llx", (unsigned long long)__stack_chk_guard);
        fclose(f);
        return 0;
    }
    if (wcscmp(pszArgs, L"overrun") == 0)
        return Overrun((size_t)_wtoi(pszArg)) == 'A' ? 0 : 3;
    return 1;
}

// As in Zorvel.exe (src/winmain.cpp): the runtime library's own functions register theirs here.
static CExitList s_exitList;

extern "C" int atexit(void (*pfn)(void))
{
    return s_exitList.Add(pfn) ? 0 : -1;
}

extern "C" __attribute__((noreturn, no_stack_protector)) void ProbeStartup(void)
{
    RunConstructors();
    int nExit = ProbeMain(CommandTail(GetCommandLineW()));
    s_exitList.Run();
    ExitProcess((UINT)nExit);
}
