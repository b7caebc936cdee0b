// The extension matcher's walk exactly as it is defined (see refmatch.h).
#include "refmatch.h"
#include <wctype.h>

namespace zt {

namespace {

bool RefEnd(wchar_t c)
{
    return c == 0 || c == L',' || iswspace(c);
}

// Folds only A-Z, so letters outside ASCII must match exactly: 'É' and 'é' differ here.
bool RefEqual(wchar_t a, wchar_t b)
{
    auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? (wchar_t)(c - L'A' + L'a') : c; };
    return fold(a) == fold(b);
}

int RefAfterStar(const wchar_t*& p, const wchar_t* e);

// Returns 1 for a plain match, 2 once a '?' was used, 4 if a '*' decided it, 0 for none. The
// caller's p moves along with the walk, even on failure.
int RefPattern(const wchar_t*& p, const wchar_t* e)
{
    int r = 1;
    while (!RefEnd(*p) && !RefEnd(*e))
    {
        if (RefEqual(*p, *e))
        {
            p++;
            e++;
        }
        else if (*p == L'*')
        {
            p++;
            return RefAfterStar(p, e);
        }
        else if (*p == L'?')
        {
            r = 2;
            p++;
            e++;
        }
        else
            return 0;
    }
    if (RefEnd(*p))
        return RefEnd(*e) ? r : 0;
    if (*p == L'*')
    {
        p++;
        return RefAfterStar(p, e);
    }
    return 0;
}

int RefAfterStar(const wchar_t*& p, const wchar_t* e)
{
    while (!RefEnd(*p) && !RefEnd(*e))
    {
        if (RefEqual(*p, *e))
        {
            // RefPattern moves p by reference, so a failed try must put it back, while e stays one
            // further on. With "*ab" against "aab" the first 'a' fails on 'b', and the second try
            // from 'a' succeeds.
            const wchar_t* pSaved = p;
            p++;
            e++;
            if (RefPattern(p, e) != 0)
                return 4;
            p = pSaved;
        }
        else if (*p == L'*')
            p++;
        else if (*p == L'?')
        {
            p++;
            e++;
        }
        else
            e++;
    }
    // A pattern used up after the star matches whatever is left of the extension.
    if (RefEnd(*p))
        return 4;
    if (*p == L'*')
    {
        p++;
        return RefAfterStar(p, e);
    }
    return 0;
}

} // namespace

int RefMatchExtList(const wchar_t* pszList, const wchar_t* pszExt)
{
    if (pszList == nullptr || pszList[0] == 0 || pszExt == nullptr)
        return 0;
    int nFlags = 0;
    const wchar_t* s = pszList;
    for (;;)
    {
        if (!iswspace(*s))
        {
            const wchar_t* p = s;
            int r = RefPattern(p, pszExt);
            nFlags |= r;
            // A plain match ends the search, while 2 and 4 go on collecting: "t?t,txt" against
            // "txt" gives 2 | 1 = 3.
            if (r == 1)
                return nFlags;
            while (*s != 0 && *s != L',')
                s++;
            if (*s == 0)
                return nFlags;
        }
        s++;
        if (*s == 0)
            return nFlags;
    }
}

} // namespace zt
