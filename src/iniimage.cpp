// Zorvel.ini read once and kept in memory. On Windows every profile call opens and parses the file
// anew; a start reads some sixty keys and sections, so the file's text is read once and the reads
// are answered from it, with the profile functions' rules:
// - a line is cut at CR LF or LF; blanks (spaces) at both ends of a line are left out, blank lines
//   are skipped;
// - "[name]" starts a section; a "key=value" line belongs to the section above it, its key and
//   value without the blanks around them, the value from the first "=" on;
// - section and key names are compared in any letter case; the first section of a name counts,
//   and in it the first line of the key;
// - one pair of equal quotes (" or ') around a value is taken off; a value is cut to the buffer
//   less one; a key that is missing gives the default;
// - a section's lines are listed as "key=value", each terminated, and one more terminator.
// Where readers have been seen to differ, or the rule is not written down, the image does not
// guess: it gives the read back to the profile functions, which answer it as they always did. So
// it leaves alone a file that is neither plain ASCII nor UTF-16 LE with its mark (the profile
// functions read those in the ANSI code page), a file past 1 MB (a real one holds a few KB), one
// with control characters, tabs, Unicode blanks or a CR without LF, a line past 32767 units, a
// section header with anything else on its line or a name beyond ASCII; in a section, a line
// without "=" or a key name beyond ASCII gives the section's reads back, a comment (";") or blanks
// around "=" give its list back; repeated section names give the list of names back. Further, a
// quoted value longer than the buffer, an integer that is not plain digits, a list that does not
// fit its buffer, a name or a default with blanks, and any case of out of memory or a read error.
#include "iniimage.h"
#include "utility.h"
#include <string.h>

struct IniImageSection
{
    DWORD nName, cchName;
    DWORD nFirstLine, nLines;
    DWORD cchList;    // the lines as a list: each "key=value" and its terminator
    bool bLookup;     // its keys can be looked up
    bool bList;       // its lines can be listed
};

struct IniImageLine
{
    DWORD nKey, cchKey;
    DWORD nValue, cchValue;
};

// Larger files go to the profile functions.
#define INI_IMAGE_MAX_BYTES (1024 * 1024)
// Longer lines go to them too: older systems cut sections at this size.
#define INI_IMAGE_MAX_LINE 32767
// A file written just now may be written again within the same tick of its last-write time,
// keeping its size and time: its text could not be told from the new one. Until its time is this
// far behind the clock, its reads go to the profile functions. A time of whole seconds may come
// from a file system that keeps 2-second ticks (FAT); others keep ticks of milliseconds or less.
#define INI_IMAGE_SETTLED_COARSE (3ULL * 10000000ULL)
#define INI_IMAGE_SETTLED_FINE (2000000ULL)

// The image's blocks come from the process heap, not through the allocation rule: the image is
// a cache that, when memory runs out, is not kept and leaves the read to the profile functions, and
// when a file is read depends on the clock (see WrittenJustNow). Counted with the program's blocks,
// it would shift the count of every operation that happens to read the file first.
static void* ImageAlloc(size_t cb)
{
    return HeapAlloc(GetProcessHeap(), 0, cb != 0 ? cb : 1);
}

static void ImageFree(void* p)
{
    if (p != NULL)
        HeapFree(GetProcessHeap(), 0, p);
}

// Makes room for one more element of a growing array (its plain elements moved as bytes): true
// when there is room, false when out of memory (the array stays as it was).
template <typename T>
static bool Grow(T** ppItems, DWORD* pnCap, DWORD nUsed, DWORD nFirstCap)
{
    if (nUsed < *pnCap)
        return true;
    DWORD nCap = *pnCap * 2 + nFirstCap;
    T* p = (T*)ImageAlloc((size_t)nCap * sizeof(T));
    if (p == NULL)
        return false;
    if (nUsed > 0)
        memcpy(p, *ppItems, (size_t)nUsed * sizeof(T));
    ImageFree(*ppItems);
    *ppItems = p;
    *pnCap = nCap;
    return true;
}

static bool IsAsciiName(const WCHAR* p, DWORD n)
{
    for (DWORD i = 0; i < n; i++)
    {
        if (p[i] < 0x20 || p[i] > 0x7E)
            return false;
    }
    return true;
}

// Names compared as the profile functions compare them; ASCII only (others never get here).
static bool SameName(const WCHAR* pszA, DWORD cchA, const WCHAR* pszB, DWORD cchB)
{
    if (cchA != cchB)
        return false;
    for (DWORD i = 0; i < cchA; i++)
    {
        WCHAR ca = pszA[i], cb = pszB[i];
        if (ca >= L'a' && ca <= L'z')
            ca = (WCHAR)(ca - 32);
        if (cb >= L'a' && cb <= L'z')
            cb = (WCHAR)(cb - 32);
        if (ca != cb)
            return false;
    }
    return true;
}

// A section or key name asked for: visible ASCII without brackets, "=" or a leading ";". Others
// (blanks that the profile functions may take off, letters whose case folding differs) go to them.
static bool IsPlainQuery(const WCHAR* psz)
{
    if (psz == NULL || psz[0] == 0 || psz[0] == L';')
        return false;
    for (; *psz != 0; psz++)
    {
        if (*psz <= 0x20 || *psz > 0x7E || *psz == L'[' || *psz == L']' || *psz == L'=')
            return false;
    }
    return true;
}

// Characters that some reader takes for a blank or a line end, or that end a text: control
// characters (tab and Ctrl+Z among them), C1 controls and the Unicode blanks.
static bool IsDoubtful(WCHAR c)
{
    if (c < 0x20)
        return true;
    if (c >= 0x7F && c <= 0xA0)
        return true;
    return c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// True when the file was written too shortly before now for its time to tell a later write.
// True when the time falls on a whole second (a multiple of 10,000,000 ticks of 100 ns). Worked
// out with 32-bit steps: 10,000,000 is 2^7 * 78,125, so the low 7 bits must be zero and the rest
// a multiple of 78,125, taken byte by byte. A 64-bit remainder would pull in a runtime routine.
bool OnWholeSecond(ULONGLONG n)
{
    if ((n & 0x7F) != 0)
        return false;
    n >>= 7;
    DWORD nRest = 0;
    for (int nShift = 56; nShift >= 0; nShift -= 8)
        nRest = ((nRest << 8) | (DWORD)((n >> nShift) & 0xFF)) % 78125;
    return nRest == 0;
}

static bool WrittenJustNow(const FILETIME& tWrite)
{
    FILETIME tNow;
    GetSystemTimeAsFileTime(&tNow);
    ULONGLONG nWrite = ((ULONGLONG)tWrite.dwHighDateTime << 32) | tWrite.dwLowDateTime;
    ULONGLONG nNow = ((ULONGLONG)tNow.dwHighDateTime << 32) | tNow.dwLowDateTime;
    ULONGLONG nSettled = OnWholeSecond(nWrite) ? INI_IMAGE_SETTLED_COARSE : INI_IMAGE_SETTLED_FINE;
    return nNow < nWrite || nNow - nWrite < nSettled;
}

CIniImage::CIniImage()
    : m_nSize(0), m_bLoaded(false), m_bSure(false), m_bNamesSure(false), m_pszText(NULL),
      m_cchText(0), m_cchTextCap(0), m_pSections(NULL), m_nSections(0), m_nSectionCap(0), m_pLines(NULL),
      m_nLines(0), m_nLineCap(0)
{
    m_sPath[0] = 0;
    m_tWrite.dwLowDateTime = m_tWrite.dwHighDateTime = 0;
}

CIniImage::~CIniImage()
{
    ImageFree(m_pszText);
    ImageFree(m_pSections);
    ImageFree(m_pLines);
}

// True when the text describes the file at pszPath as it is now (read anew when it changed).
bool CIniImage::Current(const WCHAR* pszPath)
{
    WIN32_FILE_ATTRIBUTE_DATA attr;
    if (pszPath == NULL || !GetFileAttributesExW(pszPath, GetFileExInfoStandard, &attr) ||
        (attr.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        Drop();   // a missing file is the profile functions' to answer
        return false;
    }
    ULONGLONG nSize = ((ULONGLONG)attr.nFileSizeHigh << 32) | attr.nFileSizeLow;
    if (m_bLoaded && nSize == m_nSize && CompareFileTime(&attr.ftLastWriteTime, &m_tWrite) == 0 &&
        wcscmp(pszPath, m_sPath) == 0)
        return true;
    Drop();
    if (nSize > INI_IMAGE_MAX_BYTES || WrittenJustNow(attr.ftLastWriteTime))
        return false;
    return Load(pszPath);
}

// Reads the file's bytes into the text's block (a unit for every byte, and one for the
// terminator, so that they can become the text there). Size and time come from the handle, before
// and after the read: a file written meanwhile is left to the profile functions. (Not
// GetFileInformationByHandle: it also asks for the volume's serial number, which costs more than
// the whole read.)
bool CIniImage::ReadText(HANDLE hFile, DWORD* pnBytes, FILETIME* ptWrite)
{
    LARGE_INTEGER nSize, nSizeAfter;
    FILETIME tWriteAfter;
    if (!GetFileSizeEx(hFile, &nSize) || !GetFileTime(hFile, NULL, NULL, ptWrite) ||
        nSize.QuadPart > INI_IMAGE_MAX_BYTES)
        return false;
    DWORD nBytes = (DWORD)nSize.QuadPart;
    if (nBytes + 1 > m_cchTextCap)
    {
        ImageFree(m_pszText);
        m_cchTextCap = 0;
        m_pszText = (WCHAR*)ImageAlloc(((size_t)nBytes + 1) * sizeof(WCHAR));
        if (m_pszText == NULL)
            return false;
        m_cchTextCap = nBytes + 1;
    }
    DWORD nRead = 0;
    *pnBytes = nBytes;
    return ReadFile(hFile, m_pszText, nBytes, &nRead, NULL) && nRead == nBytes && GetFileSizeEx(hFile, &nSizeAfter) &&
           GetFileTime(hFile, NULL, NULL, &tWriteAfter) && nSizeAfter.QuadPart == nSize.QuadPart &&
           CompareFileTime(&tWriteAfter, ptWrite) == 0;
}

// The bytes read become the text: UTF-16 LE with its mark, or bytes that are all ASCII (the same
// units in every ANSI code page). False for any other file.
bool CIniImage::Widen(DWORD nBytes)
{
    const BYTE* pBytes = (const BYTE*)m_pszText;
    if (nBytes >= 2 && pBytes[0] == 0xFF && pBytes[1] == 0xFE)
    {
        if (nBytes % 2 != 0)
            return false;
        m_cchText = (nBytes - 2) / 2;
        memmove(m_pszText, m_pszText + 1, (size_t)m_cchText * sizeof(WCHAR));
    }
    else
    {
        if (nBytes >= 2 && pBytes[0] == 0xFE && pBytes[1] == 0xFF)
            return false;
        for (DWORD i = 0; i < nBytes; i++)
        {
            if (pBytes[i] >= 0x80)
                return false;
        }
        // Widened from the end: unit i lies at or after byte i.
        for (DWORD i = nBytes; i > 0; i--)
            m_pszText[i - 1] = pBytes[i - 1];
        m_cchText = nBytes;
    }
    m_pszText[m_cchText] = 0;
    return true;
}

bool CIniImage::Load(const WCHAR* pszPath)
{
    m_bSure = m_bNamesSure = false;
    m_cchText = m_nSections = m_nLines = 0;
    if (wcslen(pszPath) >= _countof(m_sPath))
        return false;
    HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD nBytes = 0;
    FILETIME tWrite = {};
    bool bOk = ReadText(hFile, &nBytes, &tWrite);
    CloseHandle(hFile);
    if (!bOk || WrittenJustNow(tWrite))
        return false;

    SafeCopy(m_sPath, _countof(m_sPath), pszPath);
    m_nSize = nBytes;
    m_tWrite = tWrite;
    m_bLoaded = true;   // also when the text is not sure: the file is not read again until it changes
    if (Widen(nBytes))
        Parse();
    return true;
}

bool CIniImage::AddSection(DWORD nName, DWORD cchName)
{
    if (!Grow(&m_pSections, &m_nSectionCap, m_nSections, 16))
        return false;
    IniImageSection& s = m_pSections[m_nSections++];
    s.nName = nName;
    s.cchName = cchName;
    s.nFirstLine = m_nLines;
    s.nLines = 0;
    s.cchList = 0;
    s.bLookup = true;
    s.bList = true;
    return true;
}

bool CIniImage::AddLine(DWORD nKey, DWORD cchKey, DWORD nValue, DWORD cchValue)
{
    if (!Grow(&m_pLines, &m_nLineCap, m_nLines, 64))
        return false;
    IniImageLine& l = m_pLines[m_nLines++];
    l.nKey = nKey;
    l.cchKey = cchKey;
    l.nValue = nValue;
    l.cchValue = cchValue;
    IniImageSection& s = m_pSections[m_nSections - 1];
    s.nLines++;
    s.cchList += (nValue + cchValue - nKey) + 1;
    return true;
}

// A line "[" from a to b (blanks at its ends left out; bBare when it had none): only "[name]"
// alone on its line, the name in ASCII without blanks at its ends, starts a section. False when
// the text is not sure.
bool CIniImage::ParseHeader(DWORD a, DWORD b, bool bBare, IniImageSection** ppSection)
{
    const WCHAR* t = m_pszText;
    if (!bBare || b - a < 3 || t[b - 1] != L']' || t[a + 1] == L' ' || t[b - 2] == L' ' ||
        !IsAsciiName(t + a + 1, b - a - 2))
        return false;
    for (DWORD k = a + 1; k < b - 1; k++)
    {
        if (t[k] == L'[' || t[k] == L']')
            return false;
    }
    if (!AddSection(a + 1, b - a - 2))
        return false;
    *ppSection = &m_pSections[m_nSections - 1];
    return true;
}

// Any other line from a to b, in the section *ppSection (null above the first section: such
// lines are never read here). False when the text is not sure.
bool CIniImage::ParseLine(DWORD a, DWORD b, bool bBare, IniImageSection** ppSection)
{
    const WCHAR* t = m_pszText;
    IniImageSection* pSection = *ppSection;
    if (pSection == NULL)
        return true;
    if (t[a] == L';')
    {
        pSection->bList = false;   // some readers list comments, others leave them out
        return true;
    }
    DWORD e = a;
    while (e < b && t[e] != L'=')
        e++;
    if (e == b)
    {
        // A line without "=" is a key without a value to some readers.
        pSection->bLookup = pSection->bList = false;
        return true;
    }
    DWORD nKeyEnd = e, nValue = e + 1;
    while (nKeyEnd > a && t[nKeyEnd - 1] == L' ')
        nKeyEnd--;
    while (nValue < b && t[nValue] == L' ')
        nValue++;
    if (!bBare || nKeyEnd != e || nValue != e + 1 || nKeyEnd == a)
        pSection->bList = false;   // the list of a reader may keep the blanks
    if (!IsAsciiName(t + a, nKeyEnd - a))
        pSection->bLookup = pSection->bList = false;
    if (!AddLine(a, nKeyEnd - a, nValue, b - nValue))
        return false;
    *ppSection = &m_pSections[m_nSections - 1];   // the sections may have moved
    return true;
}

void CIniImage::Parse()
{
    const WCHAR* t = m_pszText;
    DWORD n = m_cchText;
    m_bSure = false;
    m_bNamesSure = false;
    IniImageSection* pSection = NULL;
    DWORD i = 0;
    while (i < n)
    {
        DWORD nStart = i;
        while (i < n && t[i] != L'\r' && t[i] != L'\n')
            i++;
        DWORD nEnd = i;
        if (i < n && t[i] == L'\r')
        {
            if (i + 1 >= n || t[i + 1] != L'\n')
                return;   // a CR alone ends a line for some readers, not for others
            i += 2;
        }
        else if (i < n)
            i++;
        if (nEnd - nStart > INI_IMAGE_MAX_LINE)
            return;
        for (DWORD k = nStart; k < nEnd; k++)
        {
            if (IsDoubtful(t[k]))
                return;
        }
        DWORD a = nStart, b = nEnd;
        while (a < b && t[a] == L' ')
            a++;
        while (b > a && t[b - 1] == L' ')
            b--;
        if (a == b)
            continue;
        bool bBare = a == nStart && b == nEnd;   // no blanks at either end
        if (!(t[a] == L'[' ? ParseHeader(a, b, bBare, &pSection) : ParseLine(a, b, bBare, &pSection)))
            return;
    }
    m_bNamesSure = true;
    for (DWORD s = 0; s < m_nSections && m_bNamesSure; s++)
    {
        for (DWORD r = 0; r < s && m_bNamesSure; r++)
            m_bNamesSure = !SameName(t + m_pSections[s].nName, m_pSections[s].cchName, t + m_pSections[r].nName,
                                     m_pSections[r].cchName);
    }
    m_bSure = true;
}

const IniImageSection* CIniImage::FindSection(const WCHAR* pszSection) const
{
    DWORD n = (DWORD)wcslen(pszSection);
    for (DWORD s = 0; s < m_nSections; s++)
    {
        if (SameName(m_pszText + m_pSections[s].nName, m_pSections[s].cchName, pszSection, n))
            return &m_pSections[s];
    }
    return NULL;
}

// 1 with the value of the key, 0 when the key is missing, -1 when the image cannot tell.
int CIniImage::FindValue(const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR** ppszValue, DWORD* pcchValue) const
{
    if (!m_bSure || !IsPlainQuery(pszSection) || !IsPlainQuery(pszKey))
        return -1;
    const IniImageSection* pSection = FindSection(pszSection);
    if (pSection == NULL)
        return 0;
    if (!pSection->bLookup)
        return -1;
    DWORD nKey = (DWORD)wcslen(pszKey);
    for (DWORD i = 0; i < pSection->nLines; i++)
    {
        const IniImageLine& l = m_pLines[pSection->nFirstLine + i];
        if (SameName(m_pszText + l.nKey, l.cchKey, pszKey, nKey))
        {
            *ppszValue = m_pszText + l.nValue;
            *pcchValue = l.cchValue;
            return 1;
        }
    }
    return 0;
}

bool CIniImage::GetString(const WCHAR* pszPath, const WCHAR* pszSection, const WCHAR* pszKey,
                          const WCHAR* pszDefault, WCHAR* pszBuf, DWORD cchBuf, DWORD* pnResult)
{
    if (pszBuf == NULL || cchBuf == 0 || pszDefault == NULL || !Current(pszPath))
        return false;
    size_t cchDefault = wcslen(pszDefault);
    // The profile functions cut blanks off the default, and some take quotes off it.
    if (cchDefault > 0 && (pszDefault[cchDefault - 1] == L' ' || pszDefault[0] == L'"' || pszDefault[0] == L'\''))
        return false;
    const WCHAR* pszValue = pszDefault;
    DWORD cchValue = (DWORD)cchDefault;
    if (FindValue(pszSection, pszKey, &pszValue, &cchValue) < 0)
        return false;
    return IniCopyValue(pszValue, cchValue, pszBuf, cchBuf, pnResult);
}

bool CIniImage::GetInt(const WCHAR* pszPath, const WCHAR* pszSection, const WCHAR* pszKey, INT nDefault,
                       UINT* pnResult)
{
    if (!Current(pszPath))
        return false;
    const WCHAR* pszValue = NULL;
    DWORD cchValue = 0;
    int nFound = FindValue(pszSection, pszKey, &pszValue, &cchValue);
    if (nFound < 0)
        return false;
    if (nFound == 0)
    {
        *pnResult = (UINT)nDefault;
        return true;
    }
    return IniPlainInt(pszValue, cchValue, pnResult);
}

bool CIniImage::GetSection(const WCHAR* pszPath, const WCHAR* pszSection, WCHAR* pszBuf, DWORD cchBuf,
                           DWORD* pnResult)
{
    if (pszBuf == NULL || cchBuf < 3 || !Current(pszPath) || !m_bSure || !IsPlainQuery(pszSection))
        return false;
    const IniImageSection* pSection = FindSection(pszSection);
    if (pSection == NULL)
    {
        pszBuf[0] = pszBuf[1] = 0;
        *pnResult = 0;
        return true;
    }
    // A list that fills the buffer is cut; how, readers differ. The caller reads it again larger.
    if (!pSection->bLookup || !pSection->bList || pSection->cchList > cchBuf - 3)
        return false;
    WCHAR* p = pszBuf;
    for (DWORD i = 0; i < pSection->nLines; i++)
    {
        const IniImageLine& l = m_pLines[pSection->nFirstLine + i];
        DWORD cch = l.nValue + l.cchValue - l.nKey;   // "key=value" as the line holds it
        memcpy(p, m_pszText + l.nKey, (size_t)cch * sizeof(WCHAR));
        p += cch;
        *p++ = 0;
    }
    p[0] = 0;
    if (p == pszBuf)
        p[1] = 0;
    *pnResult = pSection->cchList;
    return true;
}

bool CIniImage::GetSectionNames(const WCHAR* pszPath, WCHAR* pszBuf, DWORD cchBuf, DWORD* pnResult)
{
    if (pszBuf == NULL || cchBuf < 3 || !Current(pszPath) || !m_bSure || !m_bNamesSure)
        return false;
    DWORD cchList = 0;
    for (DWORD s = 0; s < m_nSections; s++)
        cchList += m_pSections[s].cchName + 1;
    if (cchList > cchBuf - 3)
        return false;
    WCHAR* p = pszBuf;
    for (DWORD s = 0; s < m_nSections; s++)
    {
        memcpy(p, m_pszText + m_pSections[s].nName, (size_t)m_pSections[s].cchName * sizeof(WCHAR));
        p += m_pSections[s].cchName;
        *p++ = 0;
    }
    p[0] = 0;
    if (p == pszBuf)
        p[1] = 0;
    *pnResult = cchList;
    return true;
}

// ---- The image of the INI store ----

static CIniImage s_image;

DWORD ReadIniString(const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR* pszDefault, WCHAR* pszBuf,
                    DWORD cchBuf, const WCHAR* pszPath)
{
    DWORD n = 0;
    if (s_image.GetString(pszPath, pszSection, pszKey, pszDefault, pszBuf, cchBuf, &n))
        return n;
    return GetPrivateProfileStringW(pszSection, pszKey, pszDefault, pszBuf, cchBuf, pszPath);
}

UINT ReadIniInt(const WCHAR* pszSection, const WCHAR* pszKey, INT nDefault, const WCHAR* pszPath)
{
    UINT n = 0;
    if (s_image.GetInt(pszPath, pszSection, pszKey, nDefault, &n))
        return n;
    return GetPrivateProfileIntW(pszSection, pszKey, nDefault, pszPath);
}

DWORD ReadIniSection(const WCHAR* pszSection, WCHAR* pszBuf, DWORD cchBuf, const WCHAR* pszPath)
{
    DWORD n = 0;
    if (s_image.GetSection(pszPath, pszSection, pszBuf, cchBuf, &n))
        return n;
    return GetPrivateProfileSectionW(pszSection, pszBuf, cchBuf, pszPath);
}

DWORD ReadIniSectionNames(WCHAR* pszBuf, DWORD cchBuf, const WCHAR* pszPath)
{
    DWORD n = 0;
    if (s_image.GetSectionNames(pszPath, pszBuf, cchBuf, &n))
        return n;
    return GetPrivateProfileSectionNamesW(pszBuf, cchBuf, pszPath);
}

void ForgetIniImage()
{
    s_image.Drop();
}

void FlushIniFile(const WCHAR* pszPath)
{
    WritePrivateProfileStringW(NULL, NULL, NULL, pszPath);
    ForgetIniImage();
}

// ---- How the profile functions read a "key=value" line ----

bool IsIniBlank(WCHAR c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

// Visible ASCII is compared letter by letter; any other name ordinally without case, as the
// profile functions compare names: a linguistic comparison would take "Nam\u00ADe" (a soft
// hyphen inside) for "Name".
bool IniKeyIs(const WCHAR* pszName, size_t cchName, const WCHAR* pszKey)
{
    size_t nKey = wcslen(pszKey);
    if (IsAsciiName(pszName, (DWORD)cchName) && IsAsciiName(pszKey, (DWORD)nKey))
        return SameName(pszName, (DWORD)cchName, pszKey, (DWORD)nKey);
    return cchName == nKey && CompareNoCase(pszName, (int)nKey, pszKey, (int)nKey) == 0;
}

bool IniLineHasKey(const WCHAR* pszLine, const WCHAR* pszEquals, const WCHAR* pszKey)
{
    const WCHAR* pszName = pszLine;
    while (pszName < pszEquals && IsIniBlank(*pszName))
        pszName++;
    const WCHAR* pszEnd = pszEquals;
    while (pszEnd > pszName && IsIniBlank(pszEnd[-1]))
        pszEnd--;
    return IniKeyIs(pszName, (size_t)(pszEnd - pszName), pszKey);
}

bool IniInQuotes(const WCHAR* pszValue, size_t cchValue)
{
    return cchValue >= 2 && (pszValue[0] == L'"' || pszValue[0] == L'\'') && pszValue[cchValue - 1] == pszValue[0];
}

bool IniCopyValue(const WCHAR* pszValue, DWORD cchValue, WCHAR* pszBuf, DWORD cchBuf, DWORD* pnResult)
{
    if (pszBuf == NULL || cchBuf == 0)
        return false;
    if (IniInQuotes(pszValue, cchValue))
    {
        // Readers differ in how they cut a quoted value to a small buffer.
        if (cchValue > cchBuf - 1)
            return false;
        pszValue++;
        cchValue -= 2;
    }
    if (cchValue > cchBuf - 1)
        cchValue = cchBuf - 1;
    memcpy(pszBuf, pszValue, (size_t)cchValue * sizeof(WCHAR));
    pszBuf[cchValue] = 0;
    *pnResult = cchValue;
    return true;
}

bool IniPlainInt(const WCHAR* pszValue, DWORD cchValue, UINT* pnValue)
{
    if (cchValue < 1 || cchValue > 9)
        return false;
    UINT nValue = 0;
    for (DWORD i = 0; i < cchValue; i++)
    {
        if (pszValue[i] < L'0' || pszValue[i] > L'9')
            return false;
        nValue = nValue * 10 + (UINT)(pszValue[i] - L'0');
    }
    *pnValue = nValue;
    return true;
}

// ---- A section's keys from one read ----

CIniSectionKeys::CIniSectionKeys(const WCHAR* pszPath, const WCHAR* pszSection)
    : m_pszPath(pszPath), m_pszSection(pszSection)
{
    ZPROFILE_SPAN(PROFILE_INI);
    DWORD n = ReadIniSection(pszSection, m_sKeys, _countof(m_sKeys), pszPath);
    m_bWhole = n < _countof(m_sKeys) - 2;   // the size less 2: the section was cut to the buffer
    for (const WCHAR* p = m_sKeys; m_bWhole && *p != 0; p += wcslen(p) + 1)
        m_bWhole = wcschr(p, L'=') != NULL;
}

DWORD CIniSectionKeys::Text(const WCHAR* pszKey, WCHAR* pszBuf, DWORD cchBuf) const
{
    const WCHAR* pszValue = NULL;
    DWORD cchValue = 0, nResult = 0;
    if (m_bWhole && Find(pszKey, &pszValue, &cchValue) && IniCopyValue(pszValue, cchValue, pszBuf, cchBuf, &nResult))
        return nResult;
    ZPROFILE_SPAN(PROFILE_INI);
    return ReadIniString(m_pszSection, pszKey, L"", pszBuf, cchBuf, m_pszPath);
}

UINT CIniSectionKeys::Int(const WCHAR* pszKey, INT nDefault) const
{
    const WCHAR* pszValue = NULL;
    DWORD cchValue = 0;
    UINT nValue = 0;
    if (m_bWhole && Find(pszKey, &pszValue, &cchValue) && IniPlainInt(pszValue, cchValue, &nValue))
        return nValue;
    ZPROFILE_SPAN(PROFILE_INI);
    return ReadIniInt(m_pszSection, pszKey, nDefault, m_pszPath);
}

// The first line of the key: its value, blanks left out.
bool CIniSectionKeys::Find(const WCHAR* pszKey, const WCHAR** ppszValue, DWORD* pcchValue) const
{
    for (const WCHAR* p = m_sKeys; *p != 0; p += wcslen(p) + 1)
    {
        const WCHAR* pszEquals = wcschr(p, L'=');
        if (!IniLineHasKey(p, pszEquals, pszKey))
            continue;
        const WCHAR* pszValue = pszEquals + 1;
        while (IsIniBlank(*pszValue))
            pszValue++;
        const WCHAR* pszValueEnd = pszValue + wcslen(pszValue);
        while (pszValueEnd > pszValue && IsIniBlank(pszValueEnd[-1]))
            pszValueEnd--;
        *ppszValue = pszValue;
        *pcchValue = (DWORD)(pszValueEnd - pszValue);
        return true;
    }
    return false;
}
