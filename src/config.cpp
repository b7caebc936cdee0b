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
    SafeCopy(m_Item.m_sName, NAME_CCH, pszName);
    return m_Item.m_sName;
}

WCHAR* CConfig::SetPath(const WCHAR* pszPath)
{
    SafeCopy(m_Item.m_sPath, PATH_CCH, pszPath);
    return m_Item.m_sPath;
}

WCHAR* CConfig::SetParam(const WCHAR* pszParam)
{
    SafeCopy(m_Item.m_sParam, PATH_CCH, pszParam);
    return m_Item.m_sParam;
}

int CConfig::SetMode(int nMode)
{
    m_Item.m_nMode = (SHORT)(nMode & 0xFFFF);
    return m_Item.m_nMode;
}

WCHAR* CConfig::SetExtensions(const WCHAR* pszExtensions)
{
    SafeCopy(m_Item.m_sExtensions, EXTS_CCH, pszExtensions);
    return m_Item.m_sExtensions;
}

// ---- INI store ----

// "Program" followed by the index.
static void SectionName(WCHAR* pszSection, size_t cch, int nIndex)
{
    SafeFormat(pszSection, cch, L"%s%d", L"Program", nIndex);
}

// The private-profile functions cut a value to the buffer less one unit and terminate it.
static int ReadText(const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR* pszDefault,
                    WCHAR* pszBuf, int cchBuf)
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
    SafeFormat(sValue, 16, L"%d", nValue);
    WriteText(pszSection, pszKey, sValue);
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
        if (nDir + wcslen(pszFile) >= PATH_CCH)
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
        if (nDir + wcslen(pszFile) < PATH_CCH)
            SafeFormat(g_szIniPath, PATH_CCH, L"%s%s", pszModule, pszFile);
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
    WCHAR sSection[32];
    SectionName(sSection, 32, nIndex);
    ReadText(sSection, KEY_NAME, L"", m_Item.m_sName, NAME_CCH);
    return m_Item.m_sName;
}

WCHAR* CIniConfig::GetPath(int nIndex)
{
    WCHAR sSection[32];
    SectionName(sSection, 32, nIndex);
    ReadText(sSection, KEY_PATH, L"", m_Item.m_sPath, PATH_CCH);
    return m_Item.m_sPath;
}

WCHAR* CIniConfig::GetParam(int nIndex)
{
    WCHAR sSection[32];
    SectionName(sSection, 32, nIndex);
    ReadText(sSection, KEY_PARAM, L"", m_Item.m_sParam, PATH_CCH);
    return m_Item.m_sParam;
}

int CIniConfig::GetMode(int nIndex)
{
    WCHAR sSection[32];
    SectionName(sSection, 32, nIndex);
    m_Item.m_nMode = (SHORT)(ReadInt(sSection, KEY_MODE, 0) & 0xFFFF);
    return m_Item.m_nMode;
}

WCHAR* CIniConfig::GetExtensions(int nIndex)
{
    WCHAR sSection[32];
    SectionName(sSection, 32, nIndex);
    ReadText(sSection, KEY_TYPE, L"", m_Item.m_sExtensions, EXTS_CCH);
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
    WCHAR sSection[32];
    SectionName(sSection, 32, nIndex);
    if (ReadText(sSection, KEY_NAME, L"", pItem->m_sName, NAME_CCH) == 0)
        return 0;
    if (ReadText(sSection, KEY_PATH, L"", pItem->m_sPath, PATH_CCH) == 0)
        return 0;
    ReadText(sSection, KEY_PARAM, L"", pItem->m_sParam, PATH_CCH);
    pItem->m_nMode = (SHORT)(ReadInt(sSection, KEY_MODE, 0) & 0xFFFF);
    ReadText(sSection, KEY_TYPE, L"", pItem->m_sExtensions, EXTS_CCH);
    pItem->m_bDefault = (nIndex == 0) ? 1 : 0;
    return 1;
}

int CIniConfig::WriteSection(int nSection, const CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    WCHAR sSection[32];
    SectionName(sSection, 32, nSection);
    WriteText(sSection, KEY_NAME, pItem->m_sName);
    WriteText(sSection, KEY_PATH, pItem->m_sPath);
    WriteText(sSection, KEY_PARAM, pItem->m_sParam);
    WriteNumber(sSection, KEY_MODE, pItem->m_nMode);
    WriteText(sSection, KEY_TYPE, pItem->m_sExtensions);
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
    if (nIndex == 0 && pItem->m_bDefault == 0)
    {
        RemoveItem(0);
        return InsertItem(1, pItem);
    }
    if (nIndex != 0 && pItem->m_bDefault == 1)
    {
        RemoveItem(nIndex);
        return InsertItem(0, pItem);
    }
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
    WCHAR sSection[32];
    SectionName(sSection, 32, nIndex);
    WriteText(sSection, KEY_NAME, NULL);
    WriteText(sSection, KEY_PATH, NULL);
    WriteText(sSection, KEY_PARAM, NULL);
    WriteText(sSection, KEY_MODE, NULL);
    WriteText(sSection, KEY_TYPE, NULL);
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
        WCHAR sSection[32];
        SectionName(sSection, 32, nIndex);
        ReadText(sSection, KEY_TYPE, L"", m_Item.m_sExtensions, EXTS_CCH);
        AddToExtList(m_Item.m_sExtensions, extension);
        WriteText(sSection, KEY_TYPE, m_Item.m_sExtensions);
    }
    return m_Item.m_sExtensions;
}

WCHAR* CIniConfig::DissociateExtension(int nIndex, const WCHAR* extension)
{
    if (!ZASSERT(extension != 0))
        return m_Item.m_sExtensions;
    if (nIndex >= 0)
    {
        WCHAR sSection[32];
        SectionName(sSection, 32, nIndex);
        ReadText(sSection, KEY_TYPE, L"", m_Item.m_sExtensions, EXTS_CCH);
        if (MatchExtList(m_Item.m_sExtensions, extension) & MATCH_EXACT)
        {
            RemoveFromExtList(m_Item.m_sExtensions, extension);
            WriteText(sSection, KEY_TYPE, m_Item.m_sExtensions);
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
    ReadText(pszSection, pszKey, pszDefault, m_Item.m_sExtensions, EXTS_CCH);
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
