// The Settings list written to the INI file (CListConfig::LoadFromIni, then edits through the
// list-view store, then CIniConfig::WriteList): records move as whole sections with the keys users
// added, untouched records keep values longer than a dialog field, only the fields the user changed
// are replaced. And CIniUpdate: a change of the file made whole or not at all.
#include <gtest/gtest.h>
#include "configlist.h"
#include "inifile.h"
#include "menusupport.h"
#include "testsupport.h"
#include <functional>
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

} // namespace
