// Zorvel.ini read once and kept in memory: the reads of the INI store answered from the file's text
// exactly as the profile functions answer them, without opening and parsing the file at each call.
// Also the one rulebook of a value's text (keys, blanks, quotes, numbers) that every reader of the
// file's text follows, and a section's keys taken from one read of the section.
#pragma once
#include <windows.h>

// ---- How the profile functions read a "key=value" line ----

// The blanks they take off the ends of a key and a value.
bool IsIniBlank(WCHAR c);
// True when the key of cchName units (blanks left out) is pszKey, letters in any case.
bool IniKeyIs(const WCHAR* pszName, size_t cchName, const WCHAR* pszKey);
// True when the "key=value" line (its first "=" at pszEquals) sets pszKey.
bool IniLineHasKey(const WCHAR* pszLine, const WCHAR* pszEquals, const WCHAR* pszKey);
// A value of cchValue units in one pair of equal quotes (" or '): reading takes them off, so
// writing such a value adds one more pair.
bool IniInQuotes(const WCHAR* pszValue, size_t cchValue);
// The value found for a key (blanks left out) as a string read gives it: quotes taken off, cut to
// the buffer less one and terminated. False when readers differ: a quoted value that does not fit.
bool IniCopyValue(const WCHAR* pszValue, DWORD cchValue, WCHAR* pszBuf, DWORD cchBuf, DWORD* pnResult);
// The value found for a key as GetPrivateProfileIntW reads it, when it is one to nine decimal
// digits; a leading zero is read as decimal too ("08" is 8), as Windows documents the function.
// False for anything else (signs, "0x", quotes, empty values, overflow): readers differ there.
bool IniPlainInt(const WCHAR* pszValue, DWORD cchValue, UINT* pnValue);

// True when a file time (100 ns ticks) falls on a whole second, as the times of a file system
// with 1- or 2-second ticks do.
bool OnWholeSecond(ULONGLONG n);

struct IniImageSection;
struct IniImageLine;

// The text of one file and an index of its sections and "key=value" lines. Each read names the
// file and gives true when the image answered it (result and buffer as the profile function
// would leave them), false when the caller must ask the profile function itself: the image
// answers only what it is sure of (see iniimage.cpp). Before answering, a read compares the file's
// size and last-write time with those of the text it holds and reads the file anew when they differ;
// a file written a moment ago is left to the profile functions until its time has settled.
class CIniImage
{
public:
    CIniImage();
    ~CIniImage();

    // As GetPrivateProfileStringW with a section and a key.
    bool GetString(const WCHAR* pszPath, const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR* pszDefault,
                   WCHAR* pszBuf, DWORD cchBuf, DWORD* pnResult);
    // As GetPrivateProfileIntW.
    bool GetInt(const WCHAR* pszPath, const WCHAR* pszSection, const WCHAR* pszKey, INT nDefault, UINT* pnResult);
    // As GetPrivateProfileSectionW.
    bool GetSection(const WCHAR* pszPath, const WCHAR* pszSection, WCHAR* pszBuf, DWORD cchBuf, DWORD* pnResult);
    // As GetPrivateProfileSectionNamesW.
    bool GetSectionNames(const WCHAR* pszPath, WCHAR* pszBuf, DWORD cchBuf, DWORD* pnResult);
    // Forgets the text: the next read reads the file.
    void Drop() { m_bLoaded = false; }

private:
    bool Current(const WCHAR* pszPath);
    bool Load(const WCHAR* pszPath);
    bool ReadText(HANDLE hFile, DWORD* pnBytes, FILETIME* ptWrite);
    bool Widen(DWORD nBytes);
    void Parse();
    bool ParseLine(DWORD a, DWORD b, bool bBare, IniImageSection** ppSection);
    bool ParseHeader(DWORD a, DWORD b, bool bBare, IniImageSection** ppSection);
    const IniImageSection* FindSection(const WCHAR* pszSection) const;
    int FindValue(const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR** ppszValue, DWORD* pcchValue) const;
    bool AddSection(DWORD nName, DWORD cchName);
    bool AddLine(DWORD nKey, DWORD cchKey, DWORD nValue, DWORD cchValue);

    WCHAR m_sPath[MAX_PATH];
    ULONGLONG m_nSize;
    FILETIME m_tWrite;
    bool m_bLoaded;    // m_sPath, m_nSize and m_tWrite describe the file the text came from
    bool m_bSure;      // every line of the text is one whose reading is settled
    bool m_bNamesSure; // no section name repeats
    // The blocks are kept for the next text (read anew after every write): reading the same
    // file again takes no memory, and a read never fails for want of it once the file was read.
    WCHAR* m_pszText;
    DWORD m_cchText, m_cchTextCap;
    IniImageSection* m_pSections;
    DWORD m_nSections, m_nSectionCap;
    IniImageLine* m_pLines;
    DWORD m_nLines, m_nLineCap;
};

// The four reads of the INI store: from one image of the file when it is sure, else from the
// profile functions. Arguments as the profile functions take them.
DWORD ReadIniString(const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR* pszDefault, WCHAR* pszBuf,
                    DWORD cchBuf, const WCHAR* pszPath);
UINT ReadIniInt(const WCHAR* pszSection, const WCHAR* pszKey, INT nDefault, const WCHAR* pszPath);
DWORD ReadIniSection(const WCHAR* pszSection, WCHAR* pszBuf, DWORD cchBuf, const WCHAR* pszPath);
DWORD ReadIniSectionNames(WCHAR* pszBuf, DWORD cchBuf, const WCHAR* pszPath);
// Every write of Zorvel.ini (and every flush of the profile functions' own copy) calls this: the
// next read reads the file again.
void ForgetIniImage();
// Lets go of all that is held of the file at pszPath: the profile functions' own copy (written
// out first) and the image.
void FlushIniFile(const WCHAR* pszPath);

// A section's keys taken from one read of the whole section (through ReadIniSection), by the
// rules above: the first line of the key, its value without blanks and one pair of quotes. A
// read costs about as much as that of one key, so a record of five keys is read at once. A key
// whose reading the list does not settle is read on its own (ReadIniString, ReadIniInt): the
// section did not fit, it has a line without "=", the key is missing, a quoted value fills the
// buffer, or an integer is not plain digits.
class CIniSectionKeys
{
public:
    // Path and section name must outlive the object: keys may be read on their own later.
    CIniSectionKeys(const WCHAR* pszPath, const WCHAR* pszSection);
    // As ReadIniString with an empty default.
    DWORD Text(const WCHAR* pszKey, WCHAR* pszBuf, DWORD cchBuf) const;
    // As ReadIniInt.
    UINT Int(const WCHAR* pszKey, INT nDefault) const;
private:
    bool Find(const WCHAR* pszKey, const WCHAR** ppszValue, DWORD* pcchValue) const;
    const WCHAR* m_pszPath;
    const WCHAR* m_pszSection;
    WCHAR m_sKeys[4096];
    bool m_bWhole;
};
