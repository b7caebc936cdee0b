// The DLL search of the process, restricted to System32 at start.
#include "dllsearch.h"

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

typedef BOOL(WINAPI* PFN_SET_DEFAULT_DLL_DIRECTORIES)(DWORD dwFlags);

int RestrictDllSearch(bool bDefaultDirectories)
{
    // kernel32 is loaded in every process and is a known DLL: looking it up plants nothing.
    HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
    if (bDefaultDirectories && hKernel != NULL)
    {
        PFN_SET_DEFAULT_DLL_DIRECTORIES pfnSet =
            (PFN_SET_DEFAULT_DLL_DIRECTORIES)(void*)GetProcAddress(hKernel, "SetDefaultDllDirectories");
        if (pfnSet != NULL && pfnSet(LOAD_LIBRARY_SEARCH_SYSTEM32))
            return DLL_SEARCH_SYSTEM32;
    }
    // Windows passes this setting on to the editors Zorvel starts: they too then find no DLL in
    // their current folder, which no program may rely on for a system DLL anyway.
    return SetDllDirectoryW(L"") ? DLL_SEARCH_NO_CURRENT : DLL_SEARCH_UNCHANGED;
}
