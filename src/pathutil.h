// Path and program utilities.
#pragma once
#include <windows.h>

// Paths. Both give a pointer into the given text.
const WCHAR* GetExtension(const WCHAR* pszPath);
const WCHAR* GetFileNamePart(const WCHAR* pszPath);
// Expands environment variables and searches the path; the length found, 0 when not found.
// pszFullPath holds PATH_CCH units (utility.h).
int SearchProgram(const WCHAR* pszPath, WCHAR* pszFullPath);
