// The string table and language files: numbering, escapes, repeated ids, successive languages,
// format texts that would crash the formatter, code pages of the language's locale.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "config.h"
#include "language.h"
#include <algorithm>
#include <locale.h>
#include <string>
#include <vector>

namespace {

// Language files go to "<folder of unit_tests.exe>\language\", each under a name of its own,
// and are deleted again (the folder stays: tests running in parallel share it); the table and the runtime locale are put back after each test.
class LanguageTest : public ::testing::Test
{
protected:
    // Some tests write files of locale names, which the fuzz program writes too.
    zt::LanguageFolderLock m_lock;
    std::wstring m_sFolder;
    std::vector<std::wstring> m_files;
    std::wstring m_sLocale;

    void SetUp() override
    {
        m_sLocale = _wsetlocale(LC_ALL, nullptr);
        ResetLanguageTable();
        m_sFolder = zt::ExeDir() + L"language\\";
        CreateDirectoryW(m_sFolder.c_str(), nullptr);
    }
    void TearDown() override
    {
        ResetLanguageTable();
        _wsetlocale(LC_ALL, m_sLocale.c_str());
        for (const std::wstring& f : m_files)
            DeleteFileW(f.c_str());
    }

    // A unique language name (not a locale name) unless one is given.
    std::wstring Write(const std::string& sBytes, std::wstring sName = L"")
    {
        static int s_nCounter = 0;
        if (sName.empty())
            sName = L"zt-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++s_nCounter);
        std::wstring sPath = m_sFolder + sName + L".lng";
        EXPECT_TRUE(zt::WriteTextFile(sPath, sBytes));
        m_files.push_back(sPath);
        return sName;
    }
    std::wstring Locale() { return _wsetlocale(LC_ALL, nullptr); }
};

TEST_F(LanguageTest, BuiltInTable)
{
    const std::vector<int> empty = {12, 18, 19, 27, 28, 29, 39, 48, 49, 65, 66, 67, 68, 69, 77, 78, 79, 94, 95, 96, 97};
    for (int i = 0; i < LANG_STRING_COUNT; i++)
    {
        bool bEmpty = std::find(empty.begin(), empty.end(), i) != empty.end();
        EXPECT_EQ(bEmpty, g_pszLangText[i][0] == 0) << "id " << i;
    }
    EXPECT_STREQ(L"Yes", g_pszLangText[0]);
    EXPECT_STREQ(L"About Zorvel for TC...", g_pszLangText[17]);
    EXPECT_STREQ(L"Ctrl + Enter/Click to associate and open\nEnter/Click to only open", g_pszLangText[72]);
    EXPECT_STREQ(L"Cannot find the editor %d \"%s\", \n\nplease rechoose a new editor for \"*.%s\" files.",
                 g_pszLangText[87]);
    EXPECT_STREQ(L"&Maximum number of processing files (0-999)", g_pszLangText[53]);
}

TEST_F(LanguageTest, FileReplacesTheTextsItGives)
{
    std::wstring sName = Write("English\r\n2=&Fine\r\n0=Ja\r\n");
    EXPECT_EQ(1, LoadLanguage(sName.c_str()));
    EXPECT_TRUE(g_bLangLoaded);
    EXPECT_STREQ(L"&Fine", g_pszLangText[2]);   // the carriage return is not part of the text
    EXPECT_STREQ(L"Ja", g_pszLangText[0]);
    EXPECT_STREQ(L"No", g_pszLangText[1]);
    EXPECT_STREQ(L"&Cancel", g_pszLangText[3]);
}

TEST_F(LanguageTest, NumberingRules)
{
    // The first id past the table.
    const std::string sPast = std::to_string(LANG_STRING_COUNT) + "=x\n";
    std::wstring sName = Write(
        " 5=Close it\n"
        " 0=x\n" +
        sPast +
        "-1=x\n"
        "abc=x\n"
        "7\n"
        "3=x=y\n"
        "+4=plus\n"
        "6abc=six\n"
        "4294967302=wrapped\n"     // 2^32 + 6: must not wrap round to id 6
        "00=zero\n"
        "8=no line feed at the end");
    ASSERT_EQ(1, LoadLanguage(sName.c_str()));
    EXPECT_STREQ(L"Close it", g_pszLangText[5]);
    EXPECT_STREQ(L"zero", g_pszLangText[0]);
    EXPECT_STREQ(L"x=y", g_pszLangText[3]);
    EXPECT_STREQ(L"plus", g_pszLangText[4]);
    EXPECT_STREQ(L"six", g_pszLangText[6]);
    EXPECT_STREQ(L"Path", g_pszLangText[7]);
    EXPECT_STREQ(L"no line feed at the end", g_pszLangText[8]);
    EXPECT_STREQ(L"Mode", g_pszLangText[9]);
    for (int i = 10; i < LANG_STRING_COUNT; i++)
        EXPECT_EQ(GetBuiltInLangString(i), g_pszLangText[i]) << "id " << i;
}

TEST_F(LanguageTest, EscapesInTexts)
{
    std::wstring sName = Write(
        "80=Line one\\nLine two\r\n"
        "2=a\\0b\n"
        "3=a\\\\b\n"
        "4=a\\qb\n"
        "5=\\t\\a\\b\\f\\r\\v|\n"
        "6=end\\\n"
        "7=say \\\"hi\\\"\n"
        "8=\\N\\T\n");
    ASSERT_EQ(1, LoadLanguage(sName.c_str()));
    EXPECT_STREQ(L"Line one\nLine two", g_pszLangText[80]);
    EXPECT_STREQ(L"a", g_pszLangText[2]);
    EXPECT_STREQ(L"a\\b", g_pszLangText[3]);
    EXPECT_STREQ(L"aqb", g_pszLangText[4]);
    EXPECT_STREQ(L"\t\a\b\f\r\v|", g_pszLangText[5]);
    EXPECT_STREQ(L"end", g_pszLangText[6]);
    EXPECT_STREQ(L"say \"hi\"", g_pszLangText[7]);
    EXPECT_STREQ(L"NT", g_pszLangText[8]);   // only lower-case letters are escapes
}

TEST(UnescapeText, DecodesInPlace)
{
    struct Case
    {
        const wchar_t* pszIn;
        const wchar_t* pszOut;
    };
    const Case cases[] = {
        {L"plain", L"plain"},
        {L"", L""},
        {L"\\", L""},
        {L"a\\n\\tb", L"a\n\tb"},
        {L"x\\0y\\nz", L"x"},
        {L"\\\\\\\\", L"\\\\"},
        {L"\\%d", L"%d"},
    };
    for (const Case& c : cases)
    {
        WCHAR sBuf[64];
        SafeCopy(sBuf, 64, c.pszIn);
        EXPECT_EQ(sBuf, UnescapeText(sBuf));
        EXPECT_STREQ(c.pszOut, sBuf) << c.pszIn;
    }
    EXPECT_EQ(L'\v', DecodeEscape(L'v'));
    EXPECT_EQ(0, DecodeEscape(L'0'));
    EXPECT_EQ(L'V', DecodeEscape(L'V'));
    EXPECT_EQ(L'\\', DecodeEscape(L'\\'));
}

TEST_F(LanguageTest, LaterLineReplacesAnEarlierOne)
{
    std::wstring sName = Write("3=one\n3=two\n");
    ASSERT_EQ(1, LoadLanguage(sName.c_str()));
    EXPECT_STREQ(L"two", g_pszLangText[3]);
}

TEST_F(LanguageTest, TwoLanguagesInSequenceAndOldTextsStayReadable)
{
    std::wstring sA = Write("A\n2=A two\n3=A three\n");
    std::wstring sB = Write("B\n2=B two\n");
    ASSERT_EQ(1, LoadLanguage(sA.c_str()));
    const WCHAR* pszOldTwo = GetLangString(2);
    EXPECT_STREQ(L"A two", pszOldTwo);
    ASSERT_EQ(1, LoadLanguage(sB.c_str()));
    EXPECT_STREQ(L"B two", g_pszLangText[2]);
    EXPECT_STREQ(L"A three", g_pszLangText[3]);
    EXPECT_STREQ(L"A two", pszOldTwo);         // a text taken before the second load
    // Loading A again over B, and B once more: every text still the right one.
    ASSERT_EQ(1, LoadLanguage(sA.c_str()));
    ASSERT_EQ(1, LoadLanguage(sB.c_str()));
    EXPECT_STREQ(L"B two", g_pszLangText[2]);
    EXPECT_STREQ(L"A three", g_pszLangText[3]);
    EXPECT_STREQ(L"A two", pszOldTwo);
}

TEST_F(LanguageTest, FormatTextsMustAskForTheSameArguments)
{
    std::wstring sName = Write(
        "86=%s files\n"                  // a number is passed: rejected
        "83=Delete all %d items?\n"      // accepted
        "87=Editor %d [%s] for *.%s\n"   // accepted
        "88=%d\n"                        // rejected
        "86=first %-3d\n"                // flags and widths take no argument: accepted
        "86=then %s\n"                   // rejected: the earlier text of this file stays
        "88=Is \\%s here?\n"             // an escaped '%' is still a '%': accepted
        // Texts that take no argument are never used as formats: taken as they stand.
        "81=100%% sure\n"
        "82=100% sicher\n"
        "84=ends with %\n"
        "85=%s\n"
        "2=%d\n"
        "80=%5d wide %n\n");
    ASSERT_EQ(1, LoadLanguage(sName.c_str()));
    EXPECT_STREQ(L"Delete all %d items?", g_pszLangText[83]);
    EXPECT_STREQ(L"Editor %d [%s] for *.%s", g_pszLangText[87]);
    EXPECT_STREQ(L"first %-3d", g_pszLangText[86]);
    EXPECT_STREQ(L"Is %s here?", g_pszLangText[88]);
    EXPECT_STREQ(L"100%% sure", g_pszLangText[81]);
    EXPECT_STREQ(L"100% sicher", g_pszLangText[82]);
    EXPECT_STREQ(L"ends with %", g_pszLangText[84]);
    EXPECT_STREQ(L"%s", g_pszLangText[85]);
    EXPECT_STREQ(L"%d", g_pszLangText[2]);
    EXPECT_STREQ(L"%5d wide %n", g_pszLangText[80]);

    WCHAR sBuf[128];
    SafeFormat(sBuf, 128, GetLangString(87), 3, L"Pad", L"txt");
    EXPECT_STREQ(L"Editor 3 [Pad] for *.txt", sBuf);
}

// A width or precision past the buffer that texts are formatted into cannot be shown; a huge one
// made the runtime's formatter write out of bounds and end the program.
TEST_F(LanguageTest, FormatWiderThanItsBufferIsRejected)
{
    // Each line's text formatted as its caller formats it: 86 with 16, 87 with 3, "Pad", "txt".
    struct Case { const char* pszLine; bool bTaken; const WCHAR* pszFormatted; };
    const Case cases[] = {
        {"87=Editor %888888888.888888888d [%s] for %s", false,
         L"Cannot find the editor 3 \"Pad\", \n\nplease rechoose a new editor for \"*.txt\" files."},
        {"86=%4097d files", false, L"Too many files selected, only open the first 16 files."},
        {"86=%.4097d files", false, L"Too many files selected, only open the first 16 files."},
        {"86=%99999999999999999999d files", false, L"Too many files selected, only open the first 16 files."},
        {"86=%-12.3d files", true, L"016          files"},
        {"86=%4096d files", true, NULL},   // the widest taken: 4094 blanks and "16", cut to the buffer
    };
    for (const Case& c : cases)
    {
        ResetLanguageTable();
        std::wstring sName = Write(std::string(c.pszLine) + "\n");
        ASSERT_EQ(1, LoadLanguage(sName.c_str())) << c.pszLine;
        int nId = c.pszLine[1] == '7' ? 87 : 86;
        EXPECT_EQ(c.bTaken, g_pszLangText[nId] != GetBuiltInLangString(nId)) << c.pszLine;
        WCHAR sBuf[LOG_CCH];
        if (nId == 87)
            SafeFormat(sBuf, LOG_CCH, GetLangString(87), 3, L"Pad", L"txt");
        else
            SafeFormat(sBuf, LOG_CCH, GetLangString(86), 16);
        if (c.pszFormatted != NULL)
            EXPECT_STREQ(c.pszFormatted, sBuf) << c.pszLine;
        else
            EXPECT_EQ(std::wstring(LOG_CCH - 2, L' ') + L"1", sBuf) << c.pszLine;
    }
}

// A number's precision asks for leading zeros; past the digits of an int it is rejected: Wine's
// formatter wrote such zeros past the end of its own heap block, and the process failed later.
// A string's precision only cuts the string and stays allowed.
TEST_F(LanguageTest, NumberPrecisionPastTheDigitsOfAnIntIsRejected)
{
    struct Case { const char* pszLine; const WCHAR* pszFormatted; };
    const WCHAR* pszBuiltIn86 = L"Too many files selected, only open the first 16 files.";
    const Case cases[] = {
        {"86=%.10d files", L"0000000016 files"},
        {"86=%+30.10d files", L"                   +0000000016 files"},
        {"86=%.11d files", pszBuiltIn86},
        {"86=%.200d files", pszBuiltIn86},
        {"86=%-40.4096d files", pszBuiltIn86},
        {"86=%08d files", L"00000016 files"},
        {"87=Editor %d [%.200s] for %.2s", L"Editor 3 [Pad] for tx"},
        {"87=Editor %.011d [%s] for %s",
         L"Cannot find the editor 3 \"Pad\", \n\nplease rechoose a new editor for \"*.txt\" files."},
    };
    for (const Case& c : cases)
    {
        ResetLanguageTable();
        std::wstring sName = Write(std::string(c.pszLine) + "\n");
        ASSERT_EQ(1, LoadLanguage(sName.c_str())) << c.pszLine;
        WCHAR sBuf[LOG_CCH];
        if (c.pszLine[1] == '7')
            SafeFormat(sBuf, LOG_CCH, GetLangString(87), 3, L"Pad", L"txt");
        else
            SafeFormat(sBuf, LOG_CCH, GetLangString(86), 16);
        EXPECT_STREQ(c.pszFormatted, sBuf) << c.pszLine;
    }
}

TEST_F(LanguageTest, RejectedFormatKeepsTheBuiltInText)
{
    std::wstring sName = Write("86=%s files\n");
    ASSERT_EQ(1, LoadLanguage(sName.c_str()));
    EXPECT_STREQ(L"Too many files selected, only open the first %d files.", g_pszLangText[86]);
}

TEST_F(LanguageTest, MissingFileChangesNothing)
{
    std::wstring sBefore = Locale();
    EXPECT_EQ(0, LoadLanguage(L"zt-no-such-language"));
    EXPECT_TRUE(g_bLangLoaded);
    EXPECT_EQ(sBefore, Locale());
    for (int i = 0; i < LANG_STRING_COUNT; i++)
        EXPECT_EQ(GetBuiltInLangString(i), g_pszLangText[i]);
}

TEST_F(LanguageTest, OverlongNamesAndLinesDoNotOverflow)
{
    std::wstring sLong(400, L'x');
    EXPECT_EQ(0, LoadLanguage(sLong.c_str()));   // the path would not fit: nothing is opened

    std::string sText(20000, 'w');
    std::wstring sName = Write("2=" + sText + "\n3=after\n");
    ASSERT_EQ(1, LoadLanguage(sName.c_str()));
    EXPECT_EQ(std::wstring(20000, L'w'), g_pszLangText[2]);
    EXPECT_STREQ(L"after", g_pszLangText[3]);
}

TEST_F(LanguageTest, RussianFileInCodePage1251)
{
    // Wine's runtime knows the locale "Russian_Russia.1251", as Windows does.
    // "Русский" / "&Готово" / "Отмена" in code page 1251.
    std::string sBytes = "\xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\n"
                         "2=&\xC3\xEE\xF2\xEE\xE2\xEE\r\n"
                         "3=\xCE\xF2\xEC\xE5\xED\xE0\r\n";
    // Named like the locale in full: the shipped Russian.lng lies in the same folder.
    std::wstring sName = Write(sBytes, L"Russian_Russia.1251");
    ASSERT_EQ(1, LoadLanguage(sName.c_str()));
    EXPECT_STREQ(L"&\x0413\x043E\x0442\x043E\x0432\x043E", g_pszLangText[2]);
    EXPECT_STREQ(L"\x041E\x0442\x043C\x0435\x043D\x0430", g_pszLangText[3]);
    EXPECT_NE(std::wstring::npos, Locale().find(L"1251")) << Locale();
}

TEST_F(LanguageTest, JapaneseDoubleByteTextWithABackslashTrailByte)
{
    // "表示" (0x95 0x5C, 0x8E 0xA6) in code page 932: the trail byte 0x5C of 表 is no backslash,
    // because the text is converted before its escapes are decoded.
    std::string sBytes = "Japanese\r\n2=\x95\x5C\x8E\xA6\\n!\r\n";
    std::wstring sName = Write(sBytes, L"Japanese");
    ASSERT_EQ(1, LoadLanguage(sName.c_str()));
    EXPECT_STREQ(L"\x8868\x793A\n!", g_pszLangText[2]);
}

TEST_F(LanguageTest, UnknownLocaleNameReadsInTheDefaultCodePage)
{
    std::wstring sName = Write("2=caf\xE9\n");
    ASSERT_EQ(1, LoadLanguage(sName.c_str()));
    EXPECT_STREQ(L"caf\x00E9", g_pszLangText[2]);   // the default ANSI code page here is 1252
}

class LanguageIniTest : public LanguageTest
{
protected:
    zt::TempDir m_dir{L"lang"};
    WCHAR m_sOldIni[PATH_CCH];
    void SetUp() override
    {
        LanguageTest::SetUp();
        SafeCopy(m_sOldIni, PATH_CCH, g_szIniPath);
        SafeCopy(g_szIniPath, PATH_CCH, m_dir.File(L"Zorvel.ini").c_str());
    }
    void TearDown() override
    {
        SafeCopy(g_szIniPath, PATH_CCH, m_sOldIni);
        LanguageTest::TearDown();
    }
};

TEST_F(LanguageIniTest, FirstLookupLoadsTheConfiguredLanguageOnce)
{
    std::wstring sA = Write("2=from A\n");
    std::wstring sB = Write("2=from B\n");
    WritePrivateProfileStringW(L"Options", L"Language", sA.c_str(), g_szIniPath);
    EXPECT_STREQ(L"from A", GetLangString(2));
    EXPECT_TRUE(g_bLangLoaded);
    WritePrivateProfileStringW(L"Options", L"Language", sB.c_str(), g_szIniPath);
    EXPECT_STREQ(L"from A", GetLangString(2));
}

TEST_F(LanguageIniTest, FirstLookupAfterAnExplicitLoadLoadsNothing)
{
    std::wstring sA = Write("2=from A\n");
    std::wstring sB = Write("2=from B\n");
    WritePrivateProfileStringW(L"Options", L"Language", sA.c_str(), g_szIniPath);
    ASSERT_EQ(1, LoadLanguage(sB.c_str()));
    EXPECT_STREQ(L"from B", GetLangString(2));
}

TEST_F(LanguageIniTest, NoLanguageConfiguredKeepsTheBuiltInTexts)
{
    EXPECT_STREQ(L"&OK", GetLangString(2));
    EXPECT_TRUE(g_bLangLoaded);
    EXPECT_STREQ(L"", GetLangString(LANG_STRING_COUNT));   // out of range: an empty text, not a stray read
    EXPECT_STREQ(L"", GetLangString(-1));
}

} // namespace
