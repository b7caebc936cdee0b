// A record read with one read of its section gives exactly what reading its keys one by one with
// the profile functions gives: the same result and the same fields, on a table of values that the
// profile functions treat in particular ways.
#include <gtest/gtest.h>
#include "menusupport.h"
#include "testsupport.h"
#include "config.h"
#include <string>

namespace {

struct RecordCase
{
    const char* pszName;
    std::wstring sBody;   // the lines of section Program1
};

ZT_PRINT_AS_NAME(RecordCase)

std::wstring Repeat(wchar_t c, size_t n) { return std::wstring(n, c); }

const std::wstring kOk = L"Name=Ed\r\nPath=C:\\ed.exe\r\n";

const RecordCase kCases[] = {
    {"Plain", L"Name=Editor\r\nPath=C:\\Ed\\ed.exe\r\nParam=-n\r\nMode=1\r\nType=txt,log,\r\n"},
    {"BlanksAroundKeysAndValues", L"  Name  =  An Editor  \r\n\tPath\t=\tC:\\a b\\ed.exe\t\r\nParam =  -a  -b \r\n"},
    {"DoubleQuotes", L"Name=\"Ed\"\r\nPath=\"C:\\Program Files\\ed.exe\"\r\nParam=\"--profile=C:\\My Profile\"\r\n"},
    {"SingleQuotes", L"Name='Ed'\r\nPath='C:\\ed.exe'\r\nType='txt,'\r\n"},
    {"QuotesThatDoNotPair", L"Name=\"Ed'\r\nPath=\"C:\\ed.exe\r\nParam=-a \"b\"\r\nType=\"\r\n"},
    {"QuotedBlanksKept", L"Name=\" Ed \"\r\nPath=C:\\ed.exe\r\nParam=\"  \"\r\n"},
    {"EmptyQuotedName", L"Name=\"\"\r\nPath=C:\\ed.exe\r\n"},
    {"EmptyValues", kOk + L"Param=\r\nMode=\r\nType=\r\n"},
    {"MissingOptionalKeys", kOk},
    {"MissingName", L"Path=C:\\ed.exe\r\nParam=-x\r\n"},
    {"MissingPath", L"Name=Ed\r\nParam=-x\r\n"},
    {"EmptyPath", L"Name=Ed\r\nPath=\r\n"},
    {"OtherLetterCase", L"NAME=Ed\r\npAtH=C:\\ed.exe\r\nparam=-p\r\nMODE=1\r\ntype=c,\r\n"},
    {"DuplicateKeysFirstWins", L"Name=First\r\nPath=C:\\1.exe\r\nName=Second\r\nPath=C:\\2.exe\r\nMode=3\r\nMode=4\r\n"},
    {"CommentsAndOtherKeys", L";Name=Commented\r\nName=Ed\r\nColour=red\r\nPath=C:\\ed.exe\r\nName2=x\r\n"},
    {"EqualsInValue", L"Name==Ed=\r\nPath=C:\\ed.exe\r\nParam=a=b\r\n"},
    {"BlankInsideKey", L"Na me=x\r\nName=Ed\r\nPath=C:\\ed.exe\r\n"},
    {"LineWithoutEquals", L"Name=Ed\r\nnovalue\r\nPath=C:\\ed.exe\r\n"},
    {"KeyWithoutEqualsBeforeName", L"Name\r\nName=Ed\r\nPath=C:\\ed.exe\r\n"},
    {"NonAsciiValues", L"Name=\x0420\x0435\x0434\x0430\x043A\x0442\x043E\x0440\r\nPath=C:\\\x00E9\\ed.exe\r\nType=\x0440\x0443\x0441,\r\n"},
    {"OverlongValues",
     L"Name=" + Repeat(L'n', 200) + L"\r\nPath=C:\\" + Repeat(L'p', 300) + L"\r\nParam=" + Repeat(L'a', 400) +
         L"\r\nType=" + Repeat(L't', 600) + L"\r\n"},
    {"ValuesThatJustFit",
     L"Name=" + Repeat(L'n', 127) + L"\r\nPath=C:\\" + Repeat(L'p', 256) + L"\r\nParam=" + Repeat(L'a', 260) +
         L"\r\nType=" + Repeat(L't', 511) + L"\r\n"},
    {"QuotedValuesAtTheLimit",
     L"Name=\"" + Repeat(L'n', 125) + L"\"\r\nPath=\"C:\\" + Repeat(L'p', 255) + L"\"\r\nParam=\"" + Repeat(L'a', 258) +
         L"\"\r\nType=\"" + Repeat(L't', 511) + L"\"\r\n"},
    {"QuotedValuesOverTheLimit",
     L"Name=\"" + Repeat(L'n', 127) + L"\"\r\nPath='" + Repeat(L'p', 259) + L"'\r\nType=\"" + Repeat(L't', 600) + L"\"\r\n"},
    {"ModePlain", kOk + L"Mode=1\r\n"},
    {"ModeHighHalf", kOk + L"Mode=65537\r\n"},
    {"ModeNegative", kOk + L"Mode=-1\r\n"},
    {"ModeHex", kOk + L"Mode=0x10\r\n"},
    {"ModeWord", kOk + L"Mode=abc\r\n"},
    {"ModeDigitsThenWord", kOk + L"Mode=12ab\r\n"},
    {"ModeQuoted", kOk + L"Mode=\"3\"\r\n"},
    {"ModeLeadingZeros", kOk + L"Mode=007\r\n"},
    {"ModeHuge", kOk + L"Mode=123456789012\r\n"},
    {"SectionLargerThanOneRead", kOk + L"Extra=" + Repeat(L'x', 5000) + L"\r\nParam=-late\r\n"},
};

class RecordReadTest : public ::testing::TestWithParam<RecordCase>
{
protected:
    zt::IniScope m_ini;   // g_szIniPath names a file of the test's own
};

// The record as read key by key with the profile functions, in the order and with the buffer
// sizes of the store: name, then path (either missing or empty fails), parameters, mode (its low
// 16 bits), extensions.
int ReadByKeys(const WCHAR* pszIni, CEditorItem* pItem)
{
    if (GetPrivateProfileStringW(L"Program1", L"Name", L"", pItem->m_sName, NAME_CCH, pszIni) == 0)
        return 0;
    if (GetPrivateProfileStringW(L"Program1", L"Path", L"", pItem->m_sPath, PATH_CCH, pszIni) == 0)
        return 0;
    GetPrivateProfileStringW(L"Program1", L"Param", L"", pItem->m_sParam, PATH_CCH, pszIni);
    pItem->m_nMode = (SHORT)(GetPrivateProfileIntW(L"Program1", L"Mode", 0, pszIni) & 0xFFFF);
    GetPrivateProfileStringW(L"Program1", L"Type", L"", pItem->m_sExtensions, EXTS_CCH, pszIni);
    pItem->m_bDefault = 0;
    return 1;
}

TEST_P(RecordReadTest, EqualsTheReadsKeyByKey)
{
    // A second [Program1] further down is never read: the first section of a name counts.
    std::wstring sIni = L"[General]\r\nCount=3\r\n[Program1]\r\n" + GetParam().sBody +
                        L"[Program2]\r\nName=Next\r\nPath=C:\\next.exe\r\n[Program1]\r\nName=Later\r\nPath=C:\\later.exe\r\n"
                        L"Param=-later\r\n";
    ASSERT_TRUE(zt::WriteTextFileW(g_szIniPath, sIni));

    CEditorItem expected, got;
    int nExpected = ReadByKeys(g_szIniPath, &expected);
    CIniConfig config;
    int nGot = config.GetItem(1, &got);
    ASSERT_EQ(nExpected, nGot);
    EXPECT_EQ(std::wstring(expected.m_sName), got.m_sName);
    if (nExpected == 0)
        return;   // the fields after the failing one are not read
    EXPECT_EQ(std::wstring(expected.m_sPath), got.m_sPath);
    EXPECT_EQ(std::wstring(expected.m_sParam), got.m_sParam);
    EXPECT_EQ(expected.m_nMode, got.m_nMode);
    EXPECT_EQ(std::wstring(expected.m_sExtensions), got.m_sExtensions);
    EXPECT_EQ(0, got.m_bDefault);
}

// The index is checked against the count as GetCount gives it (bounded by the sections that
// exist), whatever "Count" holds.
struct CountCase
{
    const char* pszName;
    std::wstring sGeneral;   // the lines of [General]
    int nIndex;
};
ZT_PRINT_AS_NAME(CountCase)

const CountCase kCountCases[] = {
    {"IndexBelowCount", L"Count=3\r\n", 1},
    {"IndexAtCount", L"Count=2\r\n", 2},
    {"IndexPastCount", L"Count=1\r\n", 2},
    {"CountZero", L"Count=0\r\n", 1},
    {"CountZeroSlotZero", L"Count=0\r\n", 0},
    {"CountMissing", L"", 1},
    {"CountMissingSlotZero", L"", 0},
    {"CountEmpty", L"Count=\r\n", 1},
    {"CountPastTheSections", L"Count=2000000000\r\n", 2},
    {"CountPastTheSectionsLastOne", L"Count=2000000000\r\n", 3},
    {"CountOverflowing", L"Count=99999999999999999999\r\n", 1},
    {"CountNegative", L"Count=-5\r\n", 1},
    {"CountNotANumber", L"Count=abc\r\n", 2},
    {"CountPlus", L"Count=+3\r\n", 2},
    {"NegativeIndex", L"Count=3\r\n", -1},
};

class RecordCountTest : public ::testing::TestWithParam<CountCase>
{
protected:
    zt::IniScope m_ini;   // g_szIniPath names a file of the test's own
};

TEST_P(RecordCountTest, IndexIsCheckedAsAgainstGetCount)
{
    const CountCase& c = GetParam();
    std::wstring sIni = L"[General]\r\n" + c.sGeneral;
    for (int i = 0; i < 3; i++)
        sIni += L"[Program" + std::to_wstring(i) + L"]\r\nName=Ed" + std::to_wstring(i) + L"\r\nPath=C:\\ed.exe\r\n";
    ASSERT_TRUE(zt::WriteTextFileW(g_szIniPath, sIni));
    CIniConfig config;
    int nCount = config.GetCount();
    CEditorItem item;
    int nExpected = (unsigned)c.nIndex > (unsigned)nCount ? 0
                    : GetPrivateProfileStringW((L"Program" + std::to_wstring(c.nIndex)).c_str(), L"Name", L"",
                                               item.m_sName, NAME_CCH, g_szIniPath) != 0;
    EXPECT_EQ(nExpected, config.GetItem(c.nIndex, &item)) << "GetCount " << nCount;
}

// The menu takes the count once and reads each record below it without the check: for every
// such index that read agrees with GetItem.
TEST_P(RecordCountTest, RecordsBelowTheCountReadAsGetItemReadsThem)
{
    std::wstring sIni = L"[General]\r\n" + GetParam().sGeneral + L"[Program0]\r\nPath=C:\\noname.exe\r\n";
    for (int i = 1; i < 4; i++)
        sIni += L"[Program" + std::to_wstring(i) + L"]\r\nName=Ed" + std::to_wstring(i) + L"\r\nPath=C:\\ed" +
                std::to_wstring(i) + L".exe\r\nMode=" + std::to_wstring(i) + L"\r\n";
    ASSERT_TRUE(zt::WriteTextFileW(g_szIniPath, sIni));
    CIniConfig config;
    int nCount = config.GetCount();
    ASSERT_LE(nCount, 4);
    for (int i = 0; i < nCount; i++)
    {
        CEditorItem viaGetItem, viaRecord;
        ASSERT_EQ(config.GetItem(i, &viaGetItem), config.ReadRecord(i, &viaRecord)) << "index " << i;
        EXPECT_EQ(std::wstring(viaGetItem.m_sName), viaRecord.m_sName) << "index " << i;
        EXPECT_EQ(std::wstring(viaGetItem.m_sPath), viaRecord.m_sPath) << "index " << i;
        EXPECT_EQ(viaGetItem.m_nMode, viaRecord.m_nMode) << "index " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, RecordCountTest, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.pszName); });

INSTANTIATE_TEST_SUITE_P(Values, RecordReadTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.pszName); });

} // namespace
