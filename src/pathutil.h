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

// The name under which a 32-bit process of 64-bit Windows reaches a file of the native system
// folder: the system redirects "<Windows>\System32\..." for such a process to its own 32-bit
// folder, and "<Windows>\Sysnative\..." names the native one. pszPath inside pszWindowsDir +
// "\System32\", or that folder itself, compared ordinally without case: SYSNATIVE_MAPPED with
// that form in pszOut (the rest of the path as given). Any other path: SYSNATIVE_OUTSIDE, pszOut
// untouched. SYSNATIVE_TOO_LONG when the form does not fit cchOut (pszOut empty): a cut path
// would name another file.
enum { SYSNATIVE_TOO_LONG = -1, SYSNATIVE_OUTSIDE = 0, SYSNATIVE_MAPPED = 1 };
int SysnativeForm(const WCHAR* pszPath, const WCHAR* pszWindowsDir, WCHAR* pszOut, size_t cchOut);
// The same with this system's Windows folder.
int SysnativeFormHere(const WCHAR* pszPath, WCHAR* pszOut, size_t cchOut);
// Whether the program is a 32-bit Windows executable: one that the system redirects as it
// redirects a 32-bit Zorvel.
bool Is32BitProgram(const WCHAR* pszExe);

// The program's first small icon, for the caller to destroy; null when it has none.
HICON ExtractSmallIcon(const WCHAR* pszFullPath);
