// The entry point of Zorvel.exe (the link names it; see startup.h) and its wWinMain; everything
// else lives in the library that the tests share.
#include "dllsearch.h"
#include "preload.h"
#include "startup.h"
#include "zorvel.h"

// Initialised as a constant, so usable by constructors that run before any other.
static CExitList s_exitList;

// The compiler registers each static object's destructor here.
extern "C" int atexit(void (*pfn)(void))
{
    return s_exitList.Add(pfn) ? 0 : -1;
}

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int)
{
    // First of all: every DLL that Zorvel loads later (the delay-loaded ones among them) is then
    // taken from System32, never from Zorvel's own or the current folder.
    RestrictDllSearch();
    int nExit = ZorvelMain(hInstance, lpCmdLine);
    FinishMenuPreload();
    return nExit;
}

extern "C" __attribute__((noreturn, no_stack_protector)) void ZorvelStartup(void)
{
    RunConstructors();
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    GetStartupInfoW(&si);
    int nShow = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWDEFAULT;
    int nExit = wWinMain(GetModuleHandleW(NULL), NULL, CommandTail(GetCommandLineW()), nShow);
    s_exitList.Run();
    ExitProcess((UINT)nExit);
}
