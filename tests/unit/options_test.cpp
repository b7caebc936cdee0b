// The options of section "Options": each typed reader and writer uses the key that Zorvel.ini
// files already hold and the documented default, and the run-mode word splits into its fields.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "config.h"
#include "menusupport.h"
#include "iniimage.h"
#include "options.h"
#include <climits>
#include <string>

namespace {

struct IntOptionCase
{
    const char* pszName;
    const WCHAR* pszKey;   // as it stands in the file
    int nDefault;
    int (*pfnGet)(CIniConfig*);
    void (*pfnSet)(CIniConfig*, int);
};
ZT_PRINT_AS_NAME(IntOptionCase)

const IntOptionCase s_aIntOptions[] = {
    {"MaxFiles", L"MaxFiles", 16, GetOptionMaxFiles, SetOptionMaxFiles},
    {"Position", L"Position", 0, GetOptionPosition, SetOptionPosition},
    {"Tooltips", L"Tooltips", 1, GetOptionTooltips, SetOptionTooltips},
    {"RunMode", L"RunMode", 12, GetOptionRunMode, SetOptionRunMode},
    {"Cancelling", L"Cancelling", 0, GetOptionCancelling, SetOptionCancelling},
};

class IntOptionTest : public ::testing::TestWithParam<IntOptionCase>
{
protected:
    zt::IniScope m_ini;
};

TEST_P(IntOptionTest, MissingKeyGivesTheDefault)
{
    const IntOptionCase& c = GetParam();
    ASSERT_TRUE(m_ini.Write({}, {{L"Other", L"5"}}));
    CIniConfig ini;
    EXPECT_EQ(c.nDefault, c.pfnGet(&ini));
}

TEST_P(IntOptionTest, ReadsAndWritesItsOwnKey)
{
    const IntOptionCase& c = GetParam();
    ASSERT_TRUE(m_ini.Write({}, {{c.pszKey, L"-7"}}));
    CIniConfig ini;
    EXPECT_EQ(-7, c.pfnGet(&ini)) << "stored values are given as they stand";
    c.pfnSet(&ini, 9);
    EXPECT_EQ(L"9", m_ini.Read(L"Options", c.pszKey));
    EXPECT_EQ(9, c.pfnGet(&ini));
}

INSTANTIATE_TEST_SUITE_P(Options, IntOptionTest, ::testing::ValuesIn(s_aIntOptions),
                         [](const ::testing::TestParamInfo<IntOptionCase>& i) { return std::string(i.param.pszName); });

TEST(MaxFilesOption, SelectionLimitKeepsOneTo999AndDefaultsTheRest)
{
    const struct { int nStored; int nLimit; } cases[] = {
        {1, 1}, {16, 16}, {17, 17}, {999, 999},        // the whole range is taken as it stands
        {0, 16}, {-1, 16}, {1000, 16}, {INT_MAX, 16},  // outside it: the default
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nLimit, SelectionMaxFiles(c.nStored)) << "stored " << c.nStored;
}

TEST(LanguageOption, MissingGivesTheCallersDefaultAndWritesItsKey)
{
    zt::IniScope scope;
    ASSERT_TRUE(scope.Write({}, {}));
    CIniConfig ini;
    EXPECT_STREQ(L"", GetOptionLanguage(&ini));
    EXPECT_STREQ(L"English", GetOptionLanguage(&ini, LANGUAGE_LIST_DEFAULT));
    SetOptionLanguage(&ini, L"German");
    EXPECT_EQ(L"German", scope.Read(L"Options", L"Language"));
    EXPECT_STREQ(L"German", GetOptionLanguage(&ini, LANGUAGE_LIST_DEFAULT));
}

// The run-mode word: bits 0-1 the foreground keys, bits 2-3 the background keys, higher bits
// ignored.
TEST(RunModeWord, SplitsIntoForegroundAndBackgroundKeys)
{
    const struct { int nWord, nFore, nBack; } cases[] = {
        {12, LAUNCH_F4, LAUNCH_ESC_OR_CAPS}, {5, LAUNCH_ESC, LAUNCH_ESC}, {2, LAUNCH_CAPS, LAUNCH_F4},
        {49, LAUNCH_ESC, LAUNCH_F4}, {-1, LAUNCH_ESC_OR_CAPS, LAUNCH_ESC_OR_CAPS},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.nFore, RunModeForeKeys(c.nWord)) << c.nWord;
        EXPECT_EQ(c.nBack, RunModeBackKeys(c.nWord)) << c.nWord;
        EXPECT_EQ(c.nWord & 0xF, MakeRunMode(c.nFore, c.nBack)) << c.nWord;
    }
    EXPECT_EQ(RUN_MODE_DEFAULT, MakeRunMode(LAUNCH_F4, LAUNCH_ESC_OR_CAPS));
    EXPECT_EQ(1, RunModeFields(49));
}

} // namespace

// Both sections read at once: every key from its own section, the defaults for missing keys, and
// a missing language as the caller's default.
TEST(OptionsLoad, ReadsEveryKeyOfBothSections)
{
    zt::IniScope scope;
    ASSERT_TRUE(scope.Write({}, {{L"MaxFiles", L"3"}, {L"Cancelling", L"2"}, {L"Language", L"German"}}));
    WritePrivateProfileStringW(L"Settings", L"WinPos", L"65546", scope.Ini().c_str());
    WritePrivateProfileStringW(L"Settings", L"ShowStyle", L"1", scope.Ini().c_str());
    WritePrivateProfileStringW(L"Settings", L"Column", L"50,60,", scope.Ini().c_str());
    WritePrivateProfileStringW(L"Options", L"WinSize", L"999", scope.Ini().c_str());   // not the window's

    CIniConfig ini;
    COptions o;
    LoadOptions(&ini, &o);
    EXPECT_EQ(3, o.nMaxFiles);
    EXPECT_EQ(POSITION_DEFAULT, o.nPosition);
    EXPECT_EQ(TOOLTIPS_DEFAULT, o.nTooltips);
    EXPECT_EQ(RUN_MODE_DEFAULT, o.nRunMode);
    EXPECT_EQ(2, o.nCancelling);
    EXPECT_STREQ(L"German", o.sLanguage);
    EXPECT_EQ(65546, o.nWinPos);
    EXPECT_EQ(0, o.nWinSize) << "a Settings key is read from [Settings] only";
    EXPECT_EQ(1, o.nShowStyle);
    EXPECT_STREQ(L"50,60,", o.sColumns);

    WritePrivateProfileStringW(L"Options", L"Language", NULL, scope.Ini().c_str());
    FlushIniFile(scope.Ini().c_str());
    LoadOptions(&ini, &o, LANGUAGE_LIST_DEFAULT);
    EXPECT_STREQ(L"English", o.sLanguage);
}

// The writer writes the keys asked for and no other, in one order whatever the caller fills: a
// file that has none of them gets them in the order that Zorvel has always written them.
TEST(OptionsSave, WritesTheKeysAskedForInTheirOrder)
{
    zt::IniScope scope;
    ASSERT_TRUE(scope.Write({}, {}));
    CIniConfig ini;
    COptions o = {};
    o.nShowStyle = 1;
    o.nWinPos = 7;
    o.nWinSize = 8;
    SafeCopy(o.sColumns, EXTS_CCH, L"1,2,");
    o.nMaxFiles = 5;
    EXPECT_TRUE(SaveOptions(&ini, &o, OPTIONS_OF_WINDOW & ~OPTION_BIT(OPT_WIN_SIZE)));
    EXPECT_EQ(L"", scope.Read(L"Settings", L"WinSize"));
    EXPECT_EQ(L"", scope.Read(L"Options", L"MaxFiles"));
    EXPECT_TRUE(SaveOptions(&ini, &o, OPTIONS_OF_DIALOG | OPTION_BIT(OPT_WIN_SIZE)));

    WCHAR sKeys[1024] = {};
    GetPrivateProfileSectionW(L"Settings", sKeys, _countof(sKeys), scope.Ini().c_str());
    std::wstring sSettings;
    for (const WCHAR* p = sKeys; *p != 0; p += wcslen(p) + 1)
        sSettings += std::wstring(p) + L";";
    EXPECT_EQ(L"ShowStyle=1;WinPos=7;Column=1,2,;WinSize=8;", sSettings);
    GetPrivateProfileSectionW(L"Options", sKeys, _countof(sKeys), scope.Ini().c_str());
    std::wstring sOptions;
    for (const WCHAR* p = sKeys; *p != 0; p += wcslen(p) + 1)
        sOptions += std::wstring(p) + L";";
    EXPECT_EQ(L"MaxFiles=5;Position=0;Tooltips=0;RunMode=0;Cancelling=0;", sOptions)
        << "the language is written only when asked for";
}
