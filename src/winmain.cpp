// The entry point of Zorvel.exe (the link names it; see startup.h); everything else lives in the
// library that the tests share.
#include "startup.h"
#include "zorvel.h"

// Initialised as a constant, so usable by constructors that run before any other.
static CExitList s_exitList;

// The compiler registers each static object's destructor here.
extern "C" int atexit(void (*pfn)(void))
{
    return s_exitList.Add(pfn) ? 0 : -1;
}

extern "C" __attribute__((noreturn, no_stack_protector)) void ZorvelStartup(void)
{
    RunConstructors();
    int nExit = ZorvelMain(GetModuleHandleW(NULL), CommandTail(GetCommandLineW()));
    s_exitList.Run();
    ExitProcess((UINT)nExit);
}
