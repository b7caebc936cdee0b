// Zorvel.ini kept in UTF-16 LE with a byte-order mark, the encoding in which the profile
// functions keep every character: new files are created so, others converted once.
#pragma once
#include <windows.h>

// At the first store of the file at pszIniPath (empty: none yet, nothing done): a file with bytes
// beyond ASCII and no UTF-16 mark (ANSI or UTF-8) is converted now, since it would be read
// garbled. A plain ASCII file is read correctly as it stands and stays untouched until Zorvel
// writes to it.
void PrepareIniForReading(const WCHAR* pszIniPath);
// Before a write: a missing file is created with the mark, a file without one is converted.
// The original of a converted file is kept as "Zorvel.ini.bak".
void PrepareIniForWriting(const WCHAR* pszIniPath);
// Makes pszCopy a copy of the file at pszIniPath that the profile functions can write: the file
// as it is when it is UTF-16 (without the read-only mark), its text converted to UTF-16 when it
// is not (the original then kept as "Zorvel.ini.bak", as above), or an empty UTF-16 file when
// there is none. False, with the reason for GetLastError and no copy left, when it cannot.
bool CopyIniForWriting(const WCHAR* pszIniPath, const WCHAR* pszCopy);
