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

// Files written whole: the new content goes to a temporary file beside the target, which then
// takes the target's place in one step, so that a reader, a second writer or a power cut sees
// the old file or the new one, never a part. MakeTempPathBeside names the temporary file
// ("<path>.<process>-<serial>.tmp", its own for every call in every process); false when the
// name does not fit cchTemp. ReplaceWithTemp puts it in place of pszPath and on the disk before
// returning; on failure it deletes the temporary file, leaves pszPath as it was and keeps the
// error for GetLastError.
bool MakeTempPathBeside(const WCHAR* pszPath, WCHAR* pszTemp, size_t cchTemp);
bool ReplaceWithTemp(const WCHAR* pszTemp, const WCHAR* pszPath);

// The program's first small icon, for the caller to destroy; null when it has none.
HICON ExtractSmallIcon(const WCHAR* pszFullPath);
