// Path and program utilities.
#pragma once
#include <windows.h>

// Paths. Both give a pointer into the given text.
const WCHAR* GetExtension(const WCHAR* pszPath);
const WCHAR* GetFileNamePart(const WCHAR* pszPath);
// Expands environment variables and searches the path; the length found, 0 when not found.
// pszFullPath holds PATH_CCH units (utility.h).
int SearchProgram(const WCHAR* pszPath, WCHAR* pszFullPath);

// "<folder of the running executable>\<pszName>" in pszPath (cchPath units). A folder so deep
// that the result does not fit falls back to its short (8.3) form; when even that does not fit,
// false with pszPath empty (a cut path would name another file), and the log says so.
bool BuildExePath(const WCHAR* pszName, WCHAR* pszPath, size_t cchPath);

// The program's first small icon, for the caller to destroy; null when it has none.
HICON ExtractSmallIcon(const WCHAR* pszFullPath);
