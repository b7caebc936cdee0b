// Path and program utilities: the parts of a file's path, and the search for a program.
#include "pathutil.h"
#include "utility.h"
#include <wchar.h>

const WCHAR* GetExtension(const WCHAR* filepath)
{
    if (!ZASSERT(filepath != 0))
        return L"";
    const WCHAR* pszDot = wcsrchr(filepath, L'.');
    const WCHAR* pszSlash = wcsrchr(filepath, L'\\');
    if (pszDot != NULL && (pszSlash == NULL || pszDot > pszSlash))
        return pszDot + 1;
    return filepath + wcslen(filepath);
}

const WCHAR* GetFileNamePart(const WCHAR* filepath)
{
    if (!ZASSERT(filepath != 0))
        return L"";
    const WCHAR* pszSlash = wcsrchr(filepath, L'\\');
    return (pszSlash != NULL) ? pszSlash + 1 : filepath;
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
