// Paths past MAX_PATH for the tests (see longpath.h).
#include "longpath.h"
#include "pathutil.h"
#include <wchar.h>
#include <vector>

namespace zt {

std::wstring MakeDeepFolder(const std::wstring& sBase, size_t nLen)
{
    std::wstring sDir = sBase;
    if (sDir.empty() || sDir.back() != L'\\')
        sDir += L'\\';
    if (sDir.size() >= nLen)
        return L"";
    int nLevel = 0;
    while (sDir.size() < nLen)
    {
        // Each folder takes its name and a backslash; a last piece of one character cannot be
        // made (a name needs one), so the one before leaves room for two.
        size_t nLeft = nLen - sDir.size();
        size_t nPart = nLeft > 101 ? (nLeft - 101 >= 2 ? 101 : 99) : nLeft;
        std::wstring sName(nPart - 1, (WCHAR)(L'a' + nLevel % 26));
        sName[0] = (WCHAR)(L'0' + nLevel % 10);
        sDir += sName;
        if (!CreateDirectoryW(sDir.c_str(), NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
            return L"";
        sDir += L'\\';
        nLevel++;
    }
    return sDir;
}

namespace {

PathCalls s_real;
bool s_bShortNames = true;
LONG s_nRefused = 0;
LONG s_nExtended = 0;

// True (and the error set) for what Windows refuses: a plain path of MAX_PATH or more.
bool Refuses(LPCWSTR pszPath)
{
    if (pszPath == NULL)
        return false;
    if (wcsncmp(pszPath, L"\\\\?\\", 4) == 0)
    {
        InterlockedIncrement(&s_nExtended);
        return false;
    }
    if (wcslen(pszPath) < MAX_PATH)
        return false;
    InterlockedIncrement(&s_nRefused);
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return true;
}

DWORD WINAPI LimitedAttributes(LPCWSTR pszPath)
{
    return Refuses(pszPath) ? INVALID_FILE_ATTRIBUTES : s_real.pfnGetFileAttributesW(pszPath);
}

DWORD WINAPI LimitedLongPath(LPCWSTR pszPath, LPWSTR pszOut, DWORD cch)
{
    if (Refuses(pszPath))
        return 0;
    if (wcsncmp(pszPath, L"\\\\?\\", 4) != 0)
        return s_real.pfnGetLongPathNameW(pszPath, pszOut, cch);
    // This platform gives an extended path back unconverted, as it does any path that starts
    // with two backslashes; Windows converts it. Its plain call takes the long path and does.
    std::vector<WCHAR> sLong(32768);
    DWORD n = s_real.pfnGetLongPathNameW(pszPath + 4, sLong.data(), (DWORD)sLong.size());
    if (n == 0 || n >= sLong.size())
        return 0;
    if (n + 4 >= cch)
        return n + 4 + 1;
    wcscpy(pszOut, L"\\\\?\\");
    wcscat(pszOut, sLong.data());
    return n + 4;
}

DWORD WINAPI LimitedShortPath(LPCWSTR pszPath, LPWSTR pszOut, DWORD cch)
{
    if (Refuses(pszPath))
        return 0;
    if (s_bShortNames)
        return s_real.pfnGetShortPathNameW(pszPath, pszOut, cch);
    // Without short names the system gives the path back as asked, once it found it.
    if (s_real.pfnGetFileAttributesW(pszPath) == INVALID_FILE_ATTRIBUTES)
        return 0;
    size_t n = wcslen(pszPath);
    if (n >= cch)
        return (DWORD)(n + 1);
    wcscpy(pszOut, pszPath);
    return (DWORD)n;
}

} // namespace

WindowsPathLimit::WindowsPathLimit(bool bShortNames)
{
    s_real = g_pathCalls;
    s_bShortNames = bShortNames;
    s_nRefused = 0;
    s_nExtended = 0;
    g_pathCalls.pfnGetFileAttributesW = LimitedAttributes;
    g_pathCalls.pfnGetLongPathNameW = LimitedLongPath;
    g_pathCalls.pfnGetShortPathNameW = LimitedShortPath;
}

WindowsPathLimit::~WindowsPathLimit()
{
    g_pathCalls = s_real;
}

int WindowsPathLimit::Refused() const
{
    return (int)s_nRefused;
}

int WindowsPathLimit::Extended() const
{
    return (int)s_nExtended;
}

} // namespace zt
