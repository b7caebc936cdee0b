// Zorvel.ini read once and kept in memory: the reads of the INI store answered from the file's text
// exactly as the profile functions answer them, without opening and parsing the file at each call.
#pragma once
#include <windows.h>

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
    void Parse();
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
