// The utility module's first half: safe text buffers, assertions, the diagnostics log and
// message boxes. Extension lists and path utilities are in utilityext.cpp.
#include "utility.h"
#include <stdio.h>
#include <stdlib.h>
#include <share.h>
#include <string.h>
#include <wchar.h>

WCHAR g_szLogPath[PATH_CCH] = L"C:\\Zorvel.log";

// ---- Allocation ----

void* (*g_pfnAllocBlock)(size_t cb) = NULL;
void (*g_pfnFreeBlock)(void* p) = NULL;

static void* AllocBlock(size_t cb)
{
    if (cb == 0)
        cb = 1;
    return g_pfnAllocBlock != NULL ? g_pfnAllocBlock(cb) : malloc(cb);
}

static void FreeBlock(void* p)
{
    if (g_pfnFreeBlock != NULL)
        g_pfnFreeBlock(p);
    else
        free(p);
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

void AssertFailed(const char* pszExpr, const char* pszFile, int nLine)
{
    DebugLog(L"ASSERT [%S] failed at %S:%d\n", pszExpr, pszFile, nLine);
}

// Writes the text in the code page of the runtime's current locale, as a text stream does
// (line feeds become CR LF); at the first character that the code page cannot hold, the rest
// of the text is dropped.
static void WriteLogText(FILE* pFile, const WCHAR* pszText)
{
    char sBytes[LOG_CCH];
    size_t nBytes = 0;
    for (const WCHAR* p = pszText; *p != 0; p++)
    {
        char sChar[MB_LEN_MAX];
        int n = wctomb(sChar, *p);
        if (n <= 0)
            break;
        if (nBytes + (size_t)n > sizeof(sBytes))
        {
            fwrite(sBytes, 1, nBytes, pFile);
            nBytes = 0;
        }
        memcpy(sBytes + nBytes, sChar, (size_t)n);
        nBytes += (size_t)n;
    }
    fwrite(sBytes, 1, nBytes, pFile);
}

#ifdef ZORVEL_PROFILE
LONGLONG g_aProfileSum[PROFILE_SUMS];

void ProfileLogSums(const WCHAR* pszWhere)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    const WCHAR* aNames[PROFILE_SUMS] = {L"ini", L"search", L"icon", L"log"};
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

    FILE* pFile = _wfsopen(g_szLogPath, L"a+", _SH_DENYNO);
    if (pFile == NULL)
    {
        if (!s_bLogErrorShown)
        {
            s_bLogErrorShown = true;
            MsgBox(NULL, MB_OK, L"ERROR Cannot open log file\n");
        }
        return;
    }
    WriteLogText(pFile, sText);
    fclose(pFile);
}

int MsgBox(HWND hOwner, UINT uType, const WCHAR* pszFormat, ...)
{
    WCHAR sText[LOG_CCH];
    va_list args;
    va_start(args, pszFormat);
    SafeFormatV(sText, _countof(sText), pszFormat, args);
    va_end(args);
    return MessageBoxW(hOwner, sText, L"Zorvel", uType);
}
