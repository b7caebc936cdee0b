// Extension lists: "txt,log," with the wildcards '*' and '?', matched against an extension, and
// edited in place.
#pragma once
#include <windows.h>

// Match flags of MatchExtList.
#define MATCH_EXACT 1
#define MATCH_QMARK 2
#define MATCH_STAR  4

int MatchExtList(const WCHAR* pszList, const WCHAR* pszExt);
// Both edit a list buffer of EXTS_CCH units (utility.h) in place and give it.
WCHAR* AddToExtList(WCHAR* pszList, const WCHAR* pszExt);
WCHAR* RemoveFromExtList(WCHAR* pszList, const WCHAR* pszExt);
