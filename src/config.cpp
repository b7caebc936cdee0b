// The editor record, the configuration interface and its INI store "Zorvel.ini".
#include "config.h"

WCHAR g_szIniPath[PATH_CCH];

static const WCHAR* const SECTION_GENERAL = L"General";
static const WCHAR* const KEY_COUNT = L"Count";
static const WCHAR* const KEY_NAME = L"Name";
static const WCHAR* const KEY_PATH = L"Path";
static const WCHAR* const KEY_PARAM = L"Param";
static const WCHAR* const KEY_MODE = L"Mode";
static const WCHAR* const KEY_TYPE = L"Type";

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

// The private-profile functions cut a value to the buffer less one unit and terminate it.
static int ReadText(const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR* pszDefault,
                    WCHAR* pszBuf, size_t cchBuf)
{
    return (int)GetPrivateProfileStringW(pszSection, pszKey, pszDefault, pszBuf, (DWORD)cchBuf, g_szIniPath);
}

static int ReadInt(const WCHAR* pszSection, const WCHAR* pszKey, int nDefault)
{
    return (int)GetPrivateProfileIntW(pszSection, pszKey, nDefault, g_szIniPath);
}

static void WriteText(const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR* pszValue)
{
    WritePrivateProfileStringW(pszSection, pszKey, pszValue, g_szIniPath);
}

static void WriteNumber(const WCHAR* pszSection, const WCHAR* pszKey, int nValue)
{
    WCHAR sValue[16];
    SafeFormat(sValue, _countof(sValue), L"%d", nValue);
    WriteText(pszSection, pszKey, sValue);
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
static int ReadField(int nIndex, const WCHAR* pszKey, WCHAR* pszBuf, size_t cchBuf)
{
    return ReadText(CSectionName(nIndex).Get(), pszKey, L"", pszBuf, cchBuf);
}

// Reads a number field (0 when missing) as the 16-bit value a record holds.
static SHORT ReadShortField(int nIndex, const WCHAR* pszKey)
{
    return (SHORT)(ReadInt(CSectionName(nIndex).Get(), pszKey, 0) & 0xFFFF);
}

// Writes a text field; a null value deletes the key.
static void WriteField(int nIndex, const WCHAR* pszKey, const WCHAR* pszValue)
{
    WriteText(CSectionName(nIndex).Get(), pszKey, pszValue);
}

static void WriteNumberField(int nIndex, const WCHAR* pszKey, int nValue)
{
    WriteNumber(CSectionName(nIndex).Get(), pszKey, nValue);
}

// The folder of the running executable followed by "Zorvel.ini". A folder so deep that the name
// does not fit in PATH_CCH units falls back to its short (8.3) form; when even that does not
// fit, the path stays empty rather than naming some other file, and every read gives defaults.
static void InitIniPath()
{
    const DWORD cchModule = 32768;
    WCHAR* pszModule = (WCHAR*)HeapAlloc(GetProcessHeap(), 0, cchModule * sizeof(WCHAR));
    if (pszModule == NULL)
        return;
    DWORD n = GetModuleFileNameW(NULL, pszModule, cchModule);
    if (n > 0 && n < cchModule)
    {
        WCHAR* pszSlash = wcsrchr(pszModule, L'\\');
        if (pszSlash != NULL)
            pszSlash[1] = 0;
        const WCHAR* pszFile = L"Zorvel.ini";
        size_t nDir = wcslen(pszModule);
        if (nDir + wcslen(pszFile) >= _countof(g_szIniPath))
        {
            WCHAR* pszShort = (WCHAR*)HeapAlloc(GetProcessHeap(), 0, cchModule * sizeof(WCHAR));
            if (pszShort != NULL)
            {
                DWORD nShort = GetShortPathNameW(pszModule, pszShort, cchModule);
                if (nShort > 0 && nShort < cchModule)
                {
                    SafeCopy(pszModule, cchModule, pszShort);
                    nDir = wcslen(pszModule);
                }
                HeapFree(GetProcessHeap(), 0, pszShort);
            }
        }
        if (nDir + wcslen(pszFile) < _countof(g_szIniPath))
            SafeFormat(g_szIniPath, _countof(g_szIniPath), L"%s%s", pszModule, pszFile);
        else
            DebugLog(L"INI path too long [%s]\n", pszModule);
    }
    HeapFree(GetProcessHeap(), 0, pszModule);
}

CIniConfig::CIniConfig()
{
    if (g_szIniPath[0] == 0)
        InitIniPath();
}

WCHAR* CIniConfig::GetName(int nIndex)
{
    ReadField(nIndex, KEY_NAME, m_Item.m_sName, _countof(m_Item.m_sName));
    return m_Item.m_sName;
}

WCHAR* CIniConfig::GetPath(int nIndex)
{
    ReadField(nIndex, KEY_PATH, m_Item.m_sPath, _countof(m_Item.m_sPath));
    return m_Item.m_sPath;
}

WCHAR* CIniConfig::GetParam(int nIndex)
{
    ReadField(nIndex, KEY_PARAM, m_Item.m_sParam, _countof(m_Item.m_sParam));
    return m_Item.m_sParam;
}

int CIniConfig::GetMode(int nIndex)
{
    m_Item.m_nMode = ReadShortField(nIndex, KEY_MODE);
    return m_Item.m_nMode;
}

WCHAR* CIniConfig::GetExtensions(int nIndex)
{
    ReadField(nIndex, KEY_TYPE, m_Item.m_sExtensions, _countof(m_Item.m_sExtensions));
    return m_Item.m_sExtensions;
}

int CIniConfig::GetCount()
{
    return ReadInt(SECTION_GENERAL, KEY_COUNT, 0);
}

int CIniConfig::GetItem(int nIndex, CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    // Unsigned, so that every negative index fails.
    if ((unsigned)nIndex > (unsigned)GetCount())
        return 0;
    if (ReadField(nIndex, KEY_NAME, pItem->m_sName, _countof(pItem->m_sName)) == 0)
        return 0;
    if (ReadField(nIndex, KEY_PATH, pItem->m_sPath, _countof(pItem->m_sPath)) == 0)
        return 0;
    ReadField(nIndex, KEY_PARAM, pItem->m_sParam, _countof(pItem->m_sParam));
    pItem->m_nMode = ReadShortField(nIndex, KEY_MODE);
    ReadField(nIndex, KEY_TYPE, pItem->m_sExtensions, _countof(pItem->m_sExtensions));
    pItem->m_bDefault = (nIndex == 0) ? 1 : 0;
    return 1;
}

int CIniConfig::WriteSection(int nSection, const CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    WriteField(nSection, KEY_NAME, pItem->m_sName);
    WriteField(nSection, KEY_PATH, pItem->m_sPath);
    WriteField(nSection, KEY_PARAM, pItem->m_sParam);
    WriteNumberField(nSection, KEY_MODE, pItem->m_nMode);
    WriteField(nSection, KEY_TYPE, pItem->m_sExtensions);
    return 1;
}

int CIniConfig::SetCount(int nCount)
{
    WriteNumber(SECTION_GENERAL, KEY_COUNT, nCount);
    return 1;
}

// Copies the record at nFrom to section nTo. The record is read into a fresh one: when the read
// fails part-way, the copy gets empty fields, never fields left over from another record.
static void CopySection(CIniConfig* pIni, int nFrom, int nTo)
{
    CEditorItem item;
    pIni->GetItem(nFrom, &item);
    pIni->WriteSection(nTo, &item);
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
        SetCount(nCount + 1);
        nIndex = nCount;
    }
    return WriteSection(nIndex, pItem);
}

int CIniConfig::AddItem(const CEditorItem* pItem)
{
    return InsertItem(-1, pItem);
}

int CIniConfig::InsertItem(int nIndex, const CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    int nCount = GetCount();
    if (nIndex >= 0 && nIndex < nCount && GetName(nIndex)[0] != 0)
    {
        for (int k = nCount - 1; k >= nIndex; k--)
            CopySection(this, k, k + 1);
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
            CopySection(this, k, k - 1);
        nIndex = nCount - 1;
        SetCount(nCount - 1);
    }
    WriteField(nIndex, KEY_NAME, NULL);
    WriteField(nIndex, KEY_PATH, NULL);
    WriteField(nIndex, KEY_PARAM, NULL);
    WriteField(nIndex, KEY_MODE, NULL);
    WriteField(nIndex, KEY_TYPE, NULL);
    return 1;
}

int CIniConfig::MoveItem(int nFrom, int nTo)
{
    if (nFrom == nTo)
        return 1;
    CEditorItem item;
    GetItem(nFrom, &item);
    if (nFrom > nTo)
    {
        if (nTo == 0 && GetName(0)[0] == 0)
        {
            // The record fills the empty default slot; the gap it leaves is closed.
            RemoveItem(nFrom);
            WriteSection(0, &item);
        }
        else
        {
            for (int k = nFrom; k > nTo; k--)
                CopySection(this, k - 1, k);
            WriteSection(nTo, &item);
        }
    }
    else
    {
        if (nFrom == 0)
        {
            // The default editor leaves its slot empty and becomes an ordinary editor.
            RemoveItem(0);
            item.m_bDefault = 0;
            InsertItem(nTo, &item);
            return 1;
        }
        for (int k = nFrom; k < nTo; k++)
            CopySection(this, k + 1, k);
        WriteSection(nTo, &item);
    }
    return 1;
}

WCHAR* CIniConfig::AssociateExtension(int nIndex, const WCHAR* extension)
{
    if (!ZASSERT(extension != 0))
        return m_Item.m_sExtensions;
    if (nIndex >= 0)
    {
        GetExtensions(nIndex);
        AddToExtList(m_Item.m_sExtensions, extension);
        WriteField(nIndex, KEY_TYPE, m_Item.m_sExtensions);
    }
    return m_Item.m_sExtensions;
}

WCHAR* CIniConfig::DissociateExtension(int nIndex, const WCHAR* extension)
{
    if (!ZASSERT(extension != 0))
        return m_Item.m_sExtensions;
    if (nIndex >= 0)
    {
        GetExtensions(nIndex);
        if (MatchExtList(m_Item.m_sExtensions, extension) & MATCH_EXACT)
        {
            RemoveFromExtList(m_Item.m_sExtensions, extension);
            WriteField(nIndex, KEY_TYPE, m_Item.m_sExtensions);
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
    return ReadInt(pszSection, pszKey, nDefault);
}

WCHAR* CIniConfig::GetString(const WCHAR* pszKey, const WCHAR* pszSection, const WCHAR* pszDefault)
{
    ReadText(pszSection, pszKey, pszDefault, m_Item.m_sExtensions, _countof(m_Item.m_sExtensions));
    return m_Item.m_sExtensions;
}

int CIniConfig::WriteInt(int nValue, const WCHAR* pszKey, const WCHAR* pszSection)
{
    WriteNumber(pszSection, pszKey, nValue);
    return 1;
}

int CIniConfig::WriteString(const WCHAR* pszValue, const WCHAR* pszKey, const WCHAR* pszSection)
{
    WriteText(pszSection, pszKey, pszValue);
    return 1;
}
