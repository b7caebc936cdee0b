// The DLL search of the process, restricted at start before any delay-loaded DLL is loaded
// (implemented in dllsearch.cpp).
#pragma once
#include <windows.h>

enum
{
    DLL_SEARCH_UNCHANGED = 0,    // neither call was possible or both failed
    DLL_SEARCH_SYSTEM32 = 1,     // only System32 (SetDefaultDllDirectories)
    DLL_SEARCH_NO_CURRENT = 2,   // the current folder left out (SetDllDirectoryW(L""))
};

// Zorvel's folder is writable (Zorvel.ini lives there), and a DLL loaded by bare name (version.dll
// is no known DLL) is looked for there first: a planted copy would run in Zorvel, also in one
// started by an elevated file manager. Limits the search to System32 where the system has the
// call (Windows 8, Windows 7 with its update), else at least leaves the current folder out.
// bDefaultDirectories false skips the first call, as on a system without it (a test seam).
// Gives DLL_SEARCH_*.
int RestrictDllSearch(bool bDefaultDirectories = true);
