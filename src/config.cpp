// The editor record, the configuration interface and its INI store "Zorvel.ini".
#include "config.h"
#include "extlist.h"
#include "iniencoding.h"
#include "iniimage.h"
#include "pathutil.h"
#include <limits.h>

WCHAR g_szIniPath[PATH_CCH];

static const WCHAR* const SECTION_GENERAL = L"General";
static const WCHAR* const KEY_COUNT = L"Count";
static const WCHAR* const KEY_NAME = L"Name";
static const WCHAR* const KEY_PATH = L"Path";
static const WCHAR* const KEY_PARAM = L"Param";
static const WCHAR* const KEY_MODE = L"Mode";
static const WCHAR* const KEY_TYPE = L"Type";
// Not a field of the record: the dialogs do not show it, and every edit of the list moves or keeps
// it with its section as it does the user's own keys.
static const WCHAR* const KEY_START_DIR = L"StartDir";

void CEditorItem::Clear()
{
    m_bDefault = 0;
    m_nMode = 0;
    m_sName[0] = 0;
    m_sPath[0] = 0;
    m_sParam[0] = 0;
    m_sExtensions[0] = 0;
}

WCHAR* CConfig::SetName(const WCHAR* pszName)
{
    SafeCopy(m_Item.m_sName, _countof(m_Item.m_sName), pszName);
    return m_Item.m_sName;
}

WCHAR* CConfig::SetPath(const WCHAR* pszPath)
{
    SafeCopy(m_Item.m_sPath, _countof(m_Item.m_sPath), pszPath);
    return m_Item.m_sPath;
}

WCHAR* CConfig::SetParam(const WCHAR* pszParam)
{
    SafeCopy(m_Item.m_sParam, _countof(m_Item.m_sParam), pszParam);
    return m_Item.m_sParam;
}

int CConfig::SetMode(int nMode)
{
    m_Item.m_nMode = (SHORT)(nMode & 0xFFFF);
    return m_Item.m_nMode;
}

WCHAR* CConfig::SetExtensions(const WCHAR* pszExtensions)
{
    SafeCopy(m_Item.m_sExtensions, _countof(m_Item.m_sExtensions), pszExtensions);
    return m_Item.m_sExtensions;
}

bool CConfig::SetAcrossDefaultSlot(int nIndex, const CEditorItem* pItem, int* pnResult)
{
    if (nIndex == 0 && pItem->m_bDefault == 0)
    {
        RemoveItem(0);
        *pnResult = InsertItem(1, pItem);
        return true;
    }
    if (nIndex != 0 && pItem->m_bDefault == 1)
    {
        RemoveItem(nIndex);
        *pnResult = InsertItem(0, pItem);
        return true;
    }
    return false;
}

// ---- INI store ----

// Full path of Zorvel.ini, set here only.
const WCHAR* ProgramIniPath()
{
    // The folder of the running executable followed by "Zorvel.ini". A path that cannot be built
    // stays empty rather than naming some other file, and every read gives defaults.
    if (g_szIniPath[0] == 0)
        BuildExePath(L"Zorvel.ini", g_szIniPath, _countof(g_szIniPath));
    return g_szIniPath;
}

// Every write gives whether it wrote, and tells the update under way, which collects the failures.
static bool Written(BOOL bWritten, const WCHAR* pszIni, const WCHAR* pszSection)
{
    ForgetIniImage();
    if (bWritten)
        return true;
    DWORD nError = GetLastError();
    CIniUpdate::CollectFailure(nError != 0 ? nError : ERROR_WRITE_FAULT);
    DebugLog(L"[%s] not written to [%s], error %u\n", pszSection, pszIni, (unsigned)nError);
    return false;
}

// The private-profile functions cut a value to the buffer less one unit and terminate it.
static int ReadText(const WCHAR* pszIni, const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR* pszDefault,
                    WCHAR* pszBuf, size_t cchBuf)
{
    ZPROFILE_SPAN(PROFILE_INI);
    return (int)ReadIniString(pszSection, pszKey, pszDefault, pszBuf, (DWORD)cchBuf, pszIni);
}

static int ReadInt(const WCHAR* pszIni, const WCHAR* pszSection, const WCHAR* pszKey, int nDefault)
{
    ZPROFILE_SPAN(PROFILE_INI);
    return (int)ReadIniInt(pszSection, pszKey, nDefault, pszIni);
}

// Reading takes one pair of enclosing quotes off a value (IniInQuotes); writing such a value adds
// one more pair, so that reading gives back exactly what was written. Every write first makes sure
// that the file is one in which the profile functions keep every character.
static bool WriteText(const WCHAR* pszIni, const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR* pszValue)
{
    PrepareIniForWriting(pszIni);
    size_t n = pszValue != NULL ? wcslen(pszValue) : 0;
    WCHAR* pszQuoted = NULL;
    if (IniInQuotes(pszValue, n))
    {
        pszQuoted = new WCHAR[n + 3];
        if (pszQuoted != NULL)
            SafeFormat(pszQuoted, n + 3, L"%c%s%c", pszValue[0], pszValue, pszValue[0]);
    }
    bool bWritten = Written(
        WritePrivateProfileStringW(pszSection, pszKey, pszQuoted != NULL ? pszQuoted : pszValue, pszIni), pszIni,
        pszSection);
    delete[] pszQuoted;
    return bWritten;
}

static bool WriteNumber(const WCHAR* pszIni, const WCHAR* pszSection, const WCHAR* pszKey, int nValue)
{
    WCHAR sValue[16];
    SafeFormat(sValue, _countof(sValue), L"%d", nValue);
    return WriteText(pszIni, pszSection, pszKey, sValue);
}

// ---- Fields of an editor record: key pszKey in section "Program<index>" ----

// The section name of a record; "Program" and any int fit.
class CSectionName
{
public:
    explicit CSectionName(int nIndex) { SafeFormat(m_sName, _countof(m_sName), L"%s%d", L"Program", nIndex); }
    const WCHAR* Get() const { return m_sName; }
private:
    WCHAR m_sName[32];
};

// Reads a text field into the buffer (empty when missing); gives its length.
static int ReadField(const WCHAR* pszIni, int nIndex, const WCHAR* pszKey, WCHAR* pszBuf, size_t cchBuf)
{
    return ReadText(pszIni, CSectionName(nIndex).Get(), pszKey, L"", pszBuf, cchBuf);
}

// Reads a number field (0 when missing) as the 16-bit value a record holds.
static SHORT ReadShortField(const WCHAR* pszIni, int nIndex, const WCHAR* pszKey)
{
    return (SHORT)(ReadInt(pszIni, CSectionName(nIndex).Get(), pszKey, 0) & 0xFFFF);
}

// Writes a text field; a null value deletes the key.
static bool WriteField(const WCHAR* pszIni, int nIndex, const WCHAR* pszKey, const WCHAR* pszValue)
{
    return WriteText(pszIni, CSectionName(nIndex).Get(), pszKey, pszValue);
}

static bool WriteNumberField(const WCHAR* pszIni, int nIndex, const WCHAR* pszKey, int nValue)
{
    return WriteNumber(pszIni, CSectionName(nIndex).Get(), pszKey, nValue);
}

// ---- Whole sections: a record moved as it stands ----

// A list of texts from the profile functions (the "key=value" lines of a section, or the names
// of the sections), each terminated, and one more terminator at the end. Most fit the buffer
// inside the object; a larger one gets heap memory, up to 1M units (beyond that it is cut).
class CProfileList
{
public:
    CProfileList() : m_pszHeap(NULL) { m_sInline[0] = m_sInline[1] = 0; }
    ~CProfileList() { delete[] m_pszHeap; }
    // The keys of the section, or with null the section names; null when out of memory.
    const WCHAR* Read(const WCHAR* pszIni, const WCHAR* pszSection)
    {
        WCHAR* pszBuf = m_sInline;
        for (DWORD cch = _countof(m_sInline);; cch *= 2)
        {
            pszBuf[0] = pszBuf[1] = 0;
            ZPROFILE_SPAN(PROFILE_INI);
            DWORD n = pszSection != NULL ? ReadIniSection(pszSection, pszBuf, cch, pszIni)
                                         : ReadIniSectionNames(pszBuf, cch, pszIni);
            if (n < cch - 2)
                return pszBuf;
            if (cch >= (1u << 20))
            {
                DebugLog(L"[%s] too large to be read whole: cut\n", pszSection != NULL ? pszSection : L"");
                return pszBuf;
            }
            delete[] m_pszHeap;
            m_pszHeap = pszBuf = new WCHAR[cch * 2];
            if (pszBuf == NULL)
                return NULL;
        }
    }
private:
    WCHAR m_sInline[4096];
    WCHAR* m_pszHeap;
};

// Replaces every key of a record's section with the given keys (a list as CProfileList reads
// it). Shifting records copies whole sections this way, so that a record the reader rejects
// (no name, no path), keys that users added, and values in quotes all move unchanged.
static bool WriteSectionKeys(const WCHAR* pszIni, int nIndex, const WCHAR* pszKeys)
{
    PrepareIniForWriting(pszIni);
    CSectionName name(nIndex);
    bool bWritten = Written(WritePrivateProfileSectionW(name.Get(), pszKeys, pszIni), pszIni, name.Get());
    // No keys leave a section that did not exist absent; a record without keys still needs its
    // header, or "Count" would no longer reach it (see GetCount).
    if (pszKeys[0] == 0)
    {
        bWritten = Written(WritePrivateProfileStringW(name.Get(), KEY_NAME, L"", pszIni), pszIni, name.Get()) &&
                   bWritten;
        bWritten = Written(WritePrivateProfileStringW(name.Get(), KEY_NAME, NULL, pszIni), pszIni, name.Get()) &&
                   bWritten;
    }
    return bWritten;
}

// A record that cannot be read for want of memory is not copied, and the copy gives true: the
// update is not failed for it.
static bool CopySection(const WCHAR* pszIni, int nFrom, int nTo)
{
    CProfileList keys;
    const WCHAR* pszKeys = keys.Read(pszIni, CSectionName(nFrom).Get());
    if (pszKeys == NULL)
    {
        DebugLog(L"Out of memory: Program%d not copied to Program%d\n", nFrom, nTo);
        return true;
    }
    return WriteSectionKeys(pszIni, nTo, pszKeys);
}

static bool ClearSection(const WCHAR* pszIni, int nIndex)
{
    static const WCHAR sNoKeys[2] = {0, 0};
    return WriteSectionKeys(pszIni, nIndex, sNoKeys);
}

CIniConfig::CIniConfig(const WCHAR* pszPath)
{
    SafeCopy(m_sPath, _countof(m_sPath), pszPath != NULL ? pszPath : L"");
    ProgramIniPath();
    PrepareIniForReading(Path());
}

const WCHAR* CIniConfig::Path() const
{
    if (m_sPath[0] != 0)
        return m_sPath;
    const WCHAR* pszCopy = CIniUpdate::OpenCopy();
    return pszCopy != NULL ? pszCopy : g_szIniPath;
}

WCHAR* CIniConfig::GetName(int nIndex)
{
    ReadField(Path(), nIndex, KEY_NAME, m_Item.m_sName, _countof(m_Item.m_sName));
    return m_Item.m_sName;
}

WCHAR* CIniConfig::GetPath(int nIndex)
{
    ReadField(Path(), nIndex, KEY_PATH, m_Item.m_sPath, _countof(m_Item.m_sPath));
    return m_Item.m_sPath;
}

WCHAR* CIniConfig::GetParam(int nIndex)
{
    ReadField(Path(), nIndex, KEY_PARAM, m_Item.m_sParam, _countof(m_Item.m_sParam));
    return m_Item.m_sParam;
}

int CIniConfig::GetMode(int nIndex)
{
    m_Item.m_nMode = ReadShortField(Path(), nIndex, KEY_MODE);
    return m_Item.m_nMode;
}

WCHAR* CIniConfig::GetExtensions(int nIndex)
{
    ReadField(Path(), nIndex, KEY_TYPE, m_Item.m_sExtensions, _countof(m_Item.m_sExtensions));
    return m_Item.m_sExtensions;
}

int CIniConfig::ReadStartDir(int nIndex, WCHAR* pszDir, size_t cchDir)
{
    if (!ZASSERT(pszDir != 0 && cchDir > 0))
        return 0;
    pszDir[0] = 0;
    if (nIndex < 0)
        return 0;
    return ReadField(Path(), nIndex, KEY_START_DIR, pszDir, cchDir);
}

// One more than the highest n of the sections "Program<n>" that exist, 0 when none does, -1
// when out of memory. A section named at or past EDITOR_INDEX_LIMIT (Program2147483646, typed by hand)
// is left out: counting up to it would make every loop over the records run for hours.
static int SectionsEnd(const WCHAR* pszIni)
{
    CProfileList names;
    const WCHAR* pszNames = names.Read(pszIni, NULL);
    if (pszNames == NULL)
        return -1;
    int nEnd = 0;
    for (const WCHAR* p = pszNames; *p != 0; p += wcslen(p) + 1)
    {
        // Only names that CSectionName makes: "Program", then digits without a leading 0.
        if (_wcsnicmp(p, L"Program", 7) != 0 || p[7] < L'0' || p[7] > L'9' || (p[7] == L'0' && p[8] != 0))
            continue;
        long long nIndex = 0;
        const WCHAR* q = p + 7;
        while (*q >= L'0' && *q <= L'9' && nIndex < INT_MAX)
            nIndex = nIndex * 10 + (*q++ - L'0');
        if (*q == 0 && nIndex < EDITOR_INDEX_LIMIT && nIndex + 1 > nEnd)
            nEnd = (int)nIndex + 1;
    }
    return nEnd;
}

// "Count" as written: 0 when missing or empty, -1 when not a number or negative, else its value
// (past INT_MAX when it is that large). The text read goes to sCount.
static long long ReadCountAsWritten(const WCHAR* pszIni, WCHAR* sCount, size_t cchCount)
{
    ReadText(pszIni, SECTION_GENERAL, KEY_COUNT, L"", sCount, cchCount);
    if (sCount[0] == 0)
        return 0;
    const WCHAR* p = sCount;
    if (*p == L'+')
        p++;
    long long nCount = -1;
    if (*p >= L'0' && *p <= L'9')
    {
        nCount = 0;
        while (*p >= L'0' && *p <= L'9' && nCount <= INT_MAX)
            nCount = nCount * 10 + (*p++ - L'0');
    }
    return nCount;
}

// "Count" as written, bounded by the sections that exist: a count past them (2000000000 typed
// by hand) would make every loop over the records run on for nothing, and writing would create
// sections that were never there. A count that is not a number or negative counts every
// section that exists, so that no record is lost. The bound is logged once per run.
int CIniConfig::GetCount()
{
    WCHAR sCount[32];
    long long nCount = ReadCountAsWritten(Path(), sCount, _countof(sCount));
    if (nCount == 0)
        return 0;
    int nEnd = SectionsEnd(Path());
    if (nEnd < 0)
        return nCount > 0 && nCount <= EDITOR_INDEX_LIMIT ? (int)nCount : 0;
    if (nCount >= 0 && nCount <= nEnd)
        return (int)nCount;
    static bool s_bLogged = false;
    if (!s_bLogged)
    {
        s_bLogged = true;
        DebugLog(L"Count [%s] bounded to %d, the sections that exist\n", sCount, nEnd);
    }
    return nEnd;
}

int CIniConfig::GetItem(int nIndex, CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    // The index is checked against "Count" as written. Bounding it by the sections that exist, as
    // GetCount does, would change nothing here: a section that does not exist has no name, and the
    // read below fails for it; so the list of sections is not read for every record.
    WCHAR sCount[32];
    long long nCount = ReadCountAsWritten(Path(), sCount, _countof(sCount));
    if (nIndex < 0 || (nCount >= 0 && nIndex > nCount))
        return 0;
    return ReadRecord(nIndex, pItem);
}

int CIniConfig::ReadRecord(int nIndex, CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0) || nIndex < 0)
        return 0;
    CSectionName section(nIndex);
    CIniSectionKeys keys(Path(), section.Get());
    if (keys.Text(KEY_NAME, pItem->m_sName, _countof(pItem->m_sName)) == 0)
        return 0;
    if (keys.Text(KEY_PATH, pItem->m_sPath, _countof(pItem->m_sPath)) == 0)
        return 0;
    keys.Text(KEY_PARAM, pItem->m_sParam, _countof(pItem->m_sParam));
    pItem->m_nMode = (SHORT)(keys.Int(KEY_MODE, 0) & 0xFFFF);
    keys.Text(KEY_TYPE, pItem->m_sExtensions, _countof(pItem->m_sExtensions));
    pItem->m_bDefault = (nIndex == 0) ? 1 : 0;
    return 1;
}

int CIniConfig::WriteSection(int nSection, const CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    const WCHAR* pszIni = Path();
    bool bWritten = WriteField(pszIni, nSection, KEY_NAME, pItem->m_sName);
    bWritten = WriteField(pszIni, nSection, KEY_PATH, pItem->m_sPath) && bWritten;
    bWritten = WriteField(pszIni, nSection, KEY_PARAM, pItem->m_sParam) && bWritten;
    bWritten = WriteNumberField(pszIni, nSection, KEY_MODE, pItem->m_nMode) && bWritten;
    bWritten = WriteField(pszIni, nSection, KEY_TYPE, pItem->m_sExtensions) && bWritten;
    return bWritten ? 1 : 0;
}

int CIniConfig::SetCount(int nCount)
{
    return WriteNumber(Path(), SECTION_GENERAL, KEY_COUNT, nCount) ? 1 : 0;
}

int CIniConfig::SetItem(int nIndex, const CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    int nResult = 0;
    if (SetAcrossDefaultSlot(nIndex, pItem, &nResult))
        return nResult;
    int nCount = GetCount();
    if (nIndex >= nCount || nIndex < 0)
    {
        // A section past the list may hold keys of an old record: the new one starts clean.
        ClearSection(Path(), nCount);
        SetCount(nCount + 1);
        nIndex = nCount;
    }
    return WriteSection(nIndex, pItem);
}

int CIniConfig::AddItem(const CEditorItem* pItem)
{
    return InsertItem(-1, pItem);
}

// Only slot 0 may be empty: any other index holds a record, readable or not, that moves up.
int CIniConfig::InsertItem(int nIndex, const CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    int nCount = GetCount();
    if ((nIndex > 0 && nIndex < nCount) || (nIndex == 0 && nCount > 0 && GetName(0)[0] != 0))
    {
        for (int k = nCount - 1; k >= nIndex; k--)
            CopySection(Path(), k, k + 1);
        ClearSection(Path(), nIndex);
        WriteSection(nIndex, pItem);
        SetCount(nCount + 1);
        return 1;
    }
    return SetItem(nIndex, pItem);
}

int CIniConfig::RemoveItem(int nIndex)
{
    int nCount = GetCount();
    if (nIndex >= nCount || nIndex < 0)
        return 1;
    if (nIndex > 0)
    {
        for (int k = nIndex + 1; k < nCount; k++)
            CopySection(Path(), k, k - 1);
        nIndex = nCount - 1;
        SetCount(nCount - 1);
    }
    ClearSection(Path(), nIndex);
    return 1;
}

// The moved record travels as its whole section (see WriteSectionKeys). A record without a name
// cannot become the default editor: in slot 0 it would read as an empty slot, and the next
// editor set as default would be written over it. Such a move gives 0 and changes nothing.
int CIniConfig::MoveItem(int nFrom, int nTo)
{
    int nCount = GetCount();
    if (nFrom == nTo || nFrom < 0 || nFrom >= nCount || nTo < 0)
        return 1;
    if (nTo == 0 && GetName(nFrom)[0] == 0)
    {
        DebugLog(L"Program%d has no name: it cannot become the default editor\n", nFrom);
        return 0;
    }
    CProfileList moved;
    const WCHAR* pszMoved = moved.Read(Path(), CSectionName(nFrom).Get());
    if (pszMoved == NULL)
        return 0;
    if (nFrom > nTo)
    {
        if (nTo == 0 && GetName(0)[0] == 0)
            RemoveItem(nFrom);   // the record fills the empty default slot; its gap is closed
        else
        {
            for (int k = nFrom; k > nTo; k--)
                CopySection(Path(), k - 1, k);
        }
    }
    else if (nFrom == 0)
    {
        // The default editor leaves its slot empty and goes in before the record at nTo.
        RemoveItem(0);
        if (nTo < nCount)
        {
            for (int k = nCount - 1; k >= nTo; k--)
                CopySection(Path(), k, k + 1);
        }
        else
            nTo = nCount;
        SetCount(nCount + 1);
    }
    else
    {
        if (nTo >= nCount)
            nTo = nCount - 1;
        for (int k = nFrom; k < nTo; k++)
            CopySection(Path(), k + 1, k);
    }
    // A failed write fails the update under way; 0 is kept for the move refused.
    WriteSectionKeys(Path(), nTo, pszMoved);
    return 1;
}

WCHAR* CIniConfig::AssociateExtension(int nIndex, const WCHAR* pszExt)
{
    if (!ZASSERT_AS(pszExt != 0, "extension != 0"))
        return m_Item.m_sExtensions;
    if (nIndex >= 0)
    {
        // Written only when it changed: rewriting an unchanged list could only lose what the
        // reader took off it (enclosing quotes, a tail past the field).
        size_t nBefore = wcslen(GetExtensions(nIndex));
        AddToExtList(m_Item.m_sExtensions, pszExt);
        if (wcslen(m_Item.m_sExtensions) != nBefore)
            WriteField(Path(), nIndex, KEY_TYPE, m_Item.m_sExtensions);
    }
    return m_Item.m_sExtensions;
}

WCHAR* CIniConfig::DissociateExtension(int nIndex, const WCHAR* pszExt)
{
    if (!ZASSERT_AS(pszExt != 0, "extension != 0"))
        return m_Item.m_sExtensions;
    if (nIndex >= 0)
    {
        GetExtensions(nIndex);
        if (MatchExtList(m_Item.m_sExtensions, pszExt) & MATCH_EXACT)
        {
            RemoveFromExtList(m_Item.m_sExtensions, pszExt);
            WriteField(Path(), nIndex, KEY_TYPE, m_Item.m_sExtensions);
        }
    }
    return m_Item.m_sExtensions;
}

// Index 0, the default editor, takes no part. An exact match ends the search; otherwise a later
// '?' match replaces what was taken, and a '*' match replaces anything but a '*' or mixed match.
int CIniConfig::FindBestEditor(const WCHAR* pszExt)
{
    int nBest = 0;
    int nTaken = 0;
    int nCount = GetCount();
    for (int i = 1; i < nCount; i++)
    {
        int nFlags = MatchExtList(GetExtensions(i), pszExt);
        if (nFlags == 0)
            continue;
        if (nFlags & MATCH_EXACT)
            return i;
        if (((nFlags & MATCH_QMARK) && !(nTaken & MATCH_QMARK)) || !(nTaken & MATCH_STAR))
        {
            nBest = i;
            nTaken = nFlags;
        }
    }
    return nBest;
}

int CIniConfig::GetInt(const WCHAR* pszKey, const WCHAR* pszSection, int nDefault)
{
    return ReadInt(Path(), pszSection, pszKey, nDefault);
}

WCHAR* CIniConfig::GetString(const WCHAR* pszKey, const WCHAR* pszSection, const WCHAR* pszDefault)
{
    ReadText(Path(), pszSection, pszKey, pszDefault, m_Item.m_sExtensions, _countof(m_Item.m_sExtensions));
    return m_Item.m_sExtensions;
}

int CIniConfig::WriteInt(int nValue, const WCHAR* pszKey, const WCHAR* pszSection)
{
    return WriteNumber(Path(), pszSection, pszKey, nValue) ? 1 : 0;
}

int CIniConfig::WriteString(const WCHAR* pszValue, const WCHAR* pszKey, const WCHAR* pszSection)
{
    return WriteText(Path(), pszSection, pszKey, pszValue) ? 1 : 0;
}

// ---- The Settings list written at once ----

// A section's key list (as CProfileList reads it) built line by line in a block of its own.
class CKeyList
{
public:
    CKeyList() : m_psz(NULL), m_nLen(0), m_nCap(0), m_bFailed(false) {}
    ~CKeyList() { FreeBlock(m_psz); }

    void AddLine(const WCHAR* pszLine) { Append(pszLine, wcslen(pszLine) + 1); }
    void AddField(const WCHAR* pszKey, const WCHAR* pszValue)
    {
        WCHAR sQuote[2] = {0, 0};
        // One more pair of quotes, so that reading gives the value back (see WriteText).
        if (IniInQuotes(pszValue, wcslen(pszValue)))
            sQuote[0] = pszValue[0];
        Append(pszKey, wcslen(pszKey));
        Append(L"=", 1);
        Append(sQuote, wcslen(sQuote));
        Append(pszValue, wcslen(pszValue));
        Append(sQuote, wcslen(sQuote) + 1);   // with the line's terminator
    }
    // The list with its final terminator; null when out of memory.
    const WCHAR* Finish()
    {
        static const WCHAR sNone[2] = {0, 0};
        if (m_nLen == 0 && !m_bFailed)
            return sNone;
        Append(sNone, 1);
        return m_bFailed ? NULL : m_psz;
    }

private:
    void Append(const WCHAR* p, size_t n)
    {
        if (m_bFailed || n == 0)
            return;
        if (m_nLen + n > m_nCap)
        {
            size_t nCap = (m_nLen + n) * 2 + 64;
            WCHAR* psz = AllocChars(nCap);
            if (psz == NULL)
            {
                m_bFailed = true;
                return;
            }
            if (m_nLen > 0)
                memcpy(psz, m_psz, m_nLen * sizeof(WCHAR));
            FreeBlock(m_psz);
            m_psz = psz;
            m_nCap = nCap;
        }
        memcpy(m_psz + m_nLen, p, n * sizeof(WCHAR));
        m_nLen += n;
    }
    WCHAR* m_psz;
    size_t m_nLen, m_nCap;
    bool m_bFailed;
};

// The five fields of a record in the order a new section lists them.
static const WCHAR* const s_apszFields[] = {KEY_NAME, KEY_PATH, KEY_PARAM, KEY_MODE, KEY_TYPE};
#define FIELD_COUNT 5

// The field a "key=value" line sets (its key without blanks, in any letter case); -1 for others.
static int FieldOfLine(const WCHAR* pszLine)
{
    const WCHAR* pszEquals = wcschr(pszLine, L'=');
    if (pszEquals == NULL)
        return -1;
    for (int k = 0; k < FIELD_COUNT; k++)
    {
        if (IniLineHasKey(pszLine, pszEquals, s_apszFields[k]))
            return k;
    }
    return -1;
}

// A copy of a section's key list in a block of its own (FreeBlock); null when out of memory.
static WCHAR* CopySectionKeys(const WCHAR* pszIni, int nSection)
{
    CProfileList keys;
    const WCHAR* pszKeys = keys.Read(pszIni, CSectionName(nSection).Get());
    if (pszKeys == NULL)
        return NULL;
    size_t n = 0;
    while (pszKeys[n] != 0)
        n += wcslen(pszKeys + n) + 1;
    WCHAR* pszCopy = AllocChars(n + 1);
    if (pszCopy != NULL)
        memcpy(pszCopy, pszKeys, (n + 1) * sizeof(WCHAR));
    return pszCopy;
}

// The keys row nRow is written with: the section it came from as it stands (pszOld, null for a new
// row) with the fields that differ from the record as loaded (pLoaded) replaced. Sets *pbChanged
// when a field differs. Null when out of memory.
static const WCHAR* ComposeRecord(CKeyList* pList, const WCHAR* pszOld, const CEditorItem* pItem,
                                  const CEditorItem* pLoaded, bool* pbChanged)
{
    WCHAR sMode[16];
    SafeFormat(sMode, _countof(sMode), L"%d", (int)pItem->m_nMode);
    const WCHAR* apszValues[FIELD_COUNT] = {pItem->m_sName, pItem->m_sPath, pItem->m_sParam, sMode, pItem->m_sExtensions};
    bool abChanged[FIELD_COUNT], abWritten[FIELD_COUNT];
    *pbChanged = false;
    for (int k = 0; k < FIELD_COUNT; k++)
    {
        abWritten[k] = false;
        if (pszOld == NULL || pLoaded == NULL)
            abChanged[k] = true;
        else if (k == 3)
            abChanged[k] = pItem->m_nMode != pLoaded->m_nMode;
        else
        {
            const WCHAR* apszLoaded[FIELD_COUNT] = {pLoaded->m_sName, pLoaded->m_sPath, pLoaded->m_sParam, NULL,
                                                    pLoaded->m_sExtensions};
            abChanged[k] = wcscmp(apszValues[k], apszLoaded[k]) != 0;
        }
        *pbChanged = *pbChanged || abChanged[k];
    }
    for (const WCHAR* p = pszOld; p != NULL && *p != 0; p += wcslen(p) + 1)
    {
        // The first line of a changed field takes its new value; a later one was never read.
        int k = FieldOfLine(p);
        if (k >= 0 && abChanged[k] && !abWritten[k])
        {
            pList->AddField(s_apszFields[k], apszValues[k]);
            abWritten[k] = true;
        }
        else
            pList->AddLine(p);
    }
    for (int k = 0; k < FIELD_COUNT; k++)
    {
        if (abChanged[k] && !abWritten[k])
            pList->AddField(s_apszFields[k], apszValues[k]);
    }
    return pList->Finish();
}

static void NoteOutOfMemory(const WCHAR* pszWhat)
{
    CIniUpdate::CollectFailure(ERROR_NOT_ENOUGH_MEMORY);
    DebugLog(L"Out of memory: %s\n", pszWhat);
}

// Reads every section a row came from, before any is written: an earlier row's write may go to a
// later row's section. False when out of memory.
static bool ReadOldSections(const WCHAR* pszIni, const CEditorRow* pRows, int nRows, WCHAR** apszOld)
{
    bool bRead = true;
    for (int i = 0; i < nRows; i++)
    {
        const CEditorRow& row = pRows[i];
        apszOld[i] = NULL;
        if (row.nOrigin >= 0 && row.pLoaded != NULL)
        {
            apszOld[i] = CopySectionKeys(pszIni, row.nOrigin);
            bRead = bRead && apszOld[i] != NULL;
        }
    }
    return bRead;
}

int CIniConfig::WriteList(const CEditorRow* pRows, int nRows)
{
    if (!ZASSERT(pRows != 0 || nRows == 0))
        return 0;
    const WCHAR* pszIni = Path();
    int nOldCount = GetCount();
    WCHAR** apszOld = (WCHAR**)AllocBlock((size_t)(nRows > 0 ? nRows : 1) * sizeof(WCHAR*));
    if (apszOld == NULL)
    {
        NoteOutOfMemory(L"the editor list not written");
        return 0;
    }
    bool bOk = ReadOldSections(pszIni, pRows, nRows, apszOld);
    if (!bOk)
        NoteOutOfMemory(L"the editor list not written");
    for (int i = 0; i < nRows && bOk; i++)
    {
        const CEditorRow& row = pRows[i];
        CKeyList keys;
        bool bChanged = false;
        const WCHAR* pszKeys =
            ComposeRecord(&keys, apszOld[i], &row.item, apszOld[i] != NULL ? row.pLoaded : NULL, &bChanged);
        if (pszKeys == NULL)
        {
            NoteOutOfMemory(L"the editor list not written");
            bOk = false;
        }
        else if (bChanged || row.nOrigin != i)
            bOk = WriteSectionKeys(pszIni, i, pszKeys);
    }
    for (int i = 0; i < nRows; i++)
        FreeBlock(apszOld[i]);
    FreeBlock(apszOld);
    if (!bOk)
        return 0;
    for (int i = nRows; i < nOldCount; i++)
    {
        CSectionName name(i);
        bOk = Written(WritePrivateProfileStringW(name.Get(), NULL, NULL, pszIni), pszIni, name.Get()) && bOk;
    }
    return SetCount(nRows) && bOk ? 1 : 0;
}

// ---- Whole-or-nothing changes ----

// The update whose copy the stores work on, if any.
static CIniUpdate* s_pOpenUpdate = NULL;

const WCHAR* CIniUpdate::OpenCopy()
{
    return s_pOpenUpdate != NULL ? s_pOpenUpdate->m_sCopy : NULL;
}

void CIniUpdate::CollectFailure(DWORD nError)
{
    if (s_pOpenUpdate != NULL && s_pOpenUpdate->m_nFailed++ == 0)
        s_pOpenUpdate->m_nWriteError = nError;
}

CIniUpdate::CIniUpdate() : m_bOwner(false), m_bInPlace(false), m_nError(0), m_nFailed(0), m_nWriteError(0)
{
    m_sIni[0] = 0;
    m_sCopy[0] = 0;
}

CIniUpdate::~CIniUpdate()
{
    if (m_bOwner)
        Abandon();
}

// Whether a new file may be made beside Zorvel.ini: a folder in which only the file itself is
// writable refuses it, and the update then works on a copy in the temporary folder and writes
// the result over the file in place.
static bool CopyCanBeMadeAt(const WCHAR* pszCopy)
{
    HANDLE hFile = g_fileCalls.pfnCreateFileW(pszCopy, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(hFile);
    return true;
}

static bool MakeTempCopyPath(WCHAR* pszCopy, size_t cchCopy)
{
    WCHAR sTemp[PATH_CCH];
    DWORD n = GetTempPathW(_countof(sTemp), sTemp);
    return n > 0 && n < _countof(sTemp) && SafeFormat(sTemp + n, _countof(sTemp) - n, L"%s", L"Zorvel.ini") > 0 &&
           MakeTempPathBeside(sTemp, pszCopy, cchCopy);
}

bool CIniUpdate::Begin()
{
    m_nError = 0;
    if (s_pOpenUpdate != NULL)
        return true;
    SafeCopy(m_sIni, _countof(m_sIni), ProgramIniPath());
    if (m_sIni[0] == 0 || !MakeTempPathBeside(m_sIni, m_sCopy, _countof(m_sCopy)))
    {
        m_nError = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    m_bInPlace = !CopyCanBeMadeAt(m_sCopy);
    if (m_bInPlace)
    {
        DebugLog(L"No new file beside [%s] (error %u): the file is written in place\n", m_sIni, (unsigned)GetLastError());
        if (!MakeTempCopyPath(m_sCopy, _countof(m_sCopy)))
        {
            m_nError = ERROR_FILENAME_EXCED_RANGE;
            return false;
        }
    }
    if (!CopyIniForWriting(m_sIni, m_sCopy))
    {
        m_nError = GetLastError();
        DebugLog(L"No copy of [%s] to write: error %u\n", m_sIni, (unsigned)m_nError);
        return false;
    }
    m_nFailed = 0;
    m_nWriteError = 0;
    s_pOpenUpdate = this;
    m_bOwner = true;
    return true;
}

// The finished copy written over the file itself; false with the reason for GetLastError.
static bool WriteCopyInPlace(const WCHAR* pszCopy, const WCHAR* pszIni)
{
    HANDLE hFile = CreateFileW(pszCopy, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size = {};
    DWORD cb = 0, nRead = 0;
    BYTE* pData = NULL;
    bool bOk = GetFileSizeEx(hFile, &size) && size.QuadPart < 64 * 1024 * 1024;
    if (bOk)
    {
        cb = (DWORD)size.QuadPart;
        pData = (BYTE*)AllocBlock(cb > 0 ? cb : 1);
        bOk = pData != NULL && ReadFile(hFile, pData, cb, &nRead, NULL) && nRead == cb;
    }
    CloseHandle(hFile);
    bOk = bOk && WriteFileInPlace(pszIni, pData, cb);
    DWORD nError = bOk ? 0 : (pData == NULL ? ERROR_NOT_ENOUGH_MEMORY : GetLastError());
    FreeBlock(pData);
    SetLastError(nError != 0 || bOk ? nError : ERROR_READ_FAULT);
    return bOk;
}

bool CIniUpdate::Commit()
{
    if (!m_bOwner)
        return m_nError == 0;
    m_bOwner = false;
    s_pOpenUpdate = NULL;
    // The profile functions let go of the copy before it is renamed.
    FlushIniFile(m_sCopy);
    if (m_nFailed > 0)
    {
        m_nError = m_nWriteError;
        DeleteFileW(m_sCopy);
        DebugLog(L"%d writes failed: [%s] left as it was\n", m_nFailed, m_sIni);
        return false;
    }
    if (!m_bInPlace && !PrepareTempForSwap(m_sCopy, m_sIni))
    {
        // A copy that cannot carry the file's access list would lock its users out.
        DebugLog(L"The copy cannot take the place of [%s] (error %u): the file is written in place\n", m_sIni,
                 (unsigned)GetLastError());
        m_bInPlace = true;
    }
    bool bDone;
    if (m_bInPlace)
    {
        bDone = WriteCopyInPlace(m_sCopy, m_sIni);
        m_nError = GetLastError();
        DeleteFileW(m_sCopy);
    }
    else
    {
        bDone = ReplaceWithTemp(m_sCopy, m_sIni);
        m_nError = GetLastError();
    }
    if (!bDone)
    {
        if (m_nError == 0)
            m_nError = ERROR_WRITE_FAULT;
        DebugLog(L"[%s] could not be replaced: error %u\n", m_sIni, (unsigned)m_nError);
        return false;
    }
    m_nError = 0;
    // What the profile functions (or the image) hold of the old file must not be read again.
    FlushIniFile(m_sIni);
    return true;
}

void CIniUpdate::Abandon()
{
    m_bOwner = false;
    s_pOpenUpdate = NULL;
    FlushIniFile(m_sCopy);
    DeleteFileW(m_sCopy);
}
