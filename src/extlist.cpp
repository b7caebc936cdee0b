// Extension lists: matching an extension against a list with wildcards, adding and removing one.
#include "extlist.h"
#include "utility.h"
#include <string.h>
#include <wchar.h>
#include <wctype.h>

// An element of a list, and the extension matched against it, end at ',', at white space or at
// the end of the text.
static bool IsEndChar(WCHAR c)
{
    return c == 0 || c == L',' || iswspace(c);
}

// Case folding shared by the matcher and RemoveFromExtList, so that both agree: A-Z always fold
// to a-z; other characters fold as the system lowers UTF-16. (Lowering UTF-16 units with the
// runtime's byte-wise tables would fold them as if they were bytes of the locale's code page.)
static WCHAR FoldChar(WCHAR c)
{
    if (c < 0x80)
        return (c >= L'A' && c <= L'Z') ? (WCHAR)(c - L'A' + L'a') : c;
    return (WCHAR)(UINT_PTR)CharLowerW((LPWSTR)(UINT_PTR)c);
}

// The extension being matched: folded, its length up to its end character, and scratch rows for
// MatchAfterStar (four rows of nLen + 1 entries).
struct MatchExt
{
    const WCHAR* pszFolded;
    int nLen;
    BYTE* pRows;
};

// The rest of an element after a '*', from pattern position nPat and extension position nExt:
// MATCH_STAR or 0. The walk that defines the result steps over equal characters and, when the
// rest of the element fails, retries it one extension character further; done naively that
// revisits the same states again and again and grows exponentially with the number of '*'
// (*a*a*a*a*a*a*a*a*a*b against a few dozen a's). Here each state (pattern position, extension
// position) is decided once, from the element's end backwards, two rows at a time:
//   after[p][e]: the star walk from (p, e) succeeds;
//   plain[p][e]: the plain element walk from (p, e) succeeds.
// Each entry follows one step of the walk, so the results are those of the walk itself.
static int MatchAfterStar(const MatchExt& ext, const WCHAR* pszPat, int nPatLen, int nPat, int nExt)
{
    const int nE = ext.nLen;
    BYTE* pAfterNext = ext.pRows;               // row p + 1
    BYTE* pPlainNext = pAfterNext + nE + 1;
    BYTE* pAfter = pPlainNext + nE + 1;         // row p
    BYTE* pPlain = pAfter + nE + 1;

    // At the element's end the star walk has succeeded; the plain walk needs the extension's end.
    for (int e = nExt; e <= nE; e++)
    {
        pAfterNext[e] = 1;
        pPlainNext[e] = (e == nE) ? 1 : 0;
    }
    for (int p = nPatLen - 1; p >= nPat; p--)
    {
        const WCHAR c = pszPat[p];
        const WCHAR cFolded = FoldChar(c);
        // The extension has ended: only a '*' can still be stepped over.
        pAfter[nE] = pPlain[nE] = (c == L'*') ? pAfterNext[nE] : 0;
        for (int e = nE - 1; e >= nExt; e--)
        {
            if (cFolded == ext.pszFolded[e])
            {
                pPlain[e] = pPlainNext[e + 1];
                pAfter[e] = pPlainNext[e + 1] ? 1 : pAfter[e + 1];
            }
            else if (c == L'*')
            {
                pPlain[e] = pAfterNext[e];
                pAfter[e] = pAfterNext[e];
            }
            else if (c == L'?')
            {
                pPlain[e] = pPlainNext[e + 1];
                pAfter[e] = pAfterNext[e + 1];
            }
            else
            {
                pPlain[e] = 0;
                pAfter[e] = pAfter[e + 1];
            }
        }
        BYTE* pSwap = pAfter;
        pAfter = pAfterNext;
        pAfterNext = pSwap;
        pSwap = pPlain;
        pPlain = pPlainNext;
        pPlainNext = pSwap;
    }
    return pAfterNext[nExt] ? MATCH_STAR : 0;
}

// One element, from its start, against the whole extension: MATCH_EXACT, MATCH_QMARK,
// MATCH_STAR or 0.
static int MatchPattern(const WCHAR* pszPat, const MatchExt& ext)
{
    int nPatLen = 0;
    while (!IsEndChar(pszPat[nPatLen]))
        nPatLen++;
    int nResult = MATCH_EXACT;
    int i = 0;
    while (i < nPatLen && i < ext.nLen)
    {
        WCHAR c = pszPat[i];
        if (FoldChar(c) == ext.pszFolded[i])
            i++;
        else if (c == L'*')
            return MatchAfterStar(ext, pszPat, nPatLen, i + 1, i);
        else if (c == L'?')
        {
            nResult = MATCH_QMARK;
            i++;
        }
        else
            return 0;
    }
    if (i == nPatLen)
        return (i == ext.nLen) ? nResult : 0;
    if (pszPat[i] == L'*')
        return MatchAfterStar(ext, pszPat, nPatLen, i + 1, i);
    return 0;
}

int MatchExtList(const WCHAR* pszList, const WCHAR* pszExt)
{
    if (pszList == NULL || pszList[0] == 0 || pszExt == NULL)
        return 0;

    int nExtLen = 0;
    while (!IsEndChar(pszExt[nExtLen]))
        nExtLen++;

    // Extensions of ordinary length use the stack; a longer one gets its scratch from the heap.
    const int STACK_EXT = 520;
    WCHAR sFolded[STACK_EXT];
    BYTE aRows[4 * (STACK_EXT + 1)];
    WCHAR* pszFolded = sFolded;
    BYTE* pRows = aRows;
    void* pHeap = NULL;
    if (nExtLen >= STACK_EXT)
    {
        size_t cb = (size_t)nExtLen * sizeof(WCHAR) + 4 * ((size_t)nExtLen + 1);
        pHeap = AllocBlock(cb);
        if (pHeap == NULL)
            return 0;
        pszFolded = (WCHAR*)pHeap;
        pRows = (BYTE*)(pszFolded + nExtLen);
    }
    for (int i = 0; i < nExtLen; i++)
        pszFolded[i] = FoldChar(pszExt[i]);
    MatchExt ext = { pszFolded, nExtLen, pRows };

    int nFlags = 0;
    const WCHAR* p = pszList;
    for (;;)
    {
        if (!iswspace(*p))
        {
            int nResult = MatchPattern(p, ext);
            nFlags |= nResult;
            if (nResult == MATCH_EXACT)
                break;   // the first exact element ends the scan
            while (*p != 0 && *p != L',')
                p++;
            if (*p == 0)
                break;
        }
        p++;
        if (*p == 0)
            break;
    }
    FreeBlock(pHeap);
    return nFlags;
}

WCHAR* AddToExtList(WCHAR* pszList, const WCHAR* pszExt)
{
    if (pszList == NULL || pszExt == NULL)
        return pszList;
    if (MatchExtList(pszList, pszExt) & MATCH_EXACT)
        return pszList;

    size_t nPos = 0;
    bool bComma = false;
    size_t nLen = wcslen(pszList);
    if (nLen > 0)
    {
        size_t i = nLen - 1;
        while (i > 0 && iswspace(pszList[i]))
            i--;
        bComma = (pszList[i] != L',');
        nPos = i + 1;
    }
    // The whole extension, however long: a cut one would never match and be added again each
    // time. The list never grows past its field: an extension that does not fit is not added.
    size_t nAdd = wcslen(pszExt);
    if (nPos + (bComma ? 1 : 0) + nAdd + 1 > EXTS_CCH - 1)
        return pszList;
    if (bComma)
        pszList[nPos++] = L',';
    for (size_t k = 0; k < nAdd; k++)
        pszList[nPos++] = pszExt[k];
    pszList[nPos++] = L',';
    pszList[nPos] = 0;
    return pszList;
}

static bool EqualFolded(const WCHAR* pszA, const WCHAR* pszB, size_t n)
{
    for (size_t i = 0; i < n; i++)
    {
        if (FoldChar(pszA[i]) != FoldChar(pszB[i]))
            return false;
    }
    return true;
}

WCHAR* RemoveFromExtList(WCHAR* pszList, const WCHAR* pszExt)
{
    if (pszList == NULL || pszExt == NULL)
        return pszList;
    if (!(MatchExtList(pszList, pszExt) & MATCH_EXACT))
        return pszList;

    size_t nExt = wcslen(pszExt);
    size_t nLen = wcslen(pszList);
    for (size_t nPos = 0; nPos + nExt <= nLen; nPos++)
    {
        if (!EqualFolded(pszList + nPos, pszExt, nExt))
            continue;
        // A whole element only: not the "htm" inside "html".
        if (nPos > 0 && pszList[nPos - 1] != L',' && !iswspace(pszList[nPos - 1]))
            continue;
        if (!IsEndChar(pszList[nPos + nExt]))
            continue;
        WCHAR* pszComma = wcschr(pszList + nPos, L',');
        if (pszComma == NULL)
            pszList[nPos] = 0;
        else
            memmove(pszList + nPos, pszComma + 1, (wcslen(pszComma + 1) + 1) * sizeof(WCHAR));
        break;
    }
    return pszList;
}
