// The INI store: every operation checked against the sections of the file afterwards, the
// default-slot rules, shifting of records, the best-editor rule and extension association.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "config.h"
#include <ostream>
#include <string>
#include <vector>

namespace {

const wchar_t* const kMissing = L"<missing>";

// A record whose every field is derived from its name, so that a section shows which record
// it holds and whether any field was mixed up.
CEditorItem Rec(const std::wstring& sName, SHORT bDefault = 0)
{
    CEditorItem item;
    item.m_bDefault = bDefault;
    item.m_nMode = (SHORT)(sName.size() % 2);
    SafeCopy(item.m_sName, NAME_CCH, sName.c_str());
    SafeCopy(item.m_sPath, PATH_CCH, (L"C:\\ed\\" + sName + L".exe").c_str());
    SafeCopy(item.m_sParam, PATH_CCH, (L"-p " + sName).c_str());
    SafeCopy(item.m_sExtensions, EXTS_CCH, (sName + L",").c_str());
    return item;
}

class IniStoreTest : public ::testing::Test
{
protected:
    zt::TempDir m_dir{L"ini"};
    WCHAR m_sOld[PATH_CCH];

    void SetUp() override
    {
        SafeCopy(m_sOld, PATH_CCH, g_szIniPath);
        SafeCopy(g_szIniPath, PATH_CCH, m_dir.File(L"Zorvel.ini").c_str());
    }
    void TearDown() override { SafeCopy(g_szIniPath, PATH_CCH, m_sOld); }

    static std::wstring SectionOf(int n) { return L"Program" + std::to_wstring(n); }

    std::wstring Raw(const std::wstring& sSection, const wchar_t* pszKey)
    {
        WCHAR sBuf[1024];
        GetPrivateProfileStringW(sSection.c_str(), pszKey, kMissing, sBuf, 1024, g_szIniPath);
        return sBuf;
    }
    void WriteRaw(const std::wstring& sSection, const wchar_t* pszKey, const std::wstring& sValue)
    {
        WritePrivateProfileStringW(sSection.c_str(), pszKey, sValue.c_str(), g_szIniPath);
    }

    // Writes the records straight into the file, "" for an empty default slot, and Count.
    void Seed(const std::vector<std::wstring>& names)
    {
        for (size_t i = 0; i < names.size(); i++)
        {
            if (names[i].empty())
                continue;
            CEditorItem r = Rec(names[i]);
            std::wstring s = SectionOf((int)i);
            WriteRaw(s, L"Name", r.m_sName);
            WriteRaw(s, L"Path", r.m_sPath);
            WriteRaw(s, L"Param", r.m_sParam);
            WriteRaw(s, L"Mode", std::to_wstring(r.m_nMode));
            WriteRaw(s, L"Type", r.m_sExtensions);
        }
        WriteRaw(L"General", L"Count", std::to_wstring(names.size()));
    }

    // What a section holds: the five keys joined, or "" when none of them is there.
    std::wstring Section(int n)
    {
        std::wstring s = SectionOf(n);
        std::wstring sAll;
        bool bAny = false;
        for (const wchar_t* pszKey : {L"Name", L"Path", L"Param", L"Mode", L"Type"})
        {
            std::wstring v = Raw(s, pszKey);
            bAny = bAny || v != kMissing;
            sAll += v + L"|";
        }
        return bAny ? sAll : L"";
    }
    static std::wstring Expected(const std::wstring& sName)
    {
        if (sName.empty())
            return L"";
        CEditorItem r = Rec(sName);
        return std::wstring(r.m_sName) + L"|" + r.m_sPath + L"|" + r.m_sParam + L"|" +
               std::to_wstring(r.m_nMode) + L"|" + r.m_sExtensions + L"|";
    }

    // The file must hold exactly these records in Program0.., with Count = their number, and the
    // sections in nEmptyFrom..nEmptyTo-1 (past the list) must have lost their keys.
    void ExpectList(const std::vector<std::wstring>& names, int nEmptyTo = 0)
    {
        EXPECT_EQ(std::to_wstring(names.size()), Raw(L"General", L"Count"));
        for (size_t i = 0; i < names.size(); i++)
            EXPECT_EQ(Expected(names[i]), Section((int)i)) << "section " << i;
        for (int i = (int)names.size(); i < nEmptyTo; i++)
            EXPECT_EQ(L"", Section(i)) << "section " << i << " past the list";
    }
};

TEST_F(IniStoreTest, FreshFileAddItemBecomesTheDefault)
{
    CIniConfig ini;
    EXPECT_EQ(0, ini.GetCount());
    CEditorItem r = Rec(L"Notes");
    EXPECT_EQ(1, ini.AddItem(&r));
    ExpectList({L"Notes"});

    CEditorItem back;
    ASSERT_EQ(1, ini.GetItem(0, &back));
    EXPECT_EQ(1, back.m_bDefault);
    EXPECT_STREQ(L"Notes", back.m_sName);
    EXPECT_STREQ(L"-p Notes", back.m_sParam);
    EXPECT_STREQ(L"Notes,", back.m_sExtensions);
}

TEST_F(IniStoreTest, AddItemAppendsOrMakesTheDefault)
{
    Seed({L"r0", L"r1"});
    CIniConfig ini;
    CEditorItem r2 = Rec(L"r2");
    ini.AddItem(&r2);
    ExpectList({L"r0", L"r1", L"r2"});

    // A default record pushes the old default editor to index 1.
    CEditorItem d = Rec(L"dd", 1);
    ini.AddItem(&d);
    ExpectList({L"dd", L"r0", L"r1", L"r2"});

    // ... and fills an empty default slot without moving anything.
    ini.RemoveItem(0);
    CEditorItem e = Rec(L"ee", 1);
    ini.AddItem(&e);
    ExpectList({L"ee", L"r0", L"r1", L"r2"});
}

TEST_F(IniStoreTest, GetItemRules)
{
    Seed({L"", L"r1", L"r2"});
    WriteRaw(SectionOf(3), L"Name", L"beyond");
    WriteRaw(SectionOf(3), L"Path", L"C:\\b.exe");
    WriteRaw(SectionOf(2), L"Mode", L"65537");
    CIniConfig ini;
    CEditorItem item;
    EXPECT_EQ(0, ini.GetItem(0, &item));   // empty default slot
    ASSERT_EQ(1, ini.GetItem(1, &item));
    EXPECT_EQ(0, item.m_bDefault);
    EXPECT_STREQ(L"r1", item.m_sName);
    ASSERT_EQ(1, ini.GetItem(2, &item));
    EXPECT_EQ(1, item.m_nMode);            // low 16 bits of 65537
    EXPECT_EQ(1, ini.GetMode(2));
    // Index == Count reads the section just past the list; beyond it and negative fail.
    EXPECT_EQ(1, ini.GetItem(3, &item));
    EXPECT_EQ(0, ini.GetItem(4, &item));
    EXPECT_EQ(0, ini.GetItem(-1, &item));

    // A name without a path fails.
    WriteRaw(SectionOf(1), L"Path", L"");
    EXPECT_EQ(0, ini.GetItem(1, &item));
}

TEST_F(IniStoreTest, NegativeModeIsSignExtended)
{
    Seed({L"r0"});
    WriteRaw(SectionOf(0), L"Mode", L"65535");
    CIniConfig ini;
    EXPECT_EQ(-1, ini.GetMode(0));
    EXPECT_EQ(-1, ini.m_Item.m_nMode);
    CEditorItem item = Rec(L"m");
    item.m_nMode = -2;
    ini.WriteSection(5, &item);
    EXPECT_EQ(L"-2", Raw(SectionOf(5), L"Mode"));
    EXPECT_EQ(L"1", Raw(L"General", L"Count"));   // WriteSection leaves Count alone
}

TEST_F(IniStoreTest, LongValuesAreCutToTheirFields)
{
    Seed({L"r0"});
    WriteRaw(SectionOf(0), L"Name", std::wstring(300, L'n'));
    WriteRaw(SectionOf(0), L"Path", std::wstring(400, L'p'));
    WriteRaw(SectionOf(0), L"Param", std::wstring(400, L'q'));
    WriteRaw(SectionOf(0), L"Type", std::wstring(900, L't'));
    CIniConfig ini;
    CEditorItem item;
    ASSERT_EQ(1, ini.GetItem(0, &item));
    EXPECT_EQ(std::wstring(127, L'n'), item.m_sName);
    EXPECT_EQ(std::wstring(259, L'p'), item.m_sPath);
    EXPECT_EQ(std::wstring(259, L'q'), item.m_sParam);
    EXPECT_EQ(std::wstring(511, L't'), item.m_sExtensions);
    EXPECT_EQ(std::wstring(127, L'n'), ini.GetName(0));
    EXPECT_EQ(std::wstring(511, L't'), ini.GetExtensions(0));
    EXPECT_EQ(std::wstring(511, L't'), ini.GetString(L"Type", SectionOf(0).c_str(), L""));

    // The record setters cut likewise.
    EXPECT_EQ(std::wstring(127, L'x'), ini.SetName(std::wstring(200, L'x').c_str()));
    EXPECT_EQ(std::wstring(259, L'y'), ini.SetPath(std::wstring(300, L'y').c_str()));
    EXPECT_EQ(std::wstring(259, L'z'), ini.SetParam(std::wstring(300, L'z').c_str()));
    EXPECT_EQ(std::wstring(511, L'e'), ini.SetExtensions(std::wstring(600, L'e').c_str()));
    EXPECT_EQ(1, ini.SetMode(65537));
    EXPECT_EQ(-1, ini.SetMode(0xFFFF));
}

TEST_F(IniStoreTest, RemoveItemClosesTheGapAndEmptiesTheLastSection)
{
    Seed({L"r0", L"r1", L"r2", L"r3"});
    CIniConfig ini;
    EXPECT_EQ(1, ini.RemoveItem(1));
    ExpectList({L"r0", L"r2", L"r3"}, 4);
}

TEST_F(IniStoreTest, RemoveItemZeroEmptiesTheSlotAndKeepsCount)
{
    Seed({L"r0", L"r1", L"r2"});
    CIniConfig ini;
    EXPECT_EQ(1, ini.RemoveItem(0));
    ExpectList({L"", L"r1", L"r2"});
    CEditorItem item;
    EXPECT_EQ(0, ini.GetItem(0, &item));
}

TEST_F(IniStoreTest, RemoveItemOutOfRangeChangesNothing)
{
    Seed({L"r0", L"r1"});
    CIniConfig ini;
    EXPECT_EQ(1, ini.RemoveItem(2));
    EXPECT_EQ(1, ini.RemoveItem(-1));
    ExpectList({L"r0", L"r1"});
}

TEST_F(IniStoreTest, InsertItemShiftsOrDelegatesToSetItem)
{
    Seed({L"r0", L"r1", L"r2"});
    CIniConfig ini;
    CEditorItem n = Rec(L"new");
    EXPECT_EQ(1, ini.InsertItem(0, &n));   // non-empty slot 0: everything moves up
    ExpectList({L"new", L"r0", L"r1", L"r2"});

    CEditorItem m = Rec(L"mid");
    ini.InsertItem(2, &m);
    ExpectList({L"new", L"r0", L"mid", L"r1", L"r2"});

    CEditorItem t = Rec(L"tail");
    ini.InsertItem(99, &t);                // beyond the list: appended
    ExpectList({L"new", L"r0", L"mid", L"r1", L"r2", L"tail"});
}

// "StartDir" is no field of the record: it stays with its editor through the edits of the store
// that move, insert, remove or rewrite records, and ReadStartDir finds it where the record is.
TEST_F(IniStoreTest, StartDirStaysWithItsRecord)
{
    Seed({L"r0", L"r1", L"r2", L"r3"});
    for (int i = 0; i < 4; i++)
        WriteRaw(SectionOf(i), L"StartDir", L"%P" + std::to_wstring(i));
    CIniConfig ini;
    auto ExpectStartDirs = [&](const std::vector<std::wstring>& want, const char* pszStep) {
        for (size_t i = 0; i < want.size(); i++)
        {
            WCHAR s[PATH_CCH];
            EXPECT_EQ((int)want[i].size(), ini.ReadStartDir((int)i, s, PATH_CCH)) << pszStep << " " << i;
            EXPECT_EQ(want[i], s) << pszStep << " " << i;
        }
    };
    ini.MoveItem(3, 1);
    ExpectStartDirs({L"%P0", L"%P3", L"%P1", L"%P2"}, "move");
    CEditorItem n = Rec(L"new");
    ini.InsertItem(1, &n);
    ExpectStartDirs({L"%P0", L"", L"%P3", L"%P1", L"%P2"}, "insert");
    ini.RemoveItem(2);
    ExpectStartDirs({L"%P0", L"", L"%P1", L"%P2"}, "remove");
    CEditorItem r = Rec(L"r1x");
    ini.SetItem(2, &r);
    ExpectStartDirs({L"%P0", L"", L"%P1", L"%P2"}, "set");
    WCHAR s[PATH_CCH];
    EXPECT_EQ(0, ini.ReadStartDir(-1, s, PATH_CCH));
    EXPECT_EQ(0, ini.ReadStartDir(9, s, PATH_CCH));
    EXPECT_EQ(L'\0', s[0]);
}

TEST_F(IniStoreTest, InsertItemIntoAnEmptyDefaultSlot)
{
    Seed({L"", L"r1"});
    CIniConfig ini;
    // An ordinary record at the empty slot 0 goes to index 1 and the slot stays empty.
    CEditorItem n = Rec(L"ord");
    ini.InsertItem(0, &n);
    ExpectList({L"", L"ord", L"r1"});
    // A default record fills the empty slot in place.
    CEditorItem d = Rec(L"def", 1);
    ini.InsertItem(0, &d);
    ExpectList({L"def", L"ord", L"r1"});
}

TEST_F(IniStoreTest, SetItemDefaultSlotRules)
{
    Seed({L"r0", L"r1", L"r2", L"r3"});
    CIniConfig ini;
    // An ordinary record over slot 0: the slot becomes empty and the record goes to index 1.
    CEditorItem a = Rec(L"aa");
    EXPECT_EQ(1, ini.SetItem(0, &a));
    ExpectList({L"", L"aa", L"r1", L"r2", L"r3"});

    // A default record at index 3 removes index 3 and becomes the default.
    CEditorItem d = Rec(L"dd", 1);
    EXPECT_EQ(1, ini.SetItem(3, &d));
    ExpectList({L"dd", L"aa", L"r1", L"r3"}, 5);

    // Once more with a filled slot 0: the previous default editor becomes index 1.
    CEditorItem e = Rec(L"ee", 1);
    ini.SetItem(2, &e);
    ExpectList({L"ee", L"dd", L"aa", L"r3"}, 5);

    // In place, and appended for an index out of range.
    CEditorItem x = Rec(L"xx");
    ini.SetItem(2, &x);
    ExpectList({L"ee", L"dd", L"xx", L"r3"});
    CEditorItem y = Rec(L"yy");
    ini.SetItem(-1, &y);
    ExpectList({L"ee", L"dd", L"xx", L"r3", L"yy"});
    CEditorItem z = Rec(L"zz", 1);
    ini.SetItem(0, &z);                    // default record at slot 0: in place
    ExpectList({L"zz", L"dd", L"xx", L"r3", L"yy"});
}

TEST_F(IniStoreTest, SetItemOfAnOrdinaryRecordIntoAnEmptyStore)
{
    CIniConfig ini;
    CEditorItem a = Rec(L"aa");
    ini.SetItem(0, &a);
    ExpectList({L"aa"});
}

TEST_F(IniStoreTest, WritingAWholeListAsTheSettingsDialogDoes)
{
    Seed({L"r0", L"r1", L"r2", L"r3", L"r4"});
    CIniConfig ini;
    std::vector<std::wstring> names = {L"n0", L"n1", L"n2"};
    for (int i = 0; i < (int)names.size(); i++)
    {
        CEditorItem r = Rec(names[i], i == 0 ? 1 : 0);
        ini.SetItem(i, &r);
    }
    for (int k = ini.GetCount(); k >= (int)names.size(); k--)
        ini.RemoveItem(k);
    ExpectList(names, 5);
}

struct MoveCase
{
    const char* pszName;
    std::vector<std::wstring> before;
    int nFrom;
    int nTo;
    std::vector<std::wstring> after;
    int nEmptyTo;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class IniMoveItemTest : public IniStoreTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(IniMoveItemTest, MovesAsTheDefaultSlotRulesSay)
{
    const MoveCase& c = GetParam();
    Seed(c.before);
    CIniConfig ini;
    EXPECT_EQ(1, ini.MoveItem(c.nFrom, c.nTo));
    ExpectList(c.after, c.nEmptyTo);
}

const MoveCase kMoveCases[] = {
    {"SameIndex", {L"r0", L"r1"}, 1, 1, {L"r0", L"r1"}, 0},
    // Towards the front.
    {"ToFilledDefault", {L"r0", L"r1", L"r2", L"r3"}, 2, 0, {L"r2", L"r0", L"r1", L"r3"}, 0},
    {"ToEmptyDefault", {L"", L"r1", L"r2", L"r3", L"r4"}, 3, 0, {L"r3", L"r1", L"r2", L"r4"}, 5},
    {"FrontWithinList", {L"r0", L"r1", L"r2", L"r3"}, 3, 1, {L"r0", L"r3", L"r1", L"r2"}, 0},
    {"FrontWithEmptyDefaultNotToZero", {L"", L"r1", L"r2", L"r3"}, 3, 1, {L"", L"r3", L"r1", L"r2"}, 0},
    // Towards the end.
    {"DefaultAway", {L"r0", L"r1", L"r2", L"r3"}, 0, 2, {L"", L"r1", L"r0", L"r2", L"r3"}, 0},
    {"DefaultToLast", {L"r0", L"r1", L"r2"}, 0, 2, {L"", L"r1", L"r0", L"r2"}, 0},
    {"DefaultPastTheEnd", {L"r0", L"r1"}, 0, 5, {L"", L"r1", L"r0"}, 0},
    {"EndWithinList", {L"r0", L"r1", L"r2", L"r3"}, 1, 3, {L"r0", L"r2", L"r3", L"r1"}, 0},
    {"EndWithEmptyDefault", {L"", L"r1", L"r2", L"r3"}, 1, 2, {L"", L"r2", L"r1", L"r3"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniMoveItemTest, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.pszName); });

TEST_F(IniStoreTest, ShiftingNeverCopiesStaleFieldsOfAnotherRecord)
{
    // Program2 has a name but no path: its read fails after the name. Shifting it must not give
    // it the path, parameters or extensions of the record read before it.
    Seed({L"r0", L"r1", L"", L"r3"});
    WriteRaw(SectionOf(2), L"Name", L"broken");
    CIniConfig ini;
    CEditorItem n = Rec(L"new");
    ini.InsertItem(1, &n);
    EXPECT_EQ(L"5", Raw(L"General", L"Count"));
    EXPECT_EQ(Expected(L"r3"), Section(4));
    EXPECT_EQ(L"broken", Raw(SectionOf(3), L"Name"));
    EXPECT_EQ(kMissing, Raw(SectionOf(3), L"Path"));
    EXPECT_EQ(kMissing, Raw(SectionOf(3), L"Param"));
    EXPECT_EQ(kMissing, Raw(SectionOf(3), L"Type"));
    EXPECT_EQ(Expected(L"r1"), Section(2));
    EXPECT_EQ(Expected(L"new"), Section(1));
}

TEST_F(IniStoreTest, PlainKeyAccess)
{
    CIniConfig ini;
    EXPECT_EQ(16, ini.GetInt(L"MaxFiles", L"Options", 16));
    EXPECT_STREQ(L"English", ini.GetString(L"Language", L"Options", L"English"));
    ini.WriteInt(-7, L"MaxFiles", L"Options");
    ini.WriteString(L"Russian", L"Language", L"Options");
    EXPECT_EQ(L"-7", Raw(L"Options", L"MaxFiles"));
    EXPECT_EQ(-7, ini.GetInt(L"MaxFiles", L"Options", 16));
    EXPECT_STREQ(L"Russian", ini.GetString(L"Language", L"Options", L""));
    ini.SetCount(12);
    EXPECT_EQ(L"12", Raw(L"General", L"Count"));
    // Another object sees the value at once: nothing is cached.
    CIniConfig other;
    other.WriteInt(3, L"Position", L"Options");
    EXPECT_EQ(3, ini.GetInt(L"Position", L"Options", 0));
}

TEST_F(IniStoreTest, AssociateAndDissociateEditTheFile)
{
    Seed({L"r0", L"r1"});
    WriteRaw(SectionOf(1), L"Type", L"txt,log");
    CIniConfig ini;
    EXPECT_STREQ(L"txt,log,ini,", ini.AssociateExtension(1, L"ini"));
    EXPECT_EQ(L"txt,log,ini,", Raw(SectionOf(1), L"Type"));
    EXPECT_STREQ(L"txt,log,ini,", ini.AssociateExtension(1, L"TXT"));   // already there
    EXPECT_STREQ(L"txt,ini,", ini.DissociateExtension(1, L"log"));
    EXPECT_EQ(L"txt,ini,", Raw(SectionOf(1), L"Type"));
    // Only an exact element is removed; a wildcard match leaves the key untouched.
    WriteRaw(SectionOf(1), L"Type", L"t?t, *");
    EXPECT_STREQ(L"t?t, *", ini.DissociateExtension(1, L"txt"));
    EXPECT_EQ(L"t?t, *", Raw(SectionOf(1), L"Type"));
    // A negative index touches nothing.
    ini.AssociateExtension(-1, L"doc");
    ini.DissociateExtension(-1, L"txt");
    EXPECT_EQ(L"t?t, *", Raw(SectionOf(1), L"Type"));
    // A full list is not grown past its field.
    std::wstring sFull;
    while (sFull.size() < 505)
        sFull += L"abcd,";
    WriteRaw(SectionOf(1), L"Type", sFull);
    EXPECT_EQ(sFull, ini.AssociateExtension(1, L"longext"));
    EXPECT_EQ(sFull, Raw(SectionOf(1), L"Type"));
}

struct BestCase
{
    std::vector<std::wstring> lists;   // editors 1, 2, ...
    const wchar_t* pszExt;
    int nBest;
};

TEST_F(IniStoreTest, BestEditorRule)
{
    const BestCase cases[] = {
        {{L"*", L"t?t", L"*"}, L"txt", 3},
        {{L"*", L"*"}, L"txt", 1},
        {{L"t?t", L"txt,"}, L"txt", 2},
        {{L"doc", L"pdf"}, L"txt", 0},
        {{L"t?t", L"?xt"}, L"txt", 2},          // among '?' matches the last one wins
        {{L"t?t", L"*"}, L"txt", 2},            // a '?' match gives way to a '*' match
        {{L"t?t,*", L"*", L"??t"}, L"txt", 1},  // 6 taken: kept against 4 and 2
        {{L"*", L"t?t,t*"}, L"txt", 2},         // 6 replaces 4
        {{L"*", L"txt", L"t?t"}, L"txt", 2},    // exact stops the search
        {{}, L"txt", 0},
    };
    for (const BestCase& c : cases)
    {
        std::vector<std::wstring> names = {L"def"};
        for (size_t i = 0; i < c.lists.size(); i++)
            names.push_back(L"e" + std::to_wstring(i + 1));
        Seed(names);
        // The default editor takes no part, even when it matches exactly.
        WriteRaw(SectionOf(0), L"Type", L"txt,");
        for (size_t i = 0; i < c.lists.size(); i++)
            WriteRaw(SectionOf((int)i + 1), L"Type", c.lists[i]);
        CIniConfig ini;
        EXPECT_EQ(c.nBest, ini.FindBestEditor(c.pszExt)) << "editors " << c.lists.size() << " first [" << (c.lists.empty() ? L"" : c.lists[0]) << "]";
    }
}

} // namespace
