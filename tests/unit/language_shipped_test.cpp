// The translations shipped in language/: every text of the table is taken by the real loader
// (none missing, none rejected for a changed format), read in the language's own code page, and
// no dialog or menu ends up with two controls sharing one mnemonic.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "language.h"
#include <locale.h>
#include <string>
#include <vector>

namespace {

struct ShippedCase
{
    const char* pszName;
    const WCHAR* pszLanguage;   // file name without ".lng", also the locale it is read in
    const WCHAR* pszTitle;      // first line, shown in the Options dialog's language list
    LangStringId nSampleId;     // one text with letters outside ASCII, to prove the code page
    const WCHAR* pszSample;
};
ZT_PRINT_AS_NAME(ShippedCase)

const ShippedCase s_aShipped[] = {
    {"German", L"German", L"Deutsch", IDS_CLOSE, L"Schlie\x00DF" L"en"},
    {"French", L"French", L"Fran\x00E7" L"ais", IDS_COLUMN_PARAMETERS, L"Param\x00E8tres"},
    {"Russian", L"Russian", L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439", IDS_COLUMN_NAME, L"\x0418\x043C\x044F"},
};

// Texts shown together in one dialog or menu: their mnemonics must differ.
struct MnemonicGroup
{
    const char* pszWhere;
    std::vector<int> ids;
};
const MnemonicGroup s_aGroups[] = {
    {"Settings dialog",
     {IDS_SETTINGS_OPTIONS, IDS_SETTINGS_ADD, IDS_SETTINGS_MODIFY, IDS_SETTINGS_REMOVE, IDS_OK, IDS_CANCEL}},
    {"Options dialog",
     {IDS_OPTIONS_ABOUT, IDS_OPTIONS_LANGUAGE, IDS_OPTIONS_MAX_FILES, IDS_OPTIONS_POSITION, IDS_OPTIONS_TOOLTIPS,
      IDS_OPTIONS_FOREGROUND, IDS_OPTIONS_BACKGROUND, IDS_OPTIONS_CANCEL_OPEN, IDS_OPTIONS_CANCEL_ALL,
      IDS_OPTIONS_CANCEL_SKIP, IDS_OK, IDS_CANCEL}},
    {"Modify dialog",
     {IDS_EDIT_NAME, IDS_EDIT_PATH, IDS_EDIT_PARAMETERS, IDS_EDIT_MODE, IDS_EDIT_EXTENSIONS, IDS_CHILD_SET_DEFAULT,
      IDS_OK, IDS_CANCEL}},
    {"editor child menu",
     {IDS_CHILD_ASSOCIATE_OPEN, IDS_CHILD_ONLY_OPEN, IDS_CHILD_SET_DEFAULT, IDS_CHILD_DISSOCIATE, IDS_CHILD_REMOVE,
      IDS_CHILD_MODIFY}},
};

// The character after the single '&' of a text ("&&" is a literal ampersand), 0 without one.
WCHAR Mnemonic(const WCHAR* p)
{
    for (; *p != 0; p++)
    {
        if (*p != L'&')
            continue;
        if (p[1] == L'&')
        {
            p++;
            continue;
        }
        WCHAR c[2] = {p[1], 0};
        CharUpperW(c);
        return c[0];
    }
    return 0;
}

class ShippedLanguageTest : public ::testing::TestWithParam<ShippedCase>
{
protected:
    std::wstring m_sLocale;
    void SetUp() override
    {
        m_sLocale = _wsetlocale(LC_ALL, nullptr);
        ResetLanguageTable();
    }
    void TearDown() override
    {
        ResetLanguageTable();
        _wsetlocale(LC_ALL, m_sLocale.c_str());
    }
};

TEST_P(ShippedLanguageTest, EveryTextIsTakenByTheLoader)
{
    const ShippedCase& c = GetParam();
    ASSERT_EQ(1, LoadLanguage(c.pszLanguage))
        << "language\\" << c.pszName << ".lng must lie next to the test programs";
    for (int i = 0; i < LANG_STRING_COUNT; i++)
    {
        // A text the file gives points into the loaded buffer; a missing line, or one the loader
        // rejected because its format differs from the built-in text, leaves the built-in text.
        EXPECT_NE(GetBuiltInLangString(i), g_pszLangText[i]) << "id " << i << " missing or rejected";
        bool bReserved = GetBuiltInLangString(i)[0] == 0;
        EXPECT_EQ(bReserved, g_pszLangText[i][0] == 0) << "id " << i;
        EXPECT_EQ(Mnemonic(GetBuiltInLangString(i)) != 0, Mnemonic(g_pszLangText[i]) != 0)
            << "id " << i << ": a control with a mnemonic keeps one";
    }
    EXPECT_STREQ(c.pszSample, g_pszLangText[c.nSampleId]);
    EXPECT_NE(nullptr, wcschr(g_pszLangText[IDS_MSG_USE_F4], L'\n')) << "escapes are decoded";
}

TEST_P(ShippedLanguageTest, TitleLineNamesTheLanguage)
{
    const ShippedCase& c = GetParam();
    std::string sBytes = zt::ReadBytes(zt::ExeDir() + L"language\\" + c.pszLanguage + L".lng");
    ASSERT_FALSE(sBytes.empty());
    std::string sFirst = sBytes.substr(0, sBytes.find_first_of("\r\n"));
    UINT nCodePage = (c.pszLanguage == std::wstring(L"Russian")) ? 1251 : 1252;
    WCHAR sTitle[64] = {};
    MultiByteToWideChar(nCodePage, 0, sFirst.c_str(), (int)sFirst.size(), sTitle, _countof(sTitle) - 1);
    EXPECT_STREQ(c.pszTitle, sTitle);
}

TEST_P(ShippedLanguageTest, MnemonicsDifferWithinADialog)
{
    const ShippedCase& c = GetParam();
    ASSERT_EQ(1, LoadLanguage(c.pszLanguage));
    for (const MnemonicGroup& g : s_aGroups)
    {
        for (size_t a = 0; a < g.ids.size(); a++)
        {
            for (size_t b = a + 1; b < g.ids.size(); b++)
            {
                WCHAR m = Mnemonic(g_pszLangText[g.ids[a]]);
                EXPECT_FALSE(m != 0 && m == Mnemonic(g_pszLangText[g.ids[b]]))
                    << g.pszWhere << ": ids " << g.ids[a] << " and " << g.ids[b] << " share a mnemonic";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageTest, ::testing::ValuesIn(s_aShipped),
                         [](const ::testing::TestParamInfo<ShippedCase>& i) { return std::string(i.param.pszName); });

// The English file gives the built-in texts, every one of them: choosing it after another
// language brings back each text, also those that the other language gave.
class EnglishLanguageTest : public ShippedLanguageTest {};

TEST_F(EnglishLanguageTest, GivesEveryBuiltInText)
{
    ASSERT_EQ(1, LoadLanguage(L"English")) << "language\\English.lng must lie next to the test programs";
    for (int i = 0; i < LANG_STRING_COUNT; i++)
    {
        EXPECT_NE(GetBuiltInLangString(i), g_pszLangText[i]) << "id " << i << " missing or rejected";
        EXPECT_STREQ(GetBuiltInLangString(i), g_pszLangText[i]) << "id " << i;
    }
    std::string sBytes = zt::ReadBytes(zt::ExeDir() + L"language\\English.lng");
    EXPECT_EQ("English", sBytes.substr(0, sBytes.find_first_of("\r\n")));
}

TEST_F(EnglishLanguageTest, SwitchingBackFromEachTranslation)
{
    for (const ShippedCase& c : s_aShipped)
    {
        ASSERT_EQ(1, LoadLanguage(c.pszLanguage));
        ASSERT_STRNE(GetBuiltInLangString(c.nSampleId), g_pszLangText[c.nSampleId]) << c.pszName;
        ASSERT_EQ(1, LoadLanguage(L"English"));
        for (int i = 0; i < LANG_STRING_COUNT; i++)
            EXPECT_STREQ(GetBuiltInLangString(i), g_pszLangText[i]) << c.pszName << ", id " << i;
    }
}

} // namespace
