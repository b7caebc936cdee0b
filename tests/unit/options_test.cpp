// The options of section "Options": each typed reader and writer uses the key that Zorvel.ini
// files already hold and the documented default, and the run-mode word splits into its fields.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "config.h"
#include "menusupport.h"
#include "options.h"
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
