// Placeholders of an editor's command-line template and start folder.
#include "paramtemplate.h"
#include "pathutil.h"
#include <wchar.h>
#include <wctype.h>

// The placeholder letter at psz (which points at a '%'), upper-cased, or 0 when there is none.
static WCHAR PlaceholderAt(const WCHAR* psz)
{
    WCHAR c = (WCHAR)towupper(psz[1]);
    if (c != L'F' && c != L'P' && c != L'N' && c != L'O' && c != L'E')
        return 0;
    WCHAR cNext = psz[2];
    if (cNext == L'_' || iswalnum(cNext))
        return 0;
    return c;
}

bool HasFilePlaceholder(const WCHAR* pszText)
{
    if (pszText == NULL)
        return false;
    for (const WCHAR* p = pszText; *p != 0; p++)
    {
        if (*p != L'%')
            continue;
        if (p[1] == L'%')
            p++;   // an escaped percent sign: the character after it starts no placeholder
        else if (PlaceholderAt(p) != 0)
            return true;
    }
    return false;
}

namespace {

// Appends to a fixed buffer and remembers when something did not fit.
struct COut
{
    WCHAR* psz;
    size_t cch;
    size_t nLen;
    bool bFull;

    void Add(const WCHAR* p, size_t n)
    {
        if (bFull || nLen + n >= cch)
        {
            bFull = true;
            return;
        }
        wmemcpy(psz + nLen, p, n);
        nLen += n;
    }
};

}  // namespace

int ExpandPlaceholders(const WCHAR* pszText, const WCHAR* pszFiles, const WCHAR* pszFirst, WCHAR* pszOut,
                       size_t cchOut)
{
    if (pszOut == NULL || cchOut == 0)
        return -1;
    pszOut[0] = 0;
    if (pszText == NULL)
        return 0;
    if (pszFiles == NULL)
        pszFiles = L"";
    if (pszFirst == NULL)
        pszFirst = L"";
    // The parts of the first file, as the groups see its name and extension.
    const WCHAR* pszName = GetFileNamePart(pszFirst);
    const WCHAR* pszExt = GetExtension(pszName);
    size_t nStem = (pszExt > pszName && pszExt[-1] == L'.') ? (size_t)(pszExt - 1 - pszName) : wcslen(pszName);

    COut out = {pszOut, cchOut, 0, false};
    for (const WCHAR* p = pszText; *p != 0; p++)
    {
        if (*p != L'%')
        {
            out.Add(p, 1);
            continue;
        }
        if (p[1] == L'%')
        {
            out.Add(p, 1);
            p++;
            continue;
        }
        switch (PlaceholderAt(p))
        {
        case L'F': out.Add(pszFiles, wcslen(pszFiles)); break;
        case L'P': out.Add(pszFirst, (size_t)(pszName - pszFirst)); break;
        case L'N': out.Add(pszName, wcslen(pszName)); break;
        case L'O': out.Add(pszName, nStem); break;
        case L'E': out.Add(pszExt, wcslen(pszExt)); break;
        default: out.Add(p, 1); continue;
        }
        p++;   // the letter
    }
    if (out.bFull)
    {
        pszOut[0] = 0;
        return -1;
    }
    pszOut[out.nLen] = 0;
    return (int)out.nLen;
}
