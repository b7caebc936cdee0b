// The Settings list written to the INI file (CListConfig::LoadFromIni, then edits through the
// list-view store, then CIniConfig::WriteList): records move as whole sections with the keys users
// added, untouched records keep values longer than a dialog field, only the fields the user changed
// are replaced. And CIniUpdate: a change of the file made whole or not at all.
#include <gtest/gtest.h>
#include "configlist.h"
#include "inifile.h"
#include "menusupport.h"
#include "pathutil.h"
#include "testsupport.h"
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Keys = zt::IniKeys;

// A list view as the Settings dialog has it, in a window of its own.
class ListWindow
{
public:
    ListWindow()
    {
        m_hWnd = CreateWindowExW(0, L"STATIC", L"list host", WS_POPUP, 0, 0, 600, 300, NULL, NULL, NULL, NULL);
        m_hList = zt::CreateSettingsList(m_hWnd, 600, 300);
    }
    ~ListWindow() { DestroyWindow(m_hWnd); }
    HWND List() const { return m_hList; }
private:
    HWND m_hWnd = NULL;
    HWND m_hList = NULL;
};

CEditorItem Record(const std::wstring& sName, const std::wstring& sPath, const std::wstring& sParam = L"",
                   int nMode = 0, const std::wstring& sType = L"", SHORT bDefault = 0)
{
    CEditorItem r;
    SafeCopy(r.m_sName, NAME_CCH, sName.c_str());
    SafeCopy(r.m_sPath, PATH_CCH, sPath.c_str());
    SafeCopy(r.m_sParam, PATH_CCH, sParam.c_str());
    SafeCopy(r.m_sExtensions, EXTS_CCH, sType.c_str());
    r.m_nMode = (SHORT)nMode;
    r.m_bDefault = bDefault;
    return r;
}

const std::wstring kLongType = [] {
    std::wstring s;
    for (int i = 0; s.size() < EXTS_CCH + 100; i++)
        s += L"x" + std::to_wstring(i) + L",";
    return s;
}();

// The records of the cases: a default editor and three more, each with keys of its own.
Keys Def() { return {{L"Name", L"Def"}, {L"Path", L"C:\\d.exe"}, {L"Param", L""}, {L"Mode", L"0"}, {L"Type", L""}, {L"Icon", L"d.ico"}}; }
Keys A() { return {{L"Comment", L"mine"}, {L"Name", L"A"}, {L"Path", L"C:\\a.exe"}, {L"Param", L"\"q r\""}, {L"Mode", L"1"}, {L"Type", L"txt,"}}; }
Keys B() { return {{L"Name", L"B"}, {L"Path", L"C:\\b.exe"}, {L"Type", kLongType}, {L"Icon", L"b.ico"}}; }
Keys C() { return {{L"Name", L"C"}, {L"Path", L"C:\\c.exe"}, {L"Param", L"-c"}, {L"Mode", L"0"}, {L"Type", L"c,"}}; }
Keys Placeholder() { return {{L"Name", L""}, {L"Path", L""}, {L"Param", L""}, {L"Mode", L"0"}, {L"Type", L""}}; }

Keys With(Keys keys, const std::wstring& sKey, const std::wstring& sValue)
{
    for (auto& kv : keys)
        if (kv.first == sKey)
        {
            kv.second = sValue;
            return keys;
        }
    keys.push_back({sKey, sValue});
    return keys;
}

struct WriteCase
{
    const char* pszName;
    std::function<void(CListConfig&)> edit;
    std::vector<Keys> expected;   // Program0, Program1, ...; "Count" is their number
};

const WriteCase s_aCases[] = {
    {"NothingChangedLeavesEveryRecordAsItStands", [](CListConfig&) {}, {Def(), A(), B(), C()}},
    {"AMovedRowTakesItsOwnKeysAlong", [](CListConfig& l) { l.MoveItem(3, 1); }, {Def(), C(), A(), B()}},
    {"ARemovedRowTakesItsKeysAway", [](CListConfig& l) { l.RemoveItem(1); }, {Def(), B(), C()}},
    {"TheRemovedDefaultLeavesAPlaceholderWithoutItsKeys", [](CListConfig& l) { l.RemoveItem(0); },
     {Placeholder(), A(), B(), C()}},
    {"AChangedFieldIsReplacedInPlaceTheOthersStand",
     [](CListConfig& l) {
         CEditorItem r = Record(L"A", L"C:\\a.exe", L"-new", 1, L"txt,");
         l.SetItem(1, &r);
     },
     {Def(), With(A(), L"Param", L"-new"), B(), C()}},
    {"AChangedValueInQuotesIsWrittenSoThatItReadsBack",
     [](CListConfig& l) {
         CEditorItem r = Record(L"'C'", L"C:\\c.exe", L"-c", 0, L"c,");
         l.SetItem(3, &r);
     },
     {Def(), A(), B(), With(C(), L"Name", L"''C''")}},
    {"AFieldAbsentFromTheSectionIsAddedWhenSet",
     [](CListConfig& l) {
         CEditorItem r = Record(L"B", L"C:\\b.exe", L"-b", 0, L"");
         SafeCopy(r.m_sExtensions, EXTS_CCH, l.GetExtensions(2));   // the cut list, untouched
         l.SetItem(2, &r);
     },
     {Def(), A(), With(B(), L"Param", L"-b"), C()}},
    {"ARowAddedInTheDialogGetsTheFiveFields",
     [](CListConfig& l) {
         CEditorItem r = Record(L"New", L"C:\\n.exe", L"-n", 1, L"n,");
         l.AddItem(&r);
     },
     {Def(), A(), B(), C(), {{L"Name", L"New"}, {L"Path", L"C:\\n.exe"}, {L"Param", L"-n"}, {L"Mode", L"1"}, {L"Type", L"n,"}}}},
    {"ARecordModifiedIntoTheDefaultPlaceKeepsItsKeys",
     [](CListConfig& l) {
         l.RemoveItem(0);
         CEditorItem r = Record(L"C", L"C:\\c.exe", L"-c", 0, L"c,", 1);
         l.SetItem(3, &r);
     },
     {C(), A(), B()}},
    {"RowsRotatedAllTheWayRound",
     [](CListConfig& l) {
         l.MoveItem(0, 3);
         l.MoveItem(0, 3);
     },
     {B(), C(), Def(), A()}},
};

class SettingsWriteTest : public ::testing::TestWithParam<WriteCase>
{
protected:
    zt::IniScope m_ini;

    void WriteFile(const std::vector<Keys>& records)
    {
        std::vector<zt::IniSection> secs = {{L"General", {{L"Count", std::to_wstring(records.size())}}}};
        for (size_t i = 0; i < records.size(); i++)
            secs.push_back({L"Program" + std::to_wstring(i), records[i]});
        secs.push_back({L"Options", {{L"Tooltips", L"0"}}});
        ASSERT_TRUE(zt::WriteIniText(m_ini.Ini(), zt::IniText(secs), zt::IniEncoding::Utf16));
    }
    // Every "Program<n>" section of the file in order of n, its keys as they stand.
    std::vector<Keys> Records(std::wstring* psCount)
    {
        std::vector<zt::IniSection> file = zt::ParseIniFile(m_ini.Ini());
        *psCount = L"";
        for (const auto& kv : zt::SectionKeys(file, L"General"))
            if (kv.first == L"Count")
                *psCount = kv.second;
        std::vector<Keys> out;
        for (const zt::IniSection& s : file)
        {
            if (_wcsnicmp(s.sName.c_str(), L"Program", 7) != 0)
                continue;
            size_t n = (size_t)_wtoi(s.sName.c_str() + 7);
            if (out.size() <= n)
                out.resize(n + 1);
            out[n] = s.keys;
        }
        return out;
    }
};

std::string Show(const std::vector<Keys>& records)
{
    std::string s;
    for (size_t i = 0; i < records.size(); i++)
    {
        s += "Program" + std::to_string(i) + ":";
        for (const auto& kv : records[i])
            s += " " + zt::ToUtf8(kv.first) + "=" + zt::ToUtf8(kv.second.substr(0, 40));
        s += "\n";
    }
    return s;
}

TEST_P(SettingsWriteTest, FileHoldsTheRecordsAsExpected)
{
    const WriteCase& c = GetParam();
    WriteFile({Def(), A(), B(), C()});
    ListWindow window;
    CListConfig list(window.List());
    CIniConfig ini;
    ASSERT_EQ(1, list.LoadFromIni(&ini));
    c.edit(list);
    ASSERT_EQ(1, list.WriteTo(&ini));
    std::wstring sCount;
    std::vector<Keys> got = Records(&sCount);
    EXPECT_EQ(std::to_wstring(c.expected.size()), sCount);
    EXPECT_EQ(Show(c.expected), Show(got));
    EXPECT_EQ(c.expected, got);
    EXPECT_EQ(L"0", m_ini.Read(L"Options", L"Tooltips")) << "other sections stay";
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsWriteTest, ::testing::ValuesIn(s_aCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.pszName); });

// A record that reads as unreadable (no path) is shown and written back as it stands.
TEST(SettingsWrite, ARowReadOnlyInPartIsWrittenBackWhole)
{
    zt::IniScope scope;
    ASSERT_TRUE(zt::WriteIniText(scope.Ini(),
                                 L"[General]\r\nCount=3\r\n[Program0]\r\nName=D\r\nPath=C:\\d.exe\r\n"
                                 L"[Program1]\r\nName=NoPath\r\nMode=1\r\nType=np,\r\nOwn=1\r\n"
                                 L"[Program2]\r\nName=E\r\nPath=C:\\e.exe\r\n",
                                 zt::IniEncoding::Utf16));
    ListWindow window;
    CListConfig list(window.List());
    CIniConfig ini;
    ASSERT_EQ(1, list.LoadFromIni(&ini));
    EXPECT_EQ(1, list.GetMode(1));
    list.MoveItem(1, 2);
    ASSERT_EQ(1, list.WriteTo(&ini));
    Keys want = {{L"Name", L"NoPath"}, {L"Mode", L"1"}, {L"Type", L"np,"}, {L"Own", L"1"}};
    EXPECT_EQ(want, zt::SectionKeys(zt::ParseIniFile(scope.Ini()), L"Program2"));
    EXPECT_EQ(L"E", scope.Read(L"Program1", L"Name"));
}

// Without memory for the rows, nothing of the list is written and the update fails with the
// reason: the file keeps every record.
TEST(SettingsWrite, RowsWithoutMemoryWriteNothingAndFailTheUpdate)
{
    zt::IniScope scope;
    ASSERT_TRUE(scope.Write({{L"Def", L"C:\\d.exe"}, {L"A", L"C:\\a.exe"}, {L"B", L"C:\\b.exe"}}));
    std::string sBefore = zt::ReadBytes(scope.Ini());
    ListWindow window;
    CListConfig list(window.List());
    {
        CIniConfig ini;
        ASSERT_EQ(1, list.LoadFromIni(&ini));
    }
    list.RemoveItem(1);
    CIniUpdate update;
    ASSERT_TRUE(update.Begin());
    bool bFailed;
    {
        CIniConfig ini;
        zt::FailAllocation fail(1);
        EXPECT_EQ(0, list.WriteTo(&ini));
        bFailed = fail.Failed();
    }
    EXPECT_TRUE(bFailed);
    EXPECT_FALSE(update.Commit());
    EXPECT_EQ((DWORD)ERROR_NOT_ENOUGH_MEMORY, update.Error());
    EXPECT_EQ(sBefore, zt::ReadBytes(scope.Ini()));
}

// ---- Whole or nothing ----

class IniUpdateFailureTest : public ::testing::TestWithParam<zt::FileObstacle>
{
};

// Files of the folder whose names end in ".tmp": copies left behind.
int TempFilesIn(const std::wstring& sDir)
{
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((sDir + L"*.tmp").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    int n = 0;
    do
        n++;
    while (FindNextFileW(h, &fd));
    FindClose(h);
    return n;
}

TEST_P(IniUpdateFailureTest, FileIsLeftAsItWasAndTheReasonIsKept)
{
    zt::IniScope scope;
    ASSERT_TRUE(scope.Write({{L"Def", L"C:\\d.exe"}, {L"A", L"C:\\a.exe"}, {L"B", L"C:\\b.exe"}}));
    std::string sBefore = zt::ReadBytes(scope.Ini());
    std::wstring sPath = g_szIniPath;
    HANDLE hHeld = GetParam().Set(scope.Ini());

    CIniUpdate update;
    bool bDone = update.Begin();
    if (bDone)
    {
        CIniConfig ini;
        ini.RemoveItem(1);
        ini.WriteString(L"x", L"Key", L"Other");
        bDone = update.Commit();
    }
    EXPECT_FALSE(bDone);
    EXPECT_NE(0u, update.Error());
    EXPECT_EQ(sPath, std::wstring(g_szIniPath)) << "the store names the file again";

    zt::ClearFileObstacle(scope.Ini(), hHeld);
    EXPECT_EQ(sBefore, zt::ReadBytes(scope.Ini()));
    EXPECT_EQ(0, TempFilesIn(scope.Dir())) << "no copy is left behind";

    // Once nothing stands in the way, the same change goes through.
    CIniUpdate again;
    ASSERT_TRUE(again.Begin());
    {
        CIniConfig ini;
        ini.RemoveItem(1);
    }
    EXPECT_TRUE(again.Commit());
    EXPECT_EQ(std::vector<std::wstring>({L"Def", L"B"}), scope.Names());
    EXPECT_EQ(0, TempFilesIn(scope.Dir()));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, IniUpdateFailureTest, ::testing::ValuesIn(zt::FileObstacles()),
                         [](const ::testing::TestParamInfo<zt::FileObstacle>& info) { return std::string(info.param.pszName); });

TEST(IniUpdate, UpdateBegunInsideAnotherIsCommittedWithIt)
{
    zt::IniScope scope;
    ASSERT_TRUE(scope.Write({{L"Def", L"C:\\d.exe"}, {L"A", L"C:\\a.exe"}}));
    CIniUpdate outer;
    ASSERT_TRUE(outer.Begin());
    {
        CIniUpdate inner;
        ASSERT_TRUE(inner.Begin());
        CIniConfig ini;
        ini.RemoveItem(1);
        EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(std::vector<std::wstring>({L"Def", L"A"}), scope.Names()) << "nothing reaches the file before the outer commit";
    EXPECT_TRUE(outer.Commit());
    EXPECT_EQ(std::vector<std::wstring>({L"Def"}), scope.Names());
}

TEST(IniUpdate, AnUpdateNotCommittedLeavesNoTrace)
{
    zt::IniScope scope;
    ASSERT_TRUE(scope.Write({{L"Def", L"C:\\d.exe"}, {L"A", L"C:\\a.exe"}}));
    std::string sBefore = zt::ReadBytes(scope.Ini());
    {
        CIniUpdate update;
        ASSERT_TRUE(update.Begin());
        CIniConfig ini;
        ini.RemoveItem(1);
    }
    EXPECT_EQ(sBefore, zt::ReadBytes(scope.Ini()));
    EXPECT_EQ(0, TempFilesIn(scope.Dir()));
    EXPECT_EQ(scope.Ini(), std::wstring(g_szIniPath));
}

// A file without the UTF-16 mark is written as UTF-16 through the copy, its original kept as
// "Zorvel.ini.bak" beside it, not beside the copy.
TEST(IniUpdate, AnAnsiFileIsConvertedThroughTheCopy)
{
    zt::IniScope scope;
    ASSERT_TRUE(zt::WriteIniText(scope.Ini(), L"[General]\r\nCount=1\r\n[Program0]\r\nName=Caf\x00e9\r\nPath=C:\\c.exe\r\n",
                                 zt::IniEncoding::Ansi));
    std::string sOriginal = zt::ReadBytes(scope.Ini());
    CIniUpdate update;
    ASSERT_TRUE(update.Begin());
    {
        CIniConfig ini;
        ini.WriteString(L"\x0416", L"Key", L"Other");
    }
    ASSERT_TRUE(update.Commit());
    std::string sNow = zt::ReadBytes(scope.Ini());
    ASSERT_GE(sNow.size(), 2u);
    EXPECT_EQ("\xFF\xFE", sNow.substr(0, 2));
    EXPECT_EQ(L"Caf\x00e9", scope.Read(L"Program0", L"Name"));
    EXPECT_EQ(L"\x0416", scope.Read(L"Other", L"Key"));
    EXPECT_EQ(sOriginal, zt::ReadBytes(scope.Ini() + L".bak"));
    EXPECT_EQ(0, TempFilesIn(scope.Dir()));
}


// ---- The swap as Windows answers it ----

// The file calls of the swap, recorded in order ("flush <path>", "move <from>", "time <path>",
// "write <path>"), with the answers a test wants where this Wine answers otherwise than Windows.
class FileCallLog
{
public:
    FileCallLog() : m_saved(g_fileCalls)
    {
        s_pLog = this;
        g_fileCalls = {Create, Write, Flush, SetTime, Move};
    }
    ~FileCallLog()
    {
        g_fileCalls = m_saved;
        s_pLog = NULL;
    }
    std::vector<std::wstring> calls;
    std::wstring sRefuseNewIn;     // CREATE_NEW in this folder is refused (access denied)
    std::wstring sFailWriteTo;     // the first write to this file takes half and fails (disk full)
    FILETIME ftCreationGiven = {};
    int Count(const std::wstring& sCall) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == sCall ? 1 : 0;
        return n;
    }
    int IndexOf(const std::wstring& sCall) const
    {
        for (size_t i = 0; i < calls.size(); i++)
            if (calls[i] == sCall)
                return (int)i;
        return -1;
    }
    // The kind of file a path names: "ini", "copy" (a .tmp beside it or in the temporary folder).
    static std::wstring Kind(const std::wstring& sPath)
    {
        if (sPath.size() > 4 && sPath.compare(sPath.size() - 4, 4, L".tmp") == 0)
            return L"copy";
        return sPath == g_szIniPath ? L"ini" : sPath;
    }
private:
    static HANDLE WINAPI Create(LPCWSTR psz, DWORD nAccess, DWORD nShare, LPSECURITY_ATTRIBUTES pSa, DWORD nHow,
                                DWORD nFlags, HANDLE hTemplate)
    {
        std::wstring sPath = psz;
        const std::wstring& sDir = s_pLog->sRefuseNewIn;
        if (nHow == CREATE_NEW && !sDir.empty() && sPath.compare(0, sDir.size(), sDir) == 0)
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        HANDLE h = s_pLog->m_saved.pfnCreateFileW(psz, nAccess, nShare, pSa, nHow, nFlags, hTemplate);
        if (h != INVALID_HANDLE_VALUE)
            s_pLog->m_handles[h] = Kind(sPath);
        return h;
    }
    static BOOL WINAPI Write(HANDLE h, LPCVOID p, DWORD cb, LPDWORD pn, LPOVERLAPPED po)
    {
        std::wstring sKind = s_pLog->m_handles[h];
        s_pLog->calls.push_back(L"write " + sKind);
        if (!s_pLog->sFailWriteTo.empty() && Kind(s_pLog->sFailWriteTo) == sKind)
        {
            s_pLog->sFailWriteTo.clear();
            s_pLog->m_saved.pfnWriteFile(h, p, cb / 2, pn, po);
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        return s_pLog->m_saved.pfnWriteFile(h, p, cb, pn, po);
    }
    static BOOL WINAPI Flush(HANDLE h)
    {
        s_pLog->calls.push_back(L"flush " + s_pLog->m_handles[h]);
        return s_pLog->m_saved.pfnFlushFileBuffers(h);
    }
    // This Wine cannot set a creation time (the call succeeds, the time stays): what the call
    // was given is what Windows keeps.
    static BOOL WINAPI SetTime(HANDLE h, const FILETIME* pCreation, const FILETIME* pAccess, const FILETIME* pWrite)
    {
        s_pLog->calls.push_back(L"time " + s_pLog->m_handles[h]);
        if (pCreation != NULL)
            s_pLog->ftCreationGiven = *pCreation;
        return s_pLog->m_saved.pfnSetFileTime(h, pCreation, pAccess, pWrite);
    }
    static BOOL WINAPI Move(LPCWSTR pszFrom, LPCWSTR pszTo, DWORD nFlags)
    {
        s_pLog->calls.push_back(L"move " + Kind(pszFrom));
        return s_pLog->m_saved.pfnMoveFileExW(pszFrom, pszTo, nFlags);
    }
    static FileCallLog* s_pLog;
    FileCalls m_saved;
    std::map<HANDLE, std::wstring> m_handles;
};
FileCallLog* FileCallLog::s_pLog = NULL;

// The menu's usual edit, through one whole update: record 1 removed.
bool RemoveFirstEditor()
{
    CIniUpdate update;
    if (!update.Begin())
        return false;
    {
        CIniConfig ini;
        ini.RemoveItem(1);
    }
    return update.Commit();
}

struct IniScopeWithThree : public ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(scope.Write({{L"Def", L"C:\\d.exe"}, {L"A", L"C:\\a.exe"}, {L"B", L"C:\\b.exe"}}));
        sBefore = zt::ReadBytes(scope.Ini());
    }
    zt::IniScope scope;
    std::string sBefore;
};

// The file held by another program that shares reading, writing and deleting (a scanner reading
// the file just written): a handle of this process's other thread counts as another program's
// for sharing; this Wine, like Windows, refuses the rename while it is open.
struct HeldCase
{
    const char* pszName;
    DWORD nHeldMs;
    bool bSaved;
};

class IniSwapHeldTest : public IniScopeWithThree, public ::testing::WithParamInterface<HeldCase>
{
};

struct Holder
{
    std::wstring sPath;
    DWORD nMs;
    HANDLE hOpened;   // set once the file is held
};

DWORD WINAPI HoldFile(void* pv)
{
    Holder* p = (Holder*)pv;
    HANDLE h = CreateFileW(p->sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, 0, NULL);
    SetEvent(p->hOpened);
    Sleep(p->nMs);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    return h != INVALID_HANDLE_VALUE ? 0 : 1;
}

TEST_P(IniSwapHeldTest, RenameIsTriedAgainWhileTheFileIsHeld)
{
    FileCallLog log;
    Holder holder = {scope.Ini(), GetParam().nHeldMs, CreateEventW(NULL, TRUE, FALSE, NULL)};
    HANDLE hThread = CreateThread(NULL, 0, HoldFile, &holder, 0, NULL);
    ASSERT_NE(nullptr, hThread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(holder.hOpened, 5000));

    CIniUpdate update;
    ASSERT_TRUE(update.Begin());
    {
        CIniConfig ini;
        ini.RemoveItem(1);
    }
    bool bSaved = update.Commit();
    DWORD nError = update.Error();
    WaitForSingleObject(hThread, INFINITE);
    DWORD nHolderExit = 1;
    GetExitCodeThread(hThread, &nHolderExit);
    CloseHandle(hThread);
    CloseHandle(holder.hOpened);
    ASSERT_EQ(0u, nHolderExit) << "the file was held";

    EXPECT_GT(log.Count(L"move copy"), 1) << "the first rename is refused while the file is held";
    EXPECT_EQ(GetParam().bSaved, bSaved);
    if (GetParam().bSaved)
        EXPECT_EQ(std::vector<std::wstring>({L"Def", L"B"}), scope.Names());
    else
    {
        EXPECT_TRUE(nError == ERROR_ACCESS_DENIED || nError == ERROR_SHARING_VIOLATION) << nError;
        EXPECT_EQ(sBefore, zt::ReadBytes(scope.Ini()));
    }
    EXPECT_EQ(0, TempFilesIn(scope.Dir()));
}

const HeldCase s_aHeld[] = {
    {"LetGoAfter200ms", 200, true},
    {"HeldPastTheRetryWindow", FILE_SWAP_RETRY_MS + 1500, false},
};

INSTANTIATE_TEST_SUITE_P(Held, IniSwapHeldTest, ::testing::ValuesIn(s_aHeld),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.pszName); });

// The file's access list as bytes, or empty when the file system keeps none.
std::string AccessList(const std::wstring& sPath)
{
    DWORD cb = 0;
    GetFileSecurityW(sPath.c_str(), DACL_SECURITY_INFORMATION, NULL, 0, &cb);
    std::string s(cb, '\0');
    if (cb == 0 || !GetFileSecurityW(sPath.c_str(), DACL_SECURITY_INFORMATION, (PSECURITY_DESCRIPTOR)&s[0], cb, &cb))
        return "";
    return s;
}

// Gives the file an access list of its own: Users may modify it, nobody else is named.
bool GiveUsersModify(const std::wstring& sPath)
{
    BYTE abSid[SECURITY_MAX_SID_SIZE];
    DWORD cbSid = sizeof(abSid);
    BYTE abAcl[256];
    SECURITY_DESCRIPTOR sd;
    return CreateWellKnownSid(WinBuiltinUsersSid, NULL, abSid, &cbSid) &&
           InitializeAcl((PACL)abAcl, sizeof(abAcl), ACL_REVISION) &&
           AddAccessAllowedAce((PACL)abAcl, ACL_REVISION, FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE, abSid) &&
           InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&sd, TRUE, (PACL)abAcl, FALSE) &&
           SetFileSecurityW(sPath.c_str(), DACL_SECURITY_INFORMATION, &sd);
}

// A rename gives the file the copy's own access list and marks; this Wine keeps a file's access
// list (SetFileSecurityW is read back by GetFileSecurityW), so that part is checked as it is.
TEST_F(IniScopeWithThree, SwapKeepsTheAccessListMarksAndCreationTime)
{
    ASSERT_TRUE(GiveUsersModify(scope.Ini()));
    const DWORD nMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(scope.Ini().c_str(), nMarks));
    std::string sAcl = AccessList(scope.Ini());
    ASSERT_FALSE(sAcl.empty());
    std::wstring sFresh = scope.Dir() + L"fresh.txt";
    ASSERT_TRUE(zt::WriteTextFile(sFresh, "x"));
    ASSERT_NE(sAcl, AccessList(sFresh)) << "a new file in the folder has another list, so the check can fail";
    WIN32_FILE_ATTRIBUTE_DATA before;
    ASSERT_TRUE(GetFileAttributesExW(scope.Ini().c_str(), GetFileExInfoStandard, &before));

    FileCallLog log;
    ASSERT_TRUE(RemoveFirstEditor());
    EXPECT_EQ(std::vector<std::wstring>({L"Def", L"B"}), scope.Names());
    EXPECT_EQ(sAcl, AccessList(scope.Ini()));
    EXPECT_EQ(nMarks, GetFileAttributesW(scope.Ini().c_str()));
    EXPECT_EQ(0, CompareFileTime(&before.ftCreationTime, &log.ftCreationGiven));
    int nTime = log.IndexOf(L"time copy");
    EXPECT_GE(nTime, 0) << "the creation time is given to the copy";
    EXPECT_LT(nTime, log.IndexOf(L"move copy"));
    SetFileAttributesW(scope.Ini().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A rename in one folder may reach the disk before the data it names: after a power cut the
// name would give a file of zeros.
TEST_F(IniScopeWithThree, CopyIsFlushedBeforeItIsRenamed)
{
    FileCallLog log;
    ASSERT_TRUE(RemoveFirstEditor());
    int nFlush = log.IndexOf(L"flush copy");
    int nMove = log.IndexOf(L"move copy");
    ASSERT_GE(nFlush, 0);
    ASSERT_GE(nMove, 0);
    EXPECT_LT(nFlush, nMove);
}

bool FileIdentity(const std::wstring& sPath, BY_HANDLE_FILE_INFORMATION* pInfo)
{
    HANDLE h = CreateFileW(sPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool bOk = GetFileInformationByHandle(h, pInfo) != 0;
    CloseHandle(h);
    return bOk;
}

// A folder in which only Zorvel.ini may be written (Wine running as root ignores the rights:
// the new file is refused through the seam, as Windows refuses it).
TEST_F(IniScopeWithThree, FolderThatTakesNoNewFileIsWrittenInPlace)
{
    BY_HANDLE_FILE_INFORMATION idBefore = {}, idAfter = {};
    ASSERT_TRUE(FileIdentity(scope.Ini(), &idBefore));
    FileCallLog log;
    log.sRefuseNewIn = scope.Dir();
    ASSERT_TRUE(RemoveFirstEditor());
    EXPECT_EQ(std::vector<std::wstring>({L"Def", L"B"}), scope.Names());
    EXPECT_EQ(0, log.Count(L"move copy"));
    EXPECT_GE(log.IndexOf(L"flush ini"), log.IndexOf(L"write ini"));
    ASSERT_TRUE(FileIdentity(scope.Ini(), &idAfter));
    EXPECT_EQ(idBefore.nFileIndexLow, idAfter.nFileIndexLow) << "the same file, written in place";
    EXPECT_EQ(idBefore.nFileIndexHigh, idAfter.nFileIndexHigh);
    EXPECT_EQ(0, TempFilesIn(scope.Dir()));
}

TEST_F(IniScopeWithThree, FailedWriteInPlaceIsReportedAndTheOldContentPutBack)
{
    FileCallLog log;
    log.sRefuseNewIn = scope.Dir();
    log.sFailWriteTo = scope.Ini();
    CIniUpdate update;
    ASSERT_TRUE(update.Begin());
    {
        CIniConfig ini;
        ini.RemoveItem(1);
    }
    EXPECT_FALSE(update.Commit()) << "half a file is never reported as saved";
    EXPECT_EQ((DWORD)ERROR_DISK_FULL, update.Error());
    EXPECT_EQ(2, log.Count(L"write ini")) << "the failed write, then the old bytes";
    EXPECT_EQ(sBefore, zt::ReadBytes(scope.Ini()));
    EXPECT_EQ(0, TempFilesIn(scope.Dir()));
}

} // namespace
