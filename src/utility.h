// Shared helpers: safe text buffers, assertions, diagnostics log and message boxes, and the
// allocation rule. Extension lists are in extlist.h, path and program utilities in pathutil.h.
#pragma once
#include <windows.h>
#include <stdarg.h>
#include <stddef.h>

// Capacities of the fixed text buffers, terminator included.
#define PATH_CCH   260
#define NAME_CCH   128
#define EXTS_CCH   512
#define LOG_CCH    4096

// Allocation: operator new gives null when memory runs out (no exceptions), and every caller
// tests for it. Test programs may replace the source of blocks, to count them or to fail one;
// null (as in Zorvel.exe) means malloc and free. Sizes of 0 are asked as 1.
extern void* (*g_pfnAllocBlock)(size_t cb);
extern void (*g_pfnFreeBlock)(void* p);
// Raw blocks (file contents, scratch buffers) come from the same source as new: null when memory
// runs out. FreeBlock takes null.
void* AllocBlock(size_t cb);
void FreeBlock(void* p);
// A block of nCount WCHARs; null also when the size would overflow.
WCHAR* AllocChars(size_t nCount);

// Always-terminated copy and format: the result is cut to the buffer, never overflows.
// Both give the number of characters written (without the terminator).
int SafeCopy(WCHAR* pszDest, size_t cchDest, const WCHAR* pszSrc);
int SafeFormat(WCHAR* pszDest, size_t cchDest, const WCHAR* pszFormat, ...);
int SafeFormatV(WCHAR* pszDest, size_t cchDest, const WCHAR* pszFormat, va_list args);

// Compares texts without case as the file system does: each UTF-16 unit upper-cased on its own,
// the same on every locale (a Turkish or any other user locale changes nothing), with no
// character ignored or combined. Lengths of -1 mean "up to the terminator". Gives less than,
// equal to or greater than 0, as wcscmp does.
int CompareNoCase(const WCHAR* pszA, int nA, const WCHAR* pszB, int nB);
inline int CompareNoCase(const WCHAR* pszA, const WCHAR* pszB) { return CompareNoCase(pszA, -1, pszB, -1); }

// Preconditions name the failed expression in the log. Release builds keep evaluating the
// condition and report it, so callers can bail out instead of dereferencing null.
void AssertFailed(const char* pszExpr, const char* pszFile, int nLine);
#define ZASSERT(expr) ((expr) ? true : (AssertFailed(#expr, __FILE__, __LINE__), false))
// The same, naming the condition with the text the log has always given for it, where the code
// now spells the expression otherwise.
#define ZASSERT_AS(expr, text) ((expr) ? true : (AssertFailed(text, __FILE__, __LINE__), false))

// Diagnostics log "C:\Zorvel.log" and message boxes titled "Zorvel". Formats have Microsoft
// semantics ("%s" takes a wide string); the formatted text is cut at 4095 characters.
void DebugLog(const WCHAR* pszFormat, ...);
int MsgBox(HWND hOwner, UINT uType, const WCHAR* pszFormat, ...);
// Where the log goes when that file can be created (empty: "C:\Zorvel.log"); else "Zorvel.log"
// goes next to the executable, else into %TEMP%. Tests point it elsewhere.
extern WCHAR g_szLogPath[PATH_CCH];
// The log is UTF-8 and begins with the byte-order mark (EF BB BF), also after a cut; a log of an
// earlier Zorvel, in the ANSI code page, is made so at a run's first text.
#define LOG_BOM_BYTES 3
// A log longer than this at a run's first text is cut back to about its newest LOG_KEEP_BYTES.
#define LOG_LIMIT_BYTES (1024 * 1024)
#define LOG_KEEP_BYTES  (512 * 1024)
// The program keeps the log file open between texts while it works, instead of opening and
// closing it for every text; it closes it (CloseDebugLog) whenever it waits for the user or for
// an editor, and message boxes close it themselves, so that the file is never held open while
// Zorvel is idle. Every text is written to the file before DebugLog returns, either way.
void KeepDebugLogOpen(bool bKeep);
void CloseDebugLog();

// Phase marks of profiling builds (ZORVEL_PROFILE): a mark logs its text; a span adds the time of
// its scope to one of the sums that ZPROFILE_SUMS logs (once per run, at its first call). Nothing
// at all in ordinary builds.
#ifdef ZORVEL_PROFILE
enum { PROFILE_INI, PROFILE_SEARCH, PROFILE_ICON, PROFILE_LOG, PROFILE_DRAW, PROFILE_SUMS };
extern LONGLONG g_aProfileSum[PROFILE_SUMS];
struct CProfileSpan
{
    LONGLONG* m_pSum;
    LARGE_INTEGER m_tStart;
    explicit CProfileSpan(int nSum) : m_pSum(&g_aProfileSum[nSum]) { QueryPerformanceCounter(&m_tStart); }
    ~CProfileSpan()
    {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        *m_pSum += t.QuadPart - m_tStart.QuadPart;
    }
};
void ProfileLogSums(const WCHAR* pszWhere);
#define ZPROFILE(text) DebugLog(L"%s\n", text)
#define ZPROFILE_SPAN(n) CProfileSpan zprofileSpan_(n)
#define ZPROFILE_SUMS(where) ProfileLogSums(where)
#else
#define ZPROFILE(text) ((void)0)
#define ZPROFILE_SPAN(n) ((void)0)
#define ZPROFILE_SUMS(where) ((void)0)
#endif
