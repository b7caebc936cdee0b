// Shared helpers: safe text buffers, assertions, the diagnostics log and message boxes.
// Extension lists are in extlist.cpp, path and program utilities in pathutil.cpp.
#include "utility.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

WCHAR g_szLogPath[PATH_CCH] = L"C:\\Zorvel.log";

// ---- Allocation ----

void* (*g_pfnAllocBlock)(size_t cb) = NULL;
void (*g_pfnFreeBlock)(void* p) = NULL;

void* AllocBlock(size_t cb)
{
    if (cb == 0)
        cb = 1;
    return g_pfnAllocBlock != NULL ? g_pfnAllocBlock(cb) : malloc(cb);
}

void FreeBlock(void* p)
{
    if (p == NULL)
        return;
    if (g_pfnFreeBlock != NULL)
        g_pfnFreeBlock(p);
    else
        free(p);
}

WCHAR* AllocChars(size_t nCount)
{
    if (nCount > (size_t)-1 / sizeof(WCHAR))
        return NULL;
    return (WCHAR*)AllocBlock(nCount * sizeof(WCHAR));
}

// Zorvel uses no exceptions: allocation gives null on failure, as its callers test. Without
// these the static C++ runtime drags its whole exception machinery into the program (~150 KB).
// They live here, not with the entry point, so that the test programs run under the same rule.
void* operator new(size_t cb) { return AllocBlock(cb); }
void* operator new[](size_t cb) { return AllocBlock(cb); }
void operator delete(void* p) noexcept { FreeBlock(p); }
void operator delete[](void* p) noexcept { FreeBlock(p); }
void operator delete(void* p, size_t) noexcept { FreeBlock(p); }
void operator delete[](void* p, size_t) noexcept { FreeBlock(p); }

// ---- Text buffers, assertions, log and message boxes ----

// The log's error box is shown once per process: where the log cannot be written (a user may not
// create files in C:\ on current Windows), one box per log text would make Zorvel unusable.
static bool s_bLogErrorShown = false;
enum { LOG_CANDIDATES = 3 };

int SafeCopy(WCHAR* pszDest, size_t cchDest, const WCHAR* pszSrc)
{
    if (pszDest == NULL || cchDest == 0)
        return 0;
    size_t n = 0;
    if (pszSrc != NULL)
    {
        while (n + 1 < cchDest && pszSrc[n] != 0)
        {
            pszDest[n] = pszSrc[n];
            n++;
        }
    }
    pszDest[n] = 0;
    return (int)n;
}

int SafeFormatV(WCHAR* pszDest, size_t cchDest, const WCHAR* pszFormat, va_list args)
{
    if (pszDest == NULL || cchDest == 0)
        return 0;
    pszDest[0] = 0;
    if (pszFormat == NULL)
        return 0;
    // msvcrt's _vsnwprintf does not terminate a cut text: reserve the last unit ourselves.
    _vsnwprintf(pszDest, cchDest - 1, pszFormat, args);
    pszDest[cchDest - 1] = 0;
    return (int)wcslen(pszDest);
}

int SafeFormat(WCHAR* pszDest, size_t cchDest, const WCHAR* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int n = SafeFormatV(pszDest, cchDest, pszFormat, args);
    va_end(args);
    return n;
}

int CompareNoCase(const WCHAR* pszA, int nA, const WCHAR* pszB, int nB)
{
    return CompareStringOrdinal(pszA != NULL ? pszA : L"", nA, pszB != NULL ? pszB : L"", nB, TRUE) - CSTR_EQUAL;
}

void AssertFailed(const char* pszExpr, const char* pszFile, int nLine)
{
    DebugLog(L"ASSERT [%S] failed at %S:%d\n", pszExpr, pszFile, nLine);
}

// The open log file: kept between texts while the program is busy (KeepDebugLogOpen), for the
// path it was opened with. Opening and closing the file for every text cost more than anything
// else Zorvel does on its own in background mode.
static HANDLE s_hLog = INVALID_HANDLE_VALUE;
static WCHAR s_sOpenLogPath[PATH_CCH];
static bool s_bKeepLogOpen = false;

void KeepDebugLogOpen(bool bKeep)
{
    s_bKeepLogOpen = bKeep;
    if (!bKeep)
        CloseDebugLog();
}

void CloseDebugLog()
{
    if (s_hLog != INVALID_HANDLE_VALUE)
    {
        CloseHandle(s_hLog);
        s_hLog = INVALID_HANDLE_VALUE;
    }
}

// Every write goes to the file's end as it is at that moment, whoever else appended meanwhile.
// Others may read, write, rename and delete the file while it is open.
static HANDLE CreateLogFile(const WCHAR* pszPath)
{
    return CreateFileW(pszPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
}

// "Zorvel.log" in a folder given with or without its closing backslash; false when it does not fit.
static bool LogFileIn(WCHAR* pszPath, size_t nDirLen)
{
    if (nDirLen > 0 && pszPath[nDirLen - 1] != L'\\')
        pszPath[nDirLen++] = L'\\';
    if (nDirLen + wcslen(L"Zorvel.log") + 1 > PATH_CCH)
        return false;
    SafeCopy(pszPath + nDirLen, PATH_CCH - nDirLen, L"Zorvel.log");
    return true;
}

// The places the log may go, in order: g_szLogPath, "Zorvel.log" in the executable's folder (where
// Zorvel.ini must be writable anyway), "Zorvel.log" in %TEMP%. A standard user, or an administrator
// without elevation, may not create files in the root of the system drive.
static bool GetLogCandidate(int nCandidate, WCHAR* pszPath)
{
    if (nCandidate == 0)
        return SafeCopy(pszPath, PATH_CCH, g_szLogPath) > 0;
    if (nCandidate == 1)
    {
        DWORD n = GetModuleFileNameW(NULL, pszPath, PATH_CCH);
        WCHAR* pSlash = (n > 0 && n < PATH_CCH) ? wcsrchr(pszPath, L'\\') : NULL;
        return pSlash != NULL && LogFileIn(pszPath, (size_t)(pSlash - pszPath + 1));
    }
    DWORD n = ExpandEnvironmentStringsW(L"%TEMP%", pszPath, PATH_CCH);
    if (n <= 1 || n > PATH_CCH || wcschr(pszPath, L'%') != NULL)
        return false;   // no TEMP, or too long
    return LogFileIn(pszPath, n - 1);
}

// The log is cut back once per run, before the run's first text: past LOG_LIMIT_BYTES only the
// newest LOG_KEEP_BYTES or so stay, from a line start, so that the cut happens only every few
// hundred runs. Cut in place rather than moved aside to "Zorvel.log.old": a rename needs the right
// to create files in the folder (the root of the system drive refuses it to standard users) and
// would leave a new file with the folder's default security instead of the rights the log has.
// The file is opened sharing reads only: a program that has it open for writing (another Zorvel
// appending) makes the open fail, and the log is then left as it is for this run.
static WCHAR s_aCappedLogPath[LOG_CANDIDATES][PATH_CCH];

static void CapLogFile(int nCandidate, const WCHAR* pszPath)
{
    if (wcscmp(s_aCappedLogPath[nCandidate], pszPath) == 0)
        return;
    SafeCopy(s_aCappedLogPath[nCandidate], PATH_CCH, pszPath);
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(pszPath, GetFileExInfoStandard, &info) ||
        ((ULONGLONG)info.nFileSizeHigh << 32 | info.nFileSizeLow) <= LOG_LIMIT_BYTES)
        return;
    HANDLE hFile = CreateFileW(pszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER nSize;
    if (GetFileSizeEx(hFile, &nSize) && nSize.QuadPart > LOG_LIMIT_BYTES)
    {
        // Copied forward in blocks: the part kept always lies behind the place it goes to.
        char sBlock[16384];
        LARGE_INTEGER nRead, nWrite = {};
        nRead.QuadPart = nSize.QuadPart - LOG_KEEP_BYTES;
        bool bLineStart = false, bOk = true;
        DWORD n = 0;
        while (bOk && SetFilePointerEx(hFile, nRead, NULL, FILE_BEGIN) &&
               (bOk = ReadFile(hFile, sBlock, sizeof(sBlock), &n, NULL) != FALSE) && n > 0)
        {
            nRead.QuadPart += n;
            DWORD nFrom = 0;
            if (!bLineStart)
            {
                // The kept part starts after the first line end in it (a line feed is never a
                // trail byte of a double-byte character).
                while (nFrom < n && sBlock[nFrom] != '\n')
                    nFrom++;
                if (nFrom == n)
                    continue;
                nFrom++;
                bLineStart = true;
            }
            DWORD nWritten = 0;
            bOk = SetFilePointerEx(hFile, nWrite, NULL, FILE_BEGIN) &&
                  WriteFile(hFile, sBlock + nFrom, n - nFrom, &nWritten, NULL) && nWritten == n - nFrom;
            nWrite.QuadPart += nWritten;
        }
        // Whatever was copied is a whole tail of the log; after a failed copy the file ends there.
        if (SetFilePointerEx(hFile, nWrite, NULL, FILE_BEGIN))
            SetEndOfFile(hFile);
    }
    CloseHandle(hFile);
}

static HANDLE OpenLogFile()
{
    if (s_hLog != INVALID_HANDLE_VALUE && wcscmp(s_sOpenLogPath, g_szLogPath) == 0)
        return s_hLog;
    CloseDebugLog();
    HANDLE hLog = INVALID_HANDLE_VALUE;
    WCHAR sPath[PATH_CCH];
    for (int i = 0; i < LOG_CANDIDATES && hLog == INVALID_HANDLE_VALUE; i++)
    {
        if (GetLogCandidate(i, sPath))
        {
            CapLogFile(i, sPath);
            hLog = CreateLogFile(sPath);
        }
    }
    if (hLog != INVALID_HANDLE_VALUE && s_bKeepLogOpen)
    {
        s_hLog = hLog;
        SafeCopy(s_sOpenLogPath, PATH_CCH, g_szLogPath);
    }
    return hLog;
}

// Writes the text in the code page of the runtime's current locale, as a text stream does
// (line feeds become CR LF); at the first character that the code page cannot hold, the rest
// of the text is dropped. One write for the whole text (up to two bytes per character and CR LF
// line ends fit), so that texts of several processes appending at once never mix.
static void WriteLogText(HANDLE hLog, const WCHAR* pszText)
{
    char sBytes[2 * LOG_CCH];
    size_t nBytes = 0;
    DWORD nWritten = 0;
    for (const WCHAR* p = pszText; *p != 0; p++)
    {
        char sChar[MB_LEN_MAX];
        int n = wctomb(sChar, *p);
        if (n <= 0)
            break;
        if (nBytes + 2 * (size_t)n > sizeof(sBytes))
        {
            WriteFile(hLog, sBytes, (DWORD)nBytes, &nWritten, NULL);
            nBytes = 0;
        }
        for (int i = 0; i < n; i++)
        {
            if (sChar[i] == '\n')
                sBytes[nBytes++] = '\r';
            sBytes[nBytes++] = sChar[i];
        }
    }
    if (nBytes > 0)
        WriteFile(hLog, sBytes, (DWORD)nBytes, &nWritten, NULL);
}

#ifdef ZORVEL_PROFILE
LONGLONG g_aProfileSum[PROFILE_SUMS];

void ProfileLogSums(const WCHAR* pszWhere)
{
    // Once per run: the first of the places that call this is the run's end as measured.
    static bool s_bLogged = false;
    if (s_bLogged)
        return;
    s_bLogged = true;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    const WCHAR* aNames[PROFILE_SUMS] = {L"ini", L"search", L"icon", L"log", L"draw"};
    for (int i = 0; i < PROFILE_SUMS; i++)
        DebugLog(L"%s sum %s %lld us\n", pszWhere, aNames[i], g_aProfileSum[i] * 1000000 / f.QuadPart);
}
#endif

void DebugLog(const WCHAR* pszFormat, ...)
{
    WCHAR sText[LOG_CCH];
    va_list args;
    va_start(args, pszFormat);
#ifdef ZORVEL_PROFILE
    LARGE_INTEGER tNow;
    QueryPerformanceCounter(&tNow);
    int nStamp = SafeFormat(sText, _countof(sText), L"@%lld ", tNow.QuadPart);
    SafeFormatV(sText + nStamp, _countof(sText) - nStamp, pszFormat, args);
    ZPROFILE_SPAN(PROFILE_LOG);
#else
    SafeFormatV(sText, _countof(sText), pszFormat, args);
#endif
    va_end(args);

    HANDLE hLog = OpenLogFile();
    if (hLog == INVALID_HANDLE_VALUE)
    {
        if (!s_bLogErrorShown)
        {
            s_bLogErrorShown = true;
            MsgBox(NULL, MB_OK, L"ERROR Cannot open log file\n");
        }
        return;
    }
    WriteLogText(hLog, sText);
    if (hLog != s_hLog)
        CloseHandle(hLog);
}

int MsgBox(HWND hOwner, UINT uType, const WCHAR* pszFormat, ...)
{
    CloseDebugLog();   // the box waits for the user: nothing stays open meanwhile
    WCHAR sText[LOG_CCH];
    va_list args;
    va_start(args, pszFormat);
    SafeFormatV(sText, _countof(sText), pszFormat, args);
    va_end(args);
    return MessageBoxW(hOwner, sText, L"Zorvel", uType);
}
