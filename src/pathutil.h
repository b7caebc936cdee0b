// Path and program utilities.
#pragma once
#include <windows.h>

// Full paths of up to LONG_PATH_CCH - 1 characters: the file manager passes paths past MAX_PATH
// (deep project folders), and where its paths flow Zorvel's buffers take them up to this length;
// a longer one is refused, never cut (a cut path names another file).
#define LONG_PATH_CCH 1024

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

#define FILE_SWAP_RETRY_MS 2000   // about two seconds: a scanner reads a file just written

// Files written whole: the new content goes to a temporary file beside the target, which then
// takes the target's place in one step, so that a reader, a second writer or a power cut sees
// the old file or the new one, never a part. MakeTempPathBeside names the temporary file
// ("<path>.<process>-<serial>.tmp", its own for every call in every process); false when the
// name does not fit cchTemp.
bool MakeTempPathBeside(const WCHAR* pszPath, WCHAR* pszTemp, size_t cchTemp);
// Makes the finished temporary file the target's successor: the target's access list, hidden,
// system and archive marks and creation time are given to it (a rename takes the moved file's
// own, and a copy made by another user would otherwise lock the file's users out), and its data
// is flushed to the disk, since a rename in one folder is on the disk before the data it names.
// False, with the reason for GetLastError, when any of that fails; nothing is deleted.
bool PrepareTempForSwap(const WCHAR* pszTemp, const WCHAR* pszPath);
// Puts the temporary file in place of pszPath and on the disk before returning. A target that
// another program holds open (a scanner, a backup client, a second Zorvel reading it) refuses
// the rename for as long as it is held: the rename is tried again for nRetryMs. On
// failure it deletes the temporary file, leaves pszPath as it was and keeps the error for
// GetLastError. A read-only target is refused at once (Windows refuses to replace it).
bool ReplaceWithTemp(const WCHAR* pszTemp, const WCHAR* pszPath, DWORD nRetryMs = FILE_SWAP_RETRY_MS);
// Writes cb bytes over the file at pszPath in place (it keeps its identity: for a folder in which
// no new file may be made), every write checked and flushed. On failure the old bytes are put
// back as far as the disk takes them, and false with the first reason for GetLastError. An open
// refused by another program is tried again as ReplaceWithTemp does.
bool WriteFileInPlace(const WCHAR* pszPath, const BYTE* pData, DWORD cb);

// The file system calls of the functions above. Where this platform answers otherwise than
// Windows documents (creation times it cannot set), a test puts its own in, and records their
// order; the program never changes them.
struct FileCalls
{
    HANDLE(WINAPI* pfnCreateFileW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI* pfnWriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* pfnFlushFileBuffers)(HANDLE);
    BOOL(WINAPI* pfnSetFileTime)(HANDLE, const FILETIME*, const FILETIME*, const FILETIME*);
    BOOL(WINAPI* pfnMoveFileExW)(LPCWSTR, LPCWSTR, DWORD);
};
extern FileCalls g_fileCalls;

// The file system calls that Windows refuses for a path of MAX_PATH characters or more unless the
// path is in its extended ("\\?\") form or the program and the system have opted in to long
// paths. This platform takes the plain form too: a test puts its own in that refuse it as Windows
// does. Zorvel asks them only through the functions below.
struct PathCalls
{
    DWORD(WINAPI* pfnGetFileAttributesW)(LPCWSTR);
    DWORD(WINAPI* pfnGetLongPathNameW)(LPCWSTR, LPWSTR, DWORD);
    DWORD(WINAPI* pfnGetShortPathNameW)(LPCWSTR, LPWSTR, DWORD);
};
extern PathCalls g_pathCalls;

// pszPath for a file system call: below MAX_PATH characters as it stands; a longer full path in
// its extended form ("\\?\D:\..." or "\\?\UNC\server\..."), which the system takes as it is:
// every path that reaches it is whole and in long form already. False, pszOut empty, when that
// does not fit cchOut (LONG_PATH_CCH + 8 always holds it).
bool ExtendedPathForm(const WCHAR* pszPath, WCHAR* pszOut, size_t cchOut);
// GetFileAttributesW and GetLongPathNameW for a path of any length below LONG_PATH_CCH: a path of
// MAX_PATH or more goes to the system in its extended form, and the long form given back is
// without that prefix. Their results are the system's (GetLastError too).
DWORD GetFileAttributesAnyLength(const WCHAR* pszPath);
DWORD GetLongPathNameAnyLength(const WCHAR* pszPath, WCHAR* pszLong, DWORD cchLong);
// The form of a full path that the shell takes (FindExecutableW, ShellExecuteExW): the shell stops
// at MAX_PATH whatever the opt-in. A shorter path as it stands; a longer one as its short (8.3)
// form when the volume keeps short names and that form is shorter than MAX_PATH. False, pszOut
// empty, when the shell cannot be given the file.
bool ShellPathForm(const WCHAR* pszPath, WCHAR* pszOut, size_t cchOut);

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
