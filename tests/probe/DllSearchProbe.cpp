// Loads DLLs by their bare names before and after Zorvel's DLL search restriction, in a process
// of its own (the restriction holds for the whole process).
//   DllSearchProbe [fallback] NAME...   each NAME is loaded by bare name; the restriction comes at
//                                       the first "|" among the names
// Exit code: bit i set when the i-th name loaded; bits 16 and up the restriction's result.
#include "dllsearch.h"
#include <wchar.h>

int wmain(int argc, WCHAR** argv)
{
    int nArg = 1;
    bool bDefault = true;
    if (nArg < argc && wcscmp(argv[nArg], L"fallback") == 0)
    {
        bDefault = false;
        nArg++;
    }
    DWORD nResult = 0;
    int nName = 0;
    for (; nArg < argc; nArg++)
    {
        if (wcscmp(argv[nArg], L"|") == 0)
        {
            nResult |= (DWORD)RestrictDllSearch(bDefault) << 16;
            continue;
        }
        HMODULE hDll = LoadLibraryW(argv[nArg]);
        if (hDll != NULL)
        {
            nResult |= 1u << nName;
            FreeLibrary(hDll);
        }
        nName++;
    }
    return (int)nResult;
}
