// The table of user-visible texts (string ids 0 to 97) and the language files that replace them.
#include "language.h"
#include "config.h"
#include "options.h"
#include "pathutil.h"
#include "utility.h"
#include <locale.h>
#include <share.h>
#include <stdio.h>
#include <stdlib.h>
#include <wctype.h>

// Built-in English texts. Empty ids are reserved; texts no dialog shows stay so that language
// files keep their numbering.
static const WCHAR* const s_aBuiltIn[LANG_STRING_COUNT] = {
    L"Yes",   // 0
    L"No",
    L"&OK",
    L"&Cancel",
    L"&Apply",
    L"Close",
    L"Name",
    L"Path",
    L"Parameters",
    L"Mode",
    L"Extensions",   // 10
    L"Icon",
    L"",
    L"Execute files",
    L"All files",
    L"Other Program...",
    L"Settings...",
    L"About Zorvel for TC...",
    L"",
    L"",
    L"&Associate and Open",   // 20
    L"&Only Open",
    L"&Set as Default Editor",
    L"&Dissociate",
    L"&Remove",
    L"&Modify...",
    L"Sort by &Name",
    L"",
    L"",
    L"",
    L"Zorvel Editor Modify",   // 30
    L"&Name",
    L"&Path",
    L"Para&meters",
    L"Open Mo&de",
    L"&Extensions",
    L"&Icon",
    L"0 - Open each file separately",
    L"1 - Open all file as a list",
    L"",
    L"Zorvel Settings",   // 40
    L"O&ptions",
    L"&Add",
    L"&Modify",
    L"&Remove",
    L"File",
    L"List",
    L"About Zorvel",
    L"",
    L"",
    L"Zorvel Options",   // 50
    L"&About",
    L"&Language",
    L"&Maximum number of processing files (0-999)",
    L"&Selection menu appears at the position of",
    L"Current file",
    L"Mouse cursor",
    L"Show &tooltips on selection menu",
    L"Run mode <-> Launch key",
    L"&Foreground mode, always show selection menu",
    L"&Background mode, only show if necessary",   // 60
    L"Action for cancelling selection menu",
    L"Break and open the &processed files",
    L"Break &and cancel all selections",
    L"S&kip current file and continue to next",
    L"",
    L"",
    L"",
    L"",
    L"",
    L"Opened by system associated application",   // 70
    L"Default Editor",
    L"Ctrl + Enter/Click to associate and open\nEnter/Click to only open",
    L"Space to be opened by the first matching editor",
    L"Drag and drop to move item",
    L"Right mouse click to show the context menu",
    L"Choose a new program for this extension",
    L"",
    L"",
    L"",
    L"Please use Total Commander shortcut key F4 to launch Zorvel.\n\nYou can set it by Configuration -> Options -> Edit/View -> Editor for F4.",   // 80
    L"Please select an item.",
    L"Do you really want to delete this item?",
    L"Do you really want to delete all these %d items?",
    L"Please Check the editor name.",
    L"Cannot find the editor specified, please check the path.",
    L"Too many files selected, only open the first %d files.",
    L"Cannot find the editor %d \"%s\", \n\nplease rechoose a new editor for \"*.%s\" files.",
    L"The editor \"%s\" is already exist.\nDo you want to update its existing configuration?\n\nYes to reuse and update the existing item.\nNo to create a new item with identical path.",
    L"Free software: use it, share it, mend it.",
    L"Zorvel: waiting for the editor",   // 90
    L"\"%s\" may still be open in an editor.\n\nWhen you have saved it and closed it there, press Done: the file manager then takes the file back.",
    L"&Done",
    L"Cannot start the editor \"%s\".\n\n%s",
    L"",
    L"",
    L"",
    L"",
};

// Starts as the built-in table; language files replace entries.
const WCHAR* g_pszLangText[LANG_STRING_COUNT];

static struct CBuiltInTable
{
    CBuiltInTable()
    {
        for (int i = 0; i < LANG_STRING_COUNT; i++)
            g_pszLangText[i] = s_aBuiltIn[i];
    }
} s_builtInTable;

bool g_bLangLoaded = false;

// Text of the most recently loaded file. Buffers of earlier files are never freed: texts taken
// from the table before a later load must stay readable for the rest of the process.
WCHAR* g_pLangBuffer = NULL;

// The first lookup of the process loads the configured language, once.
static bool s_bFirstLookupDone = false;

// Language files larger than this are not read (a real one holds a few kilobytes).
#define LANG_FILE_MAX (4 * 1024 * 1024)

const WCHAR* GetLangString(int nId)
{
    if (!s_bFirstLookupDone)
    {
        s_bFirstLookupDone = true;
        if (!g_bLangLoaded)
        {
            CIniConfig ini;
            LoadLanguage(GetOptionLanguage(&ini));
        }
    }
    if (nId < 0 || nId >= LANG_STRING_COUNT)
        return L"";
    return g_pszLangText[nId];
}

void ResetLanguageTable()
{
    for (int i = 0; i < LANG_STRING_COUNT; i++)
        g_pszLangText[i] = s_aBuiltIn[i];
    g_bLangLoaded = false;
    s_bFirstLookupDone = false;
}

const WCHAR* GetBuiltInLangString(int nId)
{
    if (nId < 0 || nId >= LANG_STRING_COUNT)
        return L"";
    return s_aBuiltIn[nId];
}

WCHAR DecodeEscape(WCHAR c)
{
    switch (c)
    {
    case L'0': return 0;
    case L'a': return 7;
    case L'b': return 8;
    case L'f': return 12;
    case L'n': return 10;
    case L'r': return 13;
    case L't': return 9;
    case L'v': return 11;
    default: return c;
    }
}

WCHAR* UnescapeText(WCHAR* pszText)
{
    if (pszText == NULL)
        return NULL;
    WCHAR* pszSrc = wcschr(pszText, L'\\');
    if (pszSrc == NULL)
        return pszText;
    WCHAR* pszDest = pszSrc;
    for (;;)
    {
        WCHAR c = *pszSrc++;
        if (c == L'\\')
        {
            // A backslash at the very end decodes the terminator itself.
            c = DecodeEscape(*pszSrc);
            if (*pszSrc != 0)
                pszSrc++;
        }
        *pszDest++ = c;
        if (c == 0)
            break;
    }
    return pszText;
}

// One printf conversion specifier, reduced to what decides which argument it takes: the number
// of '*' (each takes an int), the size prefix and the conversion letter (0 when the text ends
// before one). Flags, widths and precisions take no argument and are left out, but a width or
// precision past the buffer that texts are formatted into is noted: it cannot be shown, and a
// formatter may fail on it (Wine's ended the program on "%888888888d"). So is a number's
// precision past the ten digits an int can have: it only adds leading zeros, and Wine's formatter
// puts a long run of them in a heap block of half their size in bytes ("%.200d" broke its heap,
// and the process failed long after the text that did it).
struct FormatSpec
{
    int nStars;
    WCHAR sSize[4];
    WCHAR cConv;
    bool bTooWide;
};

// The most digits a precision may ask of a number: those of the widest int.
#define NUMBER_PRECISION_MAX 10

// Steps over a width or precision: digits, or a '*' that takes an int argument. *pnValue: the
// digits' value, saturated just past LOG_CCH.
static const WCHAR* SkipFieldWidth(const WCHAR* p, FormatSpec* pSpec, long* pnValue)
{
    if (*p == L'*')
    {
        pSpec->nStars++;
        p++;
    }
    long nValue = 0;
    while (*p >= L'0' && *p <= L'9')
    {
        if (nValue <= LOG_CCH)
            nValue = nValue * 10 + (*p - L'0');
        p++;
    }
    if (nValue > LOG_CCH)
        pSpec->bTooWide = true;
    *pnValue = nValue;
    return p;
}

// Finds the next specifier at or after p ("%%" is none); gives the position behind it, or NULL.
static const WCHAR* NextFormatSpec(const WCHAR* p, FormatSpec* pSpec)
{
    for (;;)
    {
        while (*p != 0 && *p != L'%')
            p++;
        if (*p == 0)
            return NULL;
        p++;
        if (*p != L'%')
            break;
        p++;
    }
    pSpec->nStars = 0;
    pSpec->sSize[0] = 0;
    pSpec->cConv = 0;
    pSpec->bTooWide = false;
    while (*p != 0 && wcschr(L"-+ #0", *p) != NULL)
        p++;
    long nWidth = 0, nPrecision = 0;
    p = SkipFieldWidth(p, pSpec, &nWidth);
    if (*p == L'.')
        p = SkipFieldWidth(p + 1, pSpec, &nPrecision);
    int nSize = 0;
    while (*p != 0 && wcschr(L"hlLIwzjtq", *p) != NULL)
    {
        if (nSize >= 3)
            return p + wcslen(p);   // no argument type to compare: cConv stays 0
        pSpec->sSize[nSize++] = *p;
        if (*p == L'I' && ((p[1] == L'3' && p[2] == L'2') || (p[1] == L'6' && p[2] == L'4')))
            p += 2;   // I32 and I64 count as one prefix
        p++;
    }
    pSpec->sSize[nSize] = 0;
    if (*p == 0)
        return p;
    pSpec->cConv = *p;
    if (nPrecision > NUMBER_PRECISION_MAX && wcschr(L"diouxX", *p) != NULL)
        pSpec->bTooWide = true;
    return p + 1;
}

// True when the text asks printf for the same arguments, in the same order, as the built-in
// text. A translated "%s" where a number is passed, or a stray "%n", would crash the formatter.
static bool SameFormatSpecs(const WCHAR* pszText, const WCHAR* pszBuiltIn)
{
    const WCHAR* p = pszText;
    const WCHAR* q = pszBuiltIn;
    for (;;)
    {
        FormatSpec a, b;
        p = NextFormatSpec(p, &a);
        q = NextFormatSpec(q, &b);
        if (p == NULL || q == NULL)
            return p == NULL && q == NULL;
        if (a.cConv == 0 || a.cConv != b.cConv || a.nStars != b.nStars || wcscmp(a.sSize, b.sSize) != 0 ||
            a.bTooWide)
            return false;
    }
}

// True when the built-in text asks printf for an argument (string ids 83, 86, 87, 88).
static bool TakesArguments(const WCHAR* pszBuiltIn)
{
    FormatSpec spec;
    return NextFormatSpec(pszBuiltIn, &spec) != NULL;
}

// Reads the number at the start of a line as a decimal conversion does: leading white space and
// a sign allowed, stopping at the first character that is not a digit, 0 without digits. Values
// too large for the table saturate instead of wrapping into it.
static long ReadLineNumber(const WCHAR* p)
{
    while (*p != 0 && iswspace(*p))
        p++;
    bool bNegative = false;
    if (*p == L'-' || *p == L'+')
    {
        bNegative = (*p == L'-');
        p++;
    }
    long nValue = 0;
    while (*p >= L'0' && *p <= L'9')
    {
        if (nValue < 1000000)
            nValue = nValue * 10 + (*p - L'0');
        p++;
    }
    return bNegative ? -nValue : nValue;
}

// "<folder of the executable>\language\<name>.lng"; false when that path does not fit in the
// buffer (a cut path would name another file).
static bool BuildLanguagePath(const WCHAR* pszName, WCHAR* pszPath)
{
    WCHAR sName[PATH_CCH];
    if (SafeFormat(sName, _countof(sName), L"language\\%s.lng", pszName) + 1 >= (int)_countof(sName))
        return false;
    return BuildExePath(sName, pszPath, PATH_CCH);
}

// One line of a language file, [pszLine, pszLineEnd) without its line feed: "<id>=<text>".
static void TakeLine(WCHAR* pszLine, WCHAR* pszLineEnd)
{
    WCHAR* pszEq = pszLine;
    while (pszEq < pszLineEnd && *pszEq != L'=')
        pszEq++;
    if (pszEq == pszLineEnd)
        return;
    long nId = ReadLineNumber(pszLine);
    if (nId < 0 || nId >= LANG_STRING_COUNT)
        return;
    if (nId == 0 && pszLine[0] != L'0')
        return;   // no number at the start of the line
    WCHAR* pszText = pszEq + 1;
    WCHAR* pszTextEnd = pszText;
    while (pszTextEnd < pszLineEnd && *pszTextEnd != L'\r')
        pszTextEnd++;
    *pszTextEnd = 0;
    UnescapeText(pszText);
    // Only a text that takes arguments is ever used as a format; any other is shown as it
    // stands (message boxes pass it through "%s"), so "100% sicher" is a text like any other.
    if (TakesArguments(s_aBuiltIn[nId]) && !SameFormatSpecs(pszText, s_aBuiltIn[nId]))
    {
        DebugLog(L"Language text %d rejected: its format differs from [%s]\n", (int)nId, s_aBuiltIn[nId]);
        return;
    }
    g_pszLangText[nId] = pszText;
}

// The whole file in a heap buffer (one spare byte); null when it cannot be read or is too large.
static char* ReadLanguageFile(const WCHAR* pszPath, size_t* pnBytes)
{
    FILE* pFile = _wfsopen(pszPath, L"rb", _SH_DENYNO);
    if (pFile == NULL)
        return NULL;
    long nSize = -1;
    if (fseek(pFile, 0, SEEK_END) == 0)
        nSize = ftell(pFile);
    char* pBytes = NULL;
    if (nSize >= 0 && nSize <= LANG_FILE_MAX && fseek(pFile, 0, SEEK_SET) == 0)
        pBytes = (char*)AllocBlock((size_t)nSize + 1);
    if (pBytes != NULL)
        *pnBytes = fread(pBytes, 1, (size_t)nSize, pFile);
    fclose(pFile);
    return pBytes;
}

// The file is text in the code page of the locale named like the language: each byte, or lead
// and trail byte, becomes one UTF-16 unit. A terminated heap buffer of *pnUnits units, or null.
static WCHAR* DecodeLanguageText(const char* pBytes, size_t nBytes, const WCHAR* pszLanguage, size_t* pnUnits)
{
    WCHAR* pszText = AllocChars(nBytes + 1);
    if (pszText == NULL)
        return NULL;
    if (_wsetlocale(LC_ALL, pszLanguage) == NULL)
        _wsetlocale(LC_ALL, L"");

    size_t nUnits = 0;
    mbtowc(NULL, NULL, 0);
    for (size_t i = 0; i < nBytes;)
    {
        wchar_t wc = 0;
        int n = mbtowc(&wc, pBytes + i, nBytes - i);
        if (n > 0)
        {
            pszText[nUnits++] = wc;
            i += (size_t)n;
        }
        else
        {
            // A zero byte stays a terminator; a byte the code page cannot convert shows as '?'.
            pszText[nUnits++] = (n == 0) ? 0 : L'?';
            i++;
        }
    }
    pszText[nUnits] = 0;
    *pnUnits = nUnits;
    return pszText;
}

// Takes every "<id>=<text>" line of the decoded text into the table; the texts stay in place.
static void TakeLines(WCHAR* pszText, size_t nUnits)
{
    WCHAR* pszEnd = pszText + nUnits;
    for (WCHAR* pszLine = pszText; pszLine < pszEnd;)
    {
        WCHAR* pszLineEnd = pszLine;
        while (pszLineEnd < pszEnd && *pszLineEnd != L'\n')
            pszLineEnd++;
        WCHAR* pszNext = (pszLineEnd < pszEnd) ? pszLineEnd + 1 : pszEnd;
        TakeLine(pszLine, pszLineEnd);
        pszLine = pszNext;
    }
}

int LoadLanguage(const WCHAR* language)
{
    if (!ZASSERT(language != 0))
        return 0;
    g_bLangLoaded = true;

    WCHAR sPath[PATH_CCH];
    if (!BuildLanguagePath(language, sPath))
        return 0;
    size_t nBytes = 0;
    char* pBytes = ReadLanguageFile(sPath, &nBytes);
    if (pBytes == NULL)
        return 0;
    size_t nUnits = 0;
    WCHAR* pszText = DecodeLanguageText(pBytes, nBytes, language, &nUnits);
    FreeBlock(pBytes);
    if (pszText == NULL)
        return 0;
    TakeLines(pszText, nUnits);
    g_pLangBuffer = pszText;
    return 1;
}
