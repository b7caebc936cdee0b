// Shared helpers: safe text buffers, assertions, the diagnostics log and message boxes.
// Extension lists are in extlist.cpp, path and program utilities in pathutil.cpp.
#include "utility.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

// Zero-filled until a test sets it: an initialised array of this size would take a block of the
// 32-bit file's data section.
WCHAR g_szLogPath[PATH_CCH];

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

// The log is UTF-8, with a byte-order mark at the file's start: every name survives, whatever
// the code page, and an editor shows the file as UTF-8.
static const char s_aLogBom[LOG_BOM_BYTES] = {'\xEF', '\xBB', '\xBF'};

// Every write goes to the file's end as it is at that moment, whoever else appended meanwhile.
// Others may read, write, rename and delete the file while it is open. A file that is empty when
// it is opened gets the byte-order mark first (reading its size needs FILE_READ_ATTRIBUTES).
static HANDLE CreateLogFile(const WCHAR* pszPath)
{
    HANDLE hLog = CreateFileW(pszPath, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    LARGE_INTEGER nSize;
    if (hLog != INVALID_HANDLE_VALUE && GetFileSizeEx(hLog, &nSize) && nSize.QuadPart == 0)
    {
        DWORD nWritten = 0;
        WriteFile(hLog, s_aLogBom, LOG_BOM_BYTES, &nWritten, NULL);
    }
    return hLog;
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
        return SafeCopy(pszPath, PATH_CCH, g_szLogPath[0] != 0 ? g_szLogPath : L"C:\\Zorvel.log") > 0;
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

// One code point as UTF-8; gives the bytes written (at most 4).
static size_t PutUtf8(unsigned c, char* p)
{
    if (c < 0x80)
    {
        p[0] = (char)c;
        return 1;
    }
    if (c < 0x800)
    {
        p[0] = (char)(0xC0 | (c >> 6));
        p[1] = (char)(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000)
    {
        p[0] = (char)(0xE0 | (c >> 12));
        p[1] = (char)(0x80 | ((c >> 6) & 0x3F));
        p[2] = (char)(0x80 | (c & 0x3F));
        return 3;
    }
    p[0] = (char)(0xF0 | (c >> 18));
    p[1] = (char)(0x80 | ((c >> 12) & 0x3F));
    p[2] = (char)(0x80 | ((c >> 6) & 0x3F));
    p[3] = (char)(0x80 | (c & 0x3F));
    return 4;
}

// nUnits UTF-16 units as UTF-8, each line feed as CR LF when bCrLf; a unit of a broken surrogate
// pair (a name may hold one, and the 4095-unit cut may split a pair) becomes U+FFFD. pOut holds
// 3 bytes per unit, the most any unit needs (a pair takes 4 for its 2).
static size_t Utf16ToUtf8(const WCHAR* p, size_t nUnits, bool bCrLf, char* pOut)
{
    size_t n = 0;
    for (size_t i = 0; i < nUnits; i++)
    {
        unsigned c = p[i];
        if (c == L'\n' && bCrLf)
            pOut[n++] = '\r';
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < nUnits && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            i++;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = 0xFFFD;
        }
        n += PutUtf8(c, pOut + n);
    }
    return n;
}

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF).
static bool IsUtf8(const unsigned char* p, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        unsigned c = p[i];
        size_t nTrail = 0;
        unsigned nMin = 0;
        if (c < 0x80)
        {
            i++;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF)
            nTrail = 1, nMin = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            nTrail = 2, nMin = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            nTrail = 3, nMin = 0x10000;
        else
            return false;
        if (i + nTrail >= n)
            return false;
        unsigned cp = c & (0x3F >> nTrail);
        for (size_t k = 1; k <= nTrail; k++)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < nMin || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += nTrail + 1;
    }
    return true;
}

// The log is cut back and made UTF-8 once per run, before the run's first text. Past
// LOG_LIMIT_BYTES only the newest LOG_KEEP_BYTES or so stay, from a line start, so that the cut
// happens only every few hundred runs; a line feed is never part of a longer UTF-8 sequence (nor
// a trail byte of a double-byte code page), so the cut never splits a character, and the
// byte-order mark stays in front. Cut in place rather than moved aside to "Zorvel.log.old": a
// rename needs the right to create files in the folder (the root of the system drive refuses it
// to standard users) and would leave a new file with the folder's default security instead of
// the rights the log has. The file is opened sharing reads only: a program that has it open for
// writing (another Zorvel appending) makes the open fail, and the log is then left as it is for
// this run.
static WCHAR s_aCappedLogPath[LOG_CANDIDATES][PATH_CCH];

// The part of the log past nFrom that is kept, copied forward to nTo in blocks (the part kept
// always lies behind the place it goes to); the file ends after it.
static void CutLogInPlace(HANDLE hFile, LONGLONG nFrom, LONGLONG nTo)
{
    char sBlock[16384];
    LARGE_INTEGER nRead, nWrite;
    nRead.QuadPart = nFrom;
    nWrite.QuadPart = nTo;
    bool bLineStart = false, bOk = true;
    DWORD n = 0;
    while (bOk && SetFilePointerEx(hFile, nRead, NULL, FILE_BEGIN) &&
           (bOk = ReadFile(hFile, sBlock, sizeof(sBlock), &n, NULL) != FALSE) && n > 0)
    {
        nRead.QuadPart += n;
        DWORD nStart = 0;
        if (!bLineStart)
        {
            // The kept part starts after the first line end in it.
            while (nStart < n && sBlock[nStart] != '\n')
                nStart++;
            if (nStart == n)
                continue;
            nStart++;
            bLineStart = true;
        }
        DWORD nWritten = 0;
        bOk = SetFilePointerEx(hFile, nWrite, NULL, FILE_BEGIN) &&
              WriteFile(hFile, sBlock + nStart, n - nStart, &nWritten, NULL) && nWritten == n - nStart;
        nWrite.QuadPart += nWritten;
    }
    // Whatever was copied is a whole tail of the log; after a failed copy the file ends there.
    if (SetFilePointerEx(hFile, nWrite, NULL, FILE_BEGIN))
        SetEndOfFile(hFile);
}

// A log without the byte-order mark was written by an earlier Zorvel in the ANSI code page (or
// holds lines of a Zorvel of this kind that appended while that one could not be converted yet):
// it is rewritten as UTF-8 with the mark, each line that is not UTF-8 already taken as ANSI, and
// cut as any other log. Left as it is when there is no memory for it (a few MiB at most).
static void ConvertAnsiLog(HANDLE hFile, LONGLONG nSize)
{
    LONGLONG nFrom = nSize > LOG_LIMIT_BYTES ? nSize - LOG_KEEP_BYTES : 0;
    DWORD cb = (DWORD)(nSize - nFrom);
    char* pIn = (char*)AllocBlock(cb);
    char* pOut = (char*)AllocBlock(LOG_BOM_BYTES + 3 * (size_t)cb);
    WCHAR* pWide = AllocChars(cb);
    LARGE_INTEGER nPos;
    nPos.QuadPart = nFrom;
    DWORD nRead = 0;
    if (pIn != NULL && pOut != NULL && pWide != NULL && SetFilePointerEx(hFile, nPos, NULL, FILE_BEGIN) &&
        ReadFile(hFile, pIn, cb, &nRead, NULL) && nRead == cb)
    {
        DWORD nStart = 0;
        if (nFrom > 0)
        {
            while (nStart < cb && pIn[nStart] != '\n')
                nStart++;
            nStart = nStart < cb ? nStart + 1 : cb;
        }
        memcpy(pOut, s_aLogBom, LOG_BOM_BYTES);
        size_t nOut = LOG_BOM_BYTES;
        while (nStart < cb)
        {
            DWORD nEnd = nStart;
            while (nEnd < cb && pIn[nEnd++] != '\n')
                ;
            DWORD nLine = nEnd - nStart;
            if (IsUtf8((const unsigned char*)pIn + nStart, nLine))
            {
                memcpy(pOut + nOut, pIn + nStart, nLine);
                nOut += nLine;
            }
            else
            {
                int nUnits = MultiByteToWideChar(CP_ACP, 0, pIn + nStart, (int)nLine, pWide, (int)cb);
                nOut += Utf16ToUtf8(pWide, nUnits > 0 ? (size_t)nUnits : 0, false, pOut + nOut);
            }
            nStart = nEnd;
        }
        DWORD nWritten = 0;
        nPos.QuadPart = 0;
        if (SetFilePointerEx(hFile, nPos, NULL, FILE_BEGIN) && WriteFile(hFile, pOut, (DWORD)nOut, &nWritten, NULL))
            SetEndOfFile(hFile);
    }
    FreeBlock(pWide);
    FreeBlock(pOut);
    FreeBlock(pIn);
}

// Whether the file begins with the byte-order mark; opened for reading alone, beside any writer.
static bool LogHasBom(const WCHAR* pszPath)
{
    HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return true;   // nothing to be done with it now
    char sStart[LOG_BOM_BYTES];
    DWORD n = 0;
    bool bBom = ReadFile(hFile, sStart, LOG_BOM_BYTES, &n, NULL) && n == LOG_BOM_BYTES &&
                memcmp(sStart, s_aLogBom, LOG_BOM_BYTES) == 0;
    CloseHandle(hFile);
    return bBom;
}

static void PrepareLogFile(int nCandidate, const WCHAR* pszPath)
{
    if (wcscmp(s_aCappedLogPath[nCandidate], pszPath) == 0)
        return;
    SafeCopy(s_aCappedLogPath[nCandidate], PATH_CCH, pszPath);
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(pszPath, GetFileExInfoStandard, &info))
        return;
    ULONGLONG nSize = (ULONGLONG)info.nFileSizeHigh << 32 | info.nFileSizeLow;
    // The usual case costs one read of three bytes.
    if (nSize == 0 || (nSize <= LOG_LIMIT_BYTES && LogHasBom(pszPath)))
        return;
    HANDLE hFile = CreateFileW(pszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER nNow;
    char sStart[LOG_BOM_BYTES];
    DWORD n = 0;
    if (GetFileSizeEx(hFile, &nNow) && nNow.QuadPart > 0 && ReadFile(hFile, sStart, LOG_BOM_BYTES, &n, NULL))
    {
        if (n == LOG_BOM_BYTES && memcmp(sStart, s_aLogBom, LOG_BOM_BYTES) == 0)
        {
            if (nNow.QuadPart > LOG_LIMIT_BYTES)
                CutLogInPlace(hFile, nNow.QuadPart - LOG_KEEP_BYTES, LOG_BOM_BYTES);
        }
        else
        {
            ConvertAnsiLog(hFile, nNow.QuadPart);
        }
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
            PrepareLogFile(i, sPath);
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

// Writes the text as UTF-8 (line feeds become CR LF) in one write, so that texts of several
// processes appending at once never mix.
static void WriteLogText(HANDLE hLog, const WCHAR* pszText)
{
    char sBytes[3 * LOG_CCH];
    size_t nBytes = Utf16ToUtf8(pszText, wcslen(pszText), true, sBytes);
    DWORD nWritten = 0;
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
