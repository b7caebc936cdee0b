// Zorvel.ini as users leave it after editing it by hand: records that the reader rejects, keys
// of their own, values in quotes, a Count that does not fit the sections, files in another
// encoding. Nothing the store does may lose or garble any of it.
#include <gtest/gtest.h>
#include "config.h"
#include "extlist.h"
#include "inifile.h"
#include "menusupport.h"
#include "standin.h"
#include "testsupport.h"
#include <functional>
#include <string>
#include <vector>

namespace {

CEditorItem Rec(const std::wstring& sName, SHORT bDefault = 0)
{
    CEditorItem r;
    r.m_bDefault = bDefault;
    SafeCopy(r.m_sName, NAME_CCH, sName.c_str());
    SafeCopy(r.m_sPath, PATH_CCH, (L"C:\\ed\\" + sName + L".exe").c_str());
    SafeCopy(r.m_sExtensions, EXTS_CCH, (sName + L",").c_str());
    return r;
}

class IniRecordsTest : public ::testing::Test
{
protected:
    zt::IniScope m_ini;   // g_szIniPath names a file of the test's own

    const std::wstring& Ini() const { return m_ini.Ini(); }
    std::wstring Bak() const { return m_ini.Ini() + L".bak"; }
    zt::IniKeys Keys(int n) const { return zt::SectionKeys(zt::ParseIniFile(Ini()), L"Program" + std::to_wstring(n)); }
    std::wstring Raw(const std::wstring& sSection, const std::wstring& sKey) const
    {
        for (const auto& kv : zt::SectionKeys(zt::ParseIniFile(Ini()), sSection))
            if (kv.first == sKey)
                return kv.second;
        return L"<missing>";
    }

};

// ---- A shift carries a record with every key as it stands ----

// A record the reader rejects (no Name), with a key of the user's own, values in quotes and a
// Mode that only its low half explains.
const zt::IniKeys kOdd = {{L"Path", L"C:\\tools\\ed.exe"},
                          {L"Param", L"\"--profile=C:\\My Profile\""},
                          {L"Mode", L"65537"},
                          {L"Type", L"'txt,log,'"},
                          {L"Icon", L"C:\\icons\\ed.ico"}};

struct ShiftCase
{
    const char* pszName;
    std::vector<bool> odd;   // which of Program0.. hold kOdd; the others hold ordinary records
    std::function<void(CIniConfig&)> op;
    int nOddAfter;           // where the odd record must stand afterwards
};
ZT_PRINT_AS_NAME(ShiftCase)

class IniShiftTest : public IniRecordsTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(IniShiftTest, CarriesEveryKeyOfTheSectionAsItStands)
{
    const ShiftCase& c = GetParam();
    std::wstring text = L"[General]\r\nCount=" + std::to_wstring(c.odd.size()) + L"\r\n";
    for (size_t i = 0; i < c.odd.size(); i++)
    {
        text += L"[Program" + std::to_wstring(i) + L"]\r\n";
        if (c.odd[i])
            for (const auto& kv : kOdd)
                text += kv.first + L"=" + kv.second + L"\r\n";
        else
            text += L"Name=r" + std::to_wstring(i) + L"\r\nPath=C:\\r" + std::to_wstring(i) + L".exe\r\n";
    }
    ASSERT_TRUE(zt::WriteIniText(Ini(), text, zt::IniEncoding::Utf16));
    CIniConfig ini;
    c.op(ini);
    EXPECT_EQ(kOdd, Keys(c.nOddAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, IniShiftTest,
    ::testing::Values(
        ShiftCase{"InsertAbove", {false, true, false}, [](CIniConfig& ini) { CEditorItem r = Rec(L"n"); ini.InsertItem(1, &r); }, 2},
        ShiftCase{"RemoveAbove", {false, false, true}, [](CIniConfig& ini) { ini.RemoveItem(1); }, 1},
        ShiftCase{"SetAsDefaultOverIt", {false, true, false}, [](CIniConfig& ini) { ini.MoveItem(2, 0); }, 2},
        ShiftCase{"DefaultMovedPastIt", {false, true, false}, [](CIniConfig& ini) { ini.MoveItem(0, 2); }, 1},
        ShiftCase{"MovedDown", {false, true, false}, [](CIniConfig& ini) { ini.MoveItem(1, 2); }, 2},
        ShiftCase{"DefaultRecordInsertedBeforeIt", {false, true}, [](CIniConfig& ini) { CEditorItem r = Rec(L"d", 1); ini.AddItem(&r); }, 2},
        ShiftCase{"NotMadeTheDefault", {false, true}, [](CIniConfig& ini) { EXPECT_EQ(0, ini.MoveItem(1, 0)); }, 1}),
    [](const ::testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.pszName); });

TEST_F(IniRecordsTest, ANewSectionHoldsOnlyTheRecordWrittenToIt)
{
    // The section past the list holds a stale record: appending over it must not leave its keys.
    ASSERT_TRUE(zt::WriteIniText(Ini(), L"[General]\r\nCount=1\r\n[Program0]\r\nName=d\r\nPath=C:\\d.exe\r\n"
                                        L"[Program1]\r\nName=old\r\nIcon=C:\\old.ico\r\n", zt::IniEncoding::Utf16));
    CIniConfig ini;
    CEditorItem r = Rec(L"new");
    ini.AddItem(&r);
    EXPECT_EQ(L"<missing>", Raw(L"Program1", L"Icon"));
    EXPECT_EQ(L"new", Raw(L"Program1", L"Name"));
}

// ---- Values in quotes ----

TEST_F(IniRecordsTest, ValuesReadBackAsTheyWereWritten)
{
    CIniConfig ini;
    for (const WCHAR* psz : {L"\"C:\\My Files\\a b.txt\"", L"'q'", L"--x=\"y z\"", L"\"", L"''"})
    {
        CEditorItem r = Rec(L"r", 1);
        SafeCopy(r.m_sParam, PATH_CCH, psz);
        SafeCopy(r.m_sName, NAME_CCH, psz);
        ini.SetItem(0, &r);
        CEditorItem back;
        ASSERT_EQ(1, ini.GetItem(0, &back)) << zt::ToUtf8(psz);
        EXPECT_STREQ(psz, back.m_sParam);
        EXPECT_STREQ(psz, back.m_sName);
    }
}

TEST_F(IniRecordsTest, AssociatingAListedExtensionLeavesTheFileAlone)
{
    ASSERT_TRUE(zt::WriteIniText(Ini(), L"[General]\r\nCount=1\r\n[Program0]\r\nName=d\r\nPath=C:\\d.exe\r\nType=\"txt,log,\"\r\n",
                                 zt::IniEncoding::Utf16));
    std::string sBefore = zt::ReadBytes(Ini());
    CIniConfig ini;
    EXPECT_STREQ(L"txt,log,", ini.AssociateExtension(0, L"log"));
    EXPECT_EQ(sBefore, zt::ReadBytes(Ini()));
}

// ---- Extensions of any length ----

TEST_F(IniRecordsTest, LongExtensionIsStoredWhole)
{
    ASSERT_TRUE(zt::WriteIniText(Ini(), L"[General]\r\nCount=1\r\n[Program0]\r\nName=d\r\nPath=C:\\d.exe\r\nType=txt,\r\n",
                                 zt::IniEncoding::Utf16));
    CIniConfig ini;
    ini.AssociateExtension(0, L"sublime-project");
    ini.AssociateExtension(0, L"sublime-project");
    EXPECT_EQ(L"txt,sublime-project,", Raw(L"Program0", L"Type"));
    EXPECT_EQ(MATCH_EXACT, MatchExtList(ini.GetExtensions(0), L"sublime-project"));
}

// ---- Count that does not fit the sections ----

struct CountCase
{
    const char* pszName;
    const WCHAR* pszCount;
    int nCount;
};
ZT_PRINT_AS_NAME(CountCase)

class IniCountTest : public IniRecordsTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(IniCountTest, CountIsBoundedByTheSectionsThatExist)
{
    ASSERT_TRUE(zt::WriteIniText(Ini(), std::wstring(L"[General]\r\nCount=") + GetParam().pszCount +
                                            L"\r\n[Program0]\r\nName=d\r\nPath=C:\\d.exe\r\n"
                                            L"[Program1]\r\nName=a\r\nPath=C:\\a.exe\r\nType=txt,\r\n",
                                 zt::IniEncoding::Utf16));
    CIniConfig ini;
    EXPECT_EQ(GetParam().nCount, ini.GetCount());
    EXPECT_EQ(GetParam().nCount > 1 ? 1 : 0, ini.FindBestEditor(L"txt"));
    CEditorItem r = Rec(L"n");
    ini.AddItem(&r);
    ini.RemoveItem(GetParam().nCount);
    // Nothing is written past the sections that exist, and Count is sound again.
    std::vector<zt::IniSection> file = zt::ParseIniFile(Ini());
    for (const zt::IniSection& s : file)
        EXPECT_LE(_wtoi(s.sName.c_str() + 7), 2) << zt::ToUtf8(s.sName);
    EXPECT_EQ(std::to_wstring(GetParam().nCount), Raw(L"General", L"Count"));
}

INSTANTIATE_TEST_SUITE_P(Counts, IniCountTest,
                         ::testing::Values(CountCase{"Exact", L"2", 2}, CountCase{"Huge", L"2000000000", 2},
                                           CountCase{"Negative", L"-5", 2}, CountCase{"NotANumber", L"abc", 2},
                                           CountCase{"BelowTheSections", L"1", 1}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.pszName); });

// A section named far past the list (typed by hand) is no record of it: counting up to it made
// every loop over the records run for hours, and adding a record overflowed the count.
TEST_F(IniRecordsTest, SectionFarPastAnyListIsNotPartOfIt)
{
    for (const WCHAR* pszCount : {L"x", L"2147483647"})
    {
        ASSERT_TRUE(zt::WriteIniText(Ini(), std::wstring(L"[General]\r\nCount=") + pszCount +
                                                L"\r\n[Program0]\r\nName=d\r\nPath=C:\\d.exe\r\n"
                                                L"[Program1]\r\nName=a\r\nPath=C:\\a.exe\r\nType=txt,\r\n"
                                                L"[Program2147483646]\r\nName=far\r\nPath=C:\\far.exe\r\nType=txt,\r\n",
                                     zt::IniEncoding::Utf16));
        CIniConfig ini;
        ASSERT_EQ(2, ini.GetCount()) << zt::ToUtf8(pszCount);
        EXPECT_EQ(1, ini.FindBestEditor(L"txt"));
        CEditorItem r = Rec(L"n");
        ini.AddItem(&r);
        EXPECT_EQ(3, ini.GetCount());
        EXPECT_EQ(L"n", Raw(L"Program2", L"Name"));
        EXPECT_EQ(L"far", Raw(L"Program2147483646", L"Name"));
    }
}

// ---- The file's encoding ----

struct EncodingCase
{
    const char* pszName;
    std::string sBytes;          // the file as found
    bool bConvertedAtStart;      // converted by merely reading it
    std::wstring sName;          // Program0's name as it must read
};
ZT_PRINT_AS_NAME(EncodingCase)

class IniEncodingTest : public IniRecordsTest, public ::testing::WithParamInterface<EncodingCase> {};

std::string Utf16(const std::wstring& s)
{
    return std::string("\xFF\xFE", 2) + std::string((const char*)s.data(), s.size() * 2);
}

TEST_P(IniEncodingTest, FileIsKeptInUtf16)
{
    const EncodingCase& c = GetParam();
    ASSERT_TRUE(zt::WriteTextFile(Ini(), c.sBytes));
    {
        CIniConfig ini;
        EXPECT_EQ(c.sName, ini.GetName(0));
    }
    std::string sNow = zt::ReadBytes(Ini());
    if (c.bConvertedAtStart)
    {
        EXPECT_EQ("\xFF\xFE", sNow.substr(0, 2));
        EXPECT_EQ(c.sBytes, zt::ReadBytes(Bak())) << "the original is kept";
    }
    else
    {
        EXPECT_EQ(c.sBytes, sNow) << "a file that is only read is not changed";
        EXPECT_FALSE(zt::FileExists(Bak()));
    }

    // A write keeps every character: an extension out of the ANSI code page is no wildcard.
    CIniConfig ini;
    ini.AssociateExtension(0, L"\x0440\x0443\x0441");
    EXPECT_EQ("\xFF\xFE", zt::ReadBytes(Ini()).substr(0, 2));
    EXPECT_EQ(c.sName, ini.GetName(0));
    EXPECT_EQ(MATCH_EXACT, MatchExtList(ini.GetExtensions(0), L"\x0440\x0443\x0441"));
    EXPECT_EQ(0, MatchExtList(ini.GetExtensions(0), L"log"));
    if (c.sBytes.compare(0, 2, "\xFF\xFE") != 0 && !c.sBytes.empty())
    {
        EXPECT_EQ(c.sBytes, zt::ReadBytes(Bak()));
    }
}

const char kAsciiIni[] = "[General]\r\nCount=1\r\n[Program0]\r\nName=Plain\r\nPath=C:\\p.exe\r\nType=doc,\r\n";

INSTANTIATE_TEST_SUITE_P(
    Encodings, IniEncodingTest,
    ::testing::Values(
        EncodingCase{"EmptyFile", "", false, L""},
        EncodingCase{"PlainAscii", kAsciiIni, false, L"Plain"},
        EncodingCase{"Utf16", Utf16(L"[General]\r\nCount=1\r\n[Program0]\r\nName=\x0420\x0435\x0434\r\nPath=C:\\p.exe\r\n"), false,
                     L"\x0420\x0435\x0434"},
        // 0xE9 is not valid UTF-8 on its own: the ANSI code page (1252 here) decodes it.
        EncodingCase{"Ansi", "[General]\r\nCount=1\r\n[Program0]\r\nName=Caf\xE9\r\nPath=C:\\p.exe\r\n", true, L"Caf\x00E9"},
        EncodingCase{"Utf8WithoutMark", "[General]\r\nCount=1\r\n[Program0]\r\nName=\xD0\xA0\xD0\xB5\xD0\xB4\r\nPath=C:\\p.exe\r\n", true,
                     L"\x0420\x0435\x0434"},
        EncodingCase{"Utf8WithMark", "\xEF\xBB\xBF[General]\r\nCount=1\r\n[Program0]\r\nName=\xD0\xA0\xD0\xB5\xD0\xB4\r\nPath=C:\\p.exe\r\n", true,
                     L"\x0420\x0435\x0434"}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.pszName); });

TEST_F(IniRecordsTest, NoFileIsCreatedByReading)
{
    CIniConfig ini;
    EXPECT_EQ(0, ini.GetCount());
    EXPECT_FALSE(zt::FileExists(Ini()));
    // The first write creates it in UTF-16, so that every character is kept.
    CEditorItem r = Rec(L"\x0420\x0435\x0434");
    ini.AddItem(&r);
    EXPECT_EQ("\xFF\xFE", zt::ReadBytes(Ini()).substr(0, 2));
    EXPECT_STREQ(L"\x0420\x0435\x0434", ini.GetName(0));
    EXPECT_FALSE(zt::FileExists(Bak()));
}

} // namespace
