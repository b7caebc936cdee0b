// The menu's window-free work done on a second thread (see prefetch.h). The thread logs nothing, so
// the log reads as without it, and it touches only what the first thread leaves alone until
// FinishMenuPrefetch: its own results and the icon cache, which the menu opens only after.
#include "prefetch.h"
#include "iconcache.h"
#include "utility.h"
#include <shellapi.h>
#include <wchar.h>

namespace {

struct Prefetch
{
    HANDLE hThread;
    WCHAR sFile[PATH_CCH];
    WCHAR sDir[PATH_CCH];
    WCHAR sExe[MAX_PATH];
    INT_PTR nResult;
    bool bDone;   // the lookup ran and its result was not taken yet
};

Prefetch s_prefetch;

DWORD WINAPI PrefetchThread(LPVOID)
{
    s_prefetch.sExe[0] = 0;
    s_prefetch.nResult = (INT_PTR)FindExecutableW(s_prefetch.sFile, s_prefetch.sDir, s_prefetch.sExe);
    s_prefetch.bDone = true;
    PrefetchIconCache();
    return 0;
}

} // namespace

void StartMenuPrefetch(const WCHAR* pszFile, const WCHAR* pszDir)
{
    FinishMenuPrefetch();
    s_prefetch.bDone = false;
    // A name or folder that does not fit is looked up by the menu itself, whole.
    if (pszFile == NULL || pszDir == NULL || wcslen(pszFile) >= PATH_CCH || wcslen(pszDir) >= PATH_CCH)
        return;
    SafeCopy(s_prefetch.sFile, PATH_CCH, pszFile);
    SafeCopy(s_prefetch.sDir, PATH_CCH, pszDir);
    s_prefetch.hThread = CreateThread(NULL, 0, PrefetchThread, NULL, 0, NULL);
}

void FinishMenuPrefetch()
{
    if (s_prefetch.hThread == NULL)
        return;
    WaitForSingleObject(s_prefetch.hThread, INFINITE);
    CloseHandle(s_prefetch.hThread);
    s_prefetch.hThread = NULL;
}

bool TakePrefetchedExecutable(const WCHAR* pszFile, const WCHAR* pszDir, WCHAR* pszExe, size_t cchExe,
                              INT_PTR* pnResult)
{
    FinishMenuPrefetch();
    if (!s_prefetch.bDone || pszFile == NULL || pszDir == NULL || cchExe < MAX_PATH ||
        wcscmp(pszFile, s_prefetch.sFile) != 0 || wcscmp(pszDir, s_prefetch.sDir) != 0)
        return false;
    s_prefetch.bDone = false;   // taken once: a later menu looks up anew
    SafeCopy(pszExe, cchExe, s_prefetch.sExe);
    *pnResult = s_prefetch.nResult;
    return true;
}
