// Path and program utilities: the parts of a file's path, the search for a program, paths beside
// the executable, and a program's icon.
#include "pathutil.h"
#include "utility.h"
#include <shellapi.h>
#include <wchar.h>

const WCHAR* GetExtension(const WCHAR* pszPath)
{
    if (!ZASSERT_AS(pszPath != 0, "filepath != 0"))
        return L"";
    const WCHAR* pszDot = wcsrchr(pszPath, L'.');
    const WCHAR* pszSlash = wcsrchr(pszPath, L'\\');
    if (pszDot != NULL && (pszSlash == NULL || pszDot > pszSlash))
        return pszDot + 1;
    return pszPath + wcslen(pszPath);
}

const WCHAR* GetFileNamePart(const WCHAR* pszPath)
{
    if (!ZASSERT_AS(pszPath != 0, "filepath != 0"))
        return L"";
    const WCHAR* pszSlash = wcsrchr(pszPath, L'\\');
    return (pszSlash != NULL) ? pszSlash + 1 : pszPath;
}

int SearchProgram(const WCHAR* pszPath, WCHAR* pszFullPath)
{
    if (pszFullPath == NULL)
        return 0;
    pszFullPath[0] = 0;
    if (pszPath == NULL)
        return 0;
    WCHAR sExpanded[PATH_CCH];
    DWORD n = ExpandEnvironmentStringsW(pszPath, sExpanded, _countof(sExpanded));
    if (n == 0 || n > _countof(sExpanded))
        return 0;   // the expanded name would not fit: no program of that name can be given
    DWORD nFound = SearchPathW(NULL, sExpanded, NULL, PATH_CCH, pszFullPath, NULL);
    if (nFound == 0 || nFound >= PATH_CCH)
    {
        // Not found, or a full path longer than the buffer: no usable path either way.
        pszFullPath[0] = 0;
        return 0;
    }
    return (int)nFound;
}

// The executable's folder with its final backslash in pszFolder (cchFolder units): the long form,
// or the short one when "<folder><name>" would not fit in cchPath.
static bool ExeFolder(WCHAR* pszFolder, DWORD cchFolder, size_t cchName, size_t cchPath)
{
    DWORD n = GetModuleFileNameW(NULL, pszFolder, cchFolder);
    if (n == 0 || n >= cchFolder)
        return false;
    WCHAR* pszSlash = wcsrchr(pszFolder, L'\\');
    if (pszSlash != NULL)
        pszSlash[1] = 0;
    if (wcslen(pszFolder) + cchName < cchPath)
        return true;
    WCHAR* pszShort = AllocChars(cchFolder);
    if (pszShort == NULL)
        return true;   // the long form stands, and the caller finds it too long
    DWORD nShort = GetShortPathNameW(pszFolder, pszShort, cchFolder);
    if (nShort > 0 && nShort < cchFolder)
        SafeCopy(pszFolder, cchFolder, pszShort);
    FreeBlock(pszShort);
    return true;
}

bool MakeTempPathBeside(const WCHAR* pszPath, WCHAR* pszTemp, size_t cchTemp)
{
    static LONG s_nSerial = 0;
    LONG nSerial = InterlockedIncrement(&s_nSerial);
    if (wcslen(pszPath) + 23 >= cchTemp)
        return false;
    SafeFormat(pszTemp, cchTemp, L"%s.%lx-%lx.tmp", pszPath, (unsigned long)GetCurrentProcessId(), (unsigned long)nSerial);
    return true;
}

FileCalls g_fileCalls = {CreateFileW, WriteFile, FlushFileBuffers, SetFileTime, MoveFileExW};

PathCalls g_pathCalls = {GetFileAttributesW, GetLongPathNameW, GetShortPathNameW};

// A path in extended form: "\\?\" and eight units more than the longest path Zorvel takes.
#define EXTENDED_PATH_CCH (LONG_PATH_CCH + 8)

bool ExtendedPathForm(const WCHAR* pszPath, WCHAR* pszOut, size_t cchOut)
{
    if (!ZASSERT(pszPath != 0) || !ZASSERT(pszOut != 0 && cchOut > 0))
        return false;
    size_t nLen = wcslen(pszPath);
    bool bDrive = nLen >= 3 && pszPath[1] == L':' && pszPath[2] == L'\\';
    bool bNetwork = nLen >= 3 && pszPath[0] == L'\\' && pszPath[1] == L'\\' && pszPath[2] != L'?' && pszPath[2] != L'.';
    // Short paths, and any that is no full path (the prefix would not make it one), stand as given.
    const WCHAR* pszPrefix = L"";
    const WCHAR* pszRest = pszPath;
    if (nLen >= MAX_PATH && bDrive)
        pszPrefix = L"\\\\?\\";
    else if (nLen >= MAX_PATH && bNetwork)
    {
        pszPrefix = L"\\\\?\\UNC\\";
        pszRest = pszPath + 2;   // "\\server\share" is "\\?\UNC\server\share"
    }
    if (wcslen(pszPrefix) + wcslen(pszRest) >= cchOut)
    {
        pszOut[0] = 0;
        return false;
    }
    SafeFormat(pszOut, cchOut, L"%s%s", pszPrefix, pszRest);
    return true;
}

// The path without the extended prefix that the system gives back for an extended one.
static void StripExtendedPrefix(WCHAR* pszPath)
{
    if (wcsncmp(pszPath, L"\\\\?\\UNC\\", 8) == 0)
        memmove(pszPath + 2, pszPath + 8, (wcslen(pszPath + 8) + 1) * sizeof(WCHAR));   // "\\server\..."
    else if (wcsncmp(pszPath, L"\\\\?\\", 4) == 0)
        memmove(pszPath, pszPath + 4, (wcslen(pszPath + 4) + 1) * sizeof(WCHAR));
}

DWORD GetFileAttributesAnyLength(const WCHAR* pszPath)
{
    if (!ZASSERT(pszPath != 0))
        return INVALID_FILE_ATTRIBUTES;
    if (wcslen(pszPath) < MAX_PATH)
        return g_pathCalls.pfnGetFileAttributesW(pszPath);
    WCHAR sExtended[EXTENDED_PATH_CCH];
    if (!ExtendedPathForm(pszPath, sExtended, _countof(sExtended)))
    {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_FILE_ATTRIBUTES;
    }
    return g_pathCalls.pfnGetFileAttributesW(sExtended);
}

DWORD GetLongPathNameAnyLength(const WCHAR* pszPath, WCHAR* pszLong, DWORD cchLong)
{
    if (!ZASSERT(pszPath != 0) || !ZASSERT(pszLong != 0 && cchLong > 0))
        return 0;
    if (wcslen(pszPath) < MAX_PATH)
        return g_pathCalls.pfnGetLongPathNameW(pszPath, pszLong, cchLong);
    WCHAR sExtended[EXTENDED_PATH_CCH];
    WCHAR sResult[EXTENDED_PATH_CCH];
    if (!ExtendedPathForm(pszPath, sExtended, _countof(sExtended)))
    {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    DWORD n = g_pathCalls.pfnGetLongPathNameW(sExtended, sResult, _countof(sResult));
    if (n == 0)
        return 0;
    if (n >= _countof(sResult))
        return n;   // no room even here: the caller's buffer, smaller still, cannot hold it
    StripExtendedPrefix(sResult);
    DWORD nLen = (DWORD)wcslen(sResult);
    if (nLen >= cchLong)
        return nLen + 1;
    SafeCopy(pszLong, cchLong, sResult);
    return nLen;
}

bool ShellPathForm(const WCHAR* pszPath, WCHAR* pszOut, size_t cchOut)
{
    if (!ZASSERT(pszPath != 0) || !ZASSERT(pszOut != 0 && cchOut > 0))
        return false;
    pszOut[0] = 0;
    size_t nLen = wcslen(pszPath);
    if (nLen < MAX_PATH)
    {
        if (nLen >= cchOut)
            return false;
        SafeCopy(pszOut, cchOut, pszPath);
        return true;
    }
    WCHAR sExtended[EXTENDED_PATH_CCH];
    WCHAR sShort[EXTENDED_PATH_CCH];
    if (!ExtendedPathForm(pszPath, sExtended, _countof(sExtended)))
        return false;
    DWORD n = g_pathCalls.pfnGetShortPathNameW(sExtended, sShort, _countof(sShort));
    if (n == 0 || n >= _countof(sShort))
        return false;
    StripExtendedPrefix(sShort);
    // A volume without short names gives the long path back.
    size_t nShort = wcslen(sShort);
    if (nShort >= MAX_PATH || nShort >= cchOut)
        return false;
    SafeCopy(pszOut, cchOut, sShort);
    return true;
}

// Whether a call refused for nError since nStart is worth another try: a program that holds the
// file open (a scanner reads a file just written) lets go within moments. The tries follow each
// other closely: a reader that opens the file again and again leaves only short gaps.
static bool TryAgainSoon(DWORD nError, DWORD nStart, DWORD nRetryMs = FILE_SWAP_RETRY_MS)
{
    if (nError != ERROR_SHARING_VIOLATION && nError != ERROR_ACCESS_DENIED && nError != ERROR_LOCK_VIOLATION)
        return false;
    if (GetTickCount() - nStart >= nRetryMs)
        return false;
    Sleep(1);
    return true;
}

// A file system without access lists (FAT on a USB stick) has none to keep.
static bool KeepsNoSecurity(DWORD nError)
{
    return nError == ERROR_NOT_SUPPORTED || nError == ERROR_INVALID_FUNCTION;
}

// Gives pszTo the access list of pszFrom, as the file holds it (the entries it inherited marked
// so, and whether it inherits at all).
static bool CopyAccessList(const WCHAR* pszFrom, const WCHAR* pszTo)
{
    const SECURITY_INFORMATION nInfo = DACL_SECURITY_INFORMATION;
    DWORD cbNeeded = 0;
    if (GetFileSecurityW(pszFrom, nInfo, NULL, 0, &cbNeeded) || cbNeeded == 0)
    {
        DWORD nError = GetLastError();
        return KeepsNoSecurity(nError);
    }
    void* pSecurity = AllocBlock(cbNeeded);
    if (pSecurity == NULL)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    bool bOk = GetFileSecurityW(pszFrom, nInfo, (PSECURITY_DESCRIPTOR)pSecurity, cbNeeded, &cbNeeded) &&
               SetFileSecurityW(pszTo, nInfo, (PSECURITY_DESCRIPTOR)pSecurity);
    DWORD nError = GetLastError();
    FreeBlock(pSecurity);
    if (!bOk && KeepsNoSecurity(nError))
        return true;
    SetLastError(nError);
    return bOk;
}

bool PrepareTempForSwap(const WCHAR* pszTemp, const WCHAR* pszPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    bool bExists = GetFileAttributesExW(pszPath, GetFileExInfoStandard, &data) != 0;
    bool bOk = true;
    if (bExists)
    {
        // The file changed, so it is marked for the next backup, as a write in place marks it.
        const DWORD nKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        bOk = CopyAccessList(pszPath, pszTemp) &&
              SetFileAttributesW(pszTemp, (data.dwFileAttributes & nKept) | FILE_ATTRIBUTE_ARCHIVE);
    }
    if (!bOk)
        return false;
    HANDLE hFile = g_fileCalls.pfnCreateFileW(pszTemp, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    bOk = (!bExists || g_fileCalls.pfnSetFileTime(hFile, &data.ftCreationTime, NULL, NULL)) &&
          g_fileCalls.pfnFlushFileBuffers(hFile);
    DWORD nError = GetLastError();
    CloseHandle(hFile);
    SetLastError(nError);
    return bOk;
}

bool ReplaceWithTemp(const WCHAR* pszTemp, const WCHAR* pszPath, DWORD nRetryMs)
{
    // Windows refuses to replace a read-only file (access denied); not every platform that runs
    // the program does, so the mark is honoured here, the same everywhere.
    DWORD nAttr = GetFileAttributesW(pszPath);
    bool bReadOnly = nAttr != INVALID_FILE_ATTRIBUTES && (nAttr & FILE_ATTRIBUTE_READONLY) != 0;
    DWORD nError = ERROR_ACCESS_DENIED;
    DWORD nStart = GetTickCount();
    while (!bReadOnly)
    {
        if (g_fileCalls.pfnMoveFileExW(pszTemp, pszPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        nError = GetLastError();
        if (!TryAgainSoon(nError, nStart, nRetryMs))
            break;
    }
    DeleteFileW(pszTemp);
    SetLastError(nError);
    return false;
}

// Writes the bytes over the open file from its start and cuts it after them, flushed; false with
// the reason for GetLastError.
static bool WriteFromStart(HANDLE hFile, const BYTE* pData, DWORD cb)
{
    LARGE_INTEGER zero = {};
    DWORD nWritten = 0;
    if (!SetFilePointerEx(hFile, zero, NULL, FILE_BEGIN))
        return false;
    if (cb > 0 && !g_fileCalls.pfnWriteFile(hFile, pData, cb, &nWritten, NULL))
        return false;
    if (nWritten != cb)
    {
        SetLastError(ERROR_DISK_FULL);   // a write that took less than it was given
        return false;
    }
    return SetEndOfFile(hFile) && g_fileCalls.pfnFlushFileBuffers(hFile);
}

bool WriteFileInPlace(const WCHAR* pszPath, const BYTE* pData, DWORD cb)
{
    DWORD nAttr = GetFileAttributesW(pszPath);
    if (nAttr != INVALID_FILE_ATTRIBUTES && (nAttr & FILE_ATTRIBUTE_READONLY) != 0)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    DWORD nStart = GetTickCount();
    HANDLE hFile;
    while ((hFile = g_fileCalls.pfnCreateFileW(pszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, NULL)) == INVALID_HANDLE_VALUE)
    {
        if (!TryAgainSoon(GetLastError(), nStart))
            return false;
    }
    // The old bytes, to be put back when the new ones do not all reach the disk.
    LARGE_INTEGER size = {};
    DWORD cbOld = 0, nRead = 0;
    BYTE* pOld = NULL;
    bool bOk = GetFileSizeEx(hFile, &size) && size.QuadPart < 64 * 1024 * 1024;
    if (bOk && size.QuadPart > 0)
    {
        cbOld = (DWORD)size.QuadPart;
        pOld = (BYTE*)AllocBlock(cbOld);
        bOk = pOld != NULL && ReadFile(hFile, pOld, cbOld, &nRead, NULL) && nRead == cbOld;
    }
    DWORD nError = 0;
    if (!bOk)
        nError = pOld == NULL && cbOld > 0 ? ERROR_NOT_ENOUGH_MEMORY : ERROR_READ_FAULT;
    else if (!WriteFromStart(hFile, pData, cb))
    {
        nError = GetLastError();
        bOk = false;
        bool bRestored = WriteFromStart(hFile, pOld, cbOld);
        DebugLog(L"[%s] not written in place, error %u; the old content %s\n", pszPath, (unsigned)nError,
                 bRestored ? L"put back" : L"could not be put back");
    }
    FreeBlock(pOld);
    CloseHandle(hFile);
    SetLastError(nError);
    return bOk;
}

bool BuildExePath(const WCHAR* pszName, WCHAR* pszPath, size_t cchPath)
{
    if (!ZASSERT(pszName != 0) || !ZASSERT(pszPath != 0 && cchPath > 0))
        return false;
    pszPath[0] = 0;
    // A module name may be far longer than PATH_CCH (long-path folders).
    const DWORD cchModule = 32768;
    WCHAR* pszFolder = AllocChars(cchModule);
    if (pszFolder == NULL)
        return false;
    bool bDone = false;
    size_t cchName = wcslen(pszName);
    if (ExeFolder(pszFolder, cchModule, cchName, cchPath))
    {
        if (wcslen(pszFolder) + cchName < cchPath)
            bDone = SafeFormat(pszPath, cchPath, L"%s%s", pszFolder, pszName) > 0;
        else
            DebugLog(L"Path too long [%s%s]\n", pszFolder, pszName);
    }
    FreeBlock(pszFolder);
    return bDone;
}

int SysnativeForm(const WCHAR* pszPath, const WCHAR* pszWindowsDir, WCHAR* pszOut, size_t cchOut)
{
    if (!ZASSERT(pszPath != 0) || !ZASSERT(pszWindowsDir != 0) || !ZASSERT(pszOut != 0 && cchOut > 0))
        return SYSNATIVE_OUTSIDE;
    static const WCHAR s_szSystem[] = L"\\System32";
    static const WCHAR s_szNative[] = L"\\Sysnative";
    const int nSystem = (int)_countof(s_szSystem) - 1;
    size_t nWin = wcslen(pszWindowsDir);
    if (nWin > 0 && pszWindowsDir[nWin - 1] == L'\\')
        nWin--;   // a Windows folder at the root of its drive ("C:\")
    size_t nPath = wcslen(pszPath);
    if (nWin == 0 || nPath < nWin + nSystem)
        return SYSNATIVE_OUTSIDE;
    // Ordinal: file names compare by their upper-case letters, never by a locale's rules.
    if (CompareStringOrdinal(pszPath, (int)nWin, pszWindowsDir, (int)nWin, TRUE) != CSTR_EQUAL ||
        CompareStringOrdinal(pszPath + nWin, nSystem, s_szSystem, nSystem, TRUE) != CSTR_EQUAL)
        return SYSNATIVE_OUTSIDE;
    const WCHAR* pszRest = pszPath + nWin + nSystem;
    if (pszRest[0] != 0 && pszRest[0] != L'\\')
        return SYSNATIVE_OUTSIDE;   // "System32x" and the like
    if (nPath + 1 + 1 > cchOut)     // "Sysnative" is one letter longer than "System32"
    {
        pszOut[0] = 0;
        return SYSNATIVE_TOO_LONG;
    }
    SafeFormat(pszOut, cchOut, L"%.*s%s%s", (int)nWin, pszPath, s_szNative, pszRest);
    return SYSNATIVE_MAPPED;
}

int SysnativeFormHere(const WCHAR* pszPath, WCHAR* pszOut, size_t cchOut)
{
    // The system's own Windows folder, which "%windir%" names, even where a user has a private one.
    WCHAR sWindows[PATH_CCH];
    UINT n = GetSystemWindowsDirectoryW(sWindows, _countof(sWindows));
    if (n == 0 || n >= _countof(sWindows))
        return SYSNATIVE_OUTSIDE;
    return SysnativeForm(pszPath, sWindows, pszOut, cchOut);
}

bool Is32BitProgram(const WCHAR* pszExe)
{
    DWORD nType = 0;
    return GetBinaryTypeW(pszExe, &nType) && nType == SCS_32BIT_BINARY;
}

HICON ExtractSmallIcon(const WCHAR* pszFullPath)
{
    HICON hSmall = NULL;
    // The out handle is undefined when nothing was extracted: trust it only with a count.
    UINT nIcons = ExtractIconExW(pszFullPath, 0, NULL, &hSmall, 1);
    if (nIcons == (UINT)-1 || nIcons == 0)
        return NULL;
    return hSmall;
}
