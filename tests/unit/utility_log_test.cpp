// The diagnostics log: UTF-8 text after a byte-order mark, CR LF line ends, the 4095-character
// cut, names of every script, a log of an earlier Zorvel in the ANSI code page continued as UTF-8,
// and the cut of a log past its limit; the same whether the file is opened for every text or
// kept open between texts, as the program keeps it.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "commander.h"
#include "filegroup.h"
#include "pathutil.h"
#include "utility.h"
#include <stdio.h>
#include <string>

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// What WideCharToMultiByte makes of the text: the UTF-8 the log must hold.
std::string Utf8(const std::wstring& s)
{
    std::string out(s.size() * 3 + 1, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), &out[0], (int)out.size(), NULL, NULL);
    out.resize(n > 0 ? n : 0);
    return out;
}

class LogTest : public ::testing::TestWithParam<bool>
{
protected:
    zt::TempDir m_dir{L"log"};
    WCHAR m_sOld[PATH_CCH];
    void SetUp() override
    {
        SafeCopy(m_sOld, PATH_CCH, g_szLogPath);
        SafeCopy(g_szLogPath, PATH_CCH, m_dir.File(L"Zorvel.log").c_str());
        KeepDebugLogOpen(GetParam());
    }
    void TearDown() override
    {
        KeepDebugLogOpen(false);
        SafeCopy(g_szLogPath, PATH_CCH, m_sOld);
    }
    std::string Log() { return zt::ReadBytes(m_dir.File(L"Zorvel.log")); }
};

INSTANTIATE_TEST_SUITE_P(OpenedPerText, LogTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(KeptOpen, LogTest, ::testing::Values(true));

TEST_P(LogTest, AppendsFormattedTextsWithCrLf)
{
    DebugLog(L"pCmdLine1 [%s]\n", L"D:\\a b.txt");
    DebugLog(L"ShowMainMenu ID=%d", 101);
    DebugLog(L" then %08X\n", 0xBEEFu);
    EXPECT_EQ(kBom + "pCmdLine1 [D:\\a b.txt]\r\nShowMainMenu ID=101 then 0000BEEF\r\n", Log());
}

TEST_P(LogTest, LongTextIsCutAt4095Characters)
{
    std::wstring sLong(5000, L'x');
    DebugLog(L"%s\n", sLong.c_str());
    EXPECT_EQ(kBom + std::string(4095, 'x'), Log());   // the cut also drops the line feed

    WCHAR sBuf[LOG_CCH];
    EXPECT_EQ(4095, SafeFormat(sBuf, LOG_CCH, L"%s", sLong.c_str()));
    EXPECT_EQ(0, sBuf[4095]);
}

// Names of every script survive whole, each text with its line end, whatever the code page.
TEST_P(LogTest, NamesOfEveryScriptAreWrittenWhole)
{
    const std::wstring names[] = {
        L"caf\x00E9.txt",                              // Latin-1
        L"\x041E\x0442\x0447\x0451\x0442.doc",           // Cyrillic
        L"\x4E2D\x6587\x6587\x4EF6.txt",                // CJK
        L"\xD83D\xDE00 smile \xD83C\xDF89.md",            // emoji: surrogate pairs
    };
    std::string sExpected = kBom;
    for (const std::wstring& sName : names)
    {
        DebugLog(L"File=[%s]\n", sName.c_str());
        sExpected += "File=[" + Utf8(sName) + "]\r\n";
    }
    EXPECT_EQ(sExpected, Log());
}

// A name that holds half a surrogate pair (a file system allows it), or a text whose cut at 4095
// units splits a pair: the broken unit is written as U+FFFD, the rest of the text stays.
TEST_P(LogTest, BrokenSurrogatesBecomeReplacementCharacters)
{
    DebugLog(L"[%s]\n", L"a\xD800" L"b\xDC00" L"c");
    std::wstring sLong(4094, L'x');
    DebugLog(L"%s\xD83D\xDE00", sLong.c_str());   // the pair's first half is the 4095th unit
    EXPECT_EQ(kBom + "[a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c]\r\n" + std::string(4094, 'x') + "\xEF\xBF\xBD", Log());
}

// The longest text of the widest characters (three bytes each, line feeds two) is written whole.
TEST_P(LogTest, LongestTextOfThreeByteCharactersIsWrittenWhole)
{
    std::wstring sText;
    for (int i = 0; i < 2047; i++)
        sText += L"\x65E5\n";
    sText += L"\x65E5";   // 4095 units
    DebugLog(L"%s", sText.c_str());
    std::string sExpected = kBom;
    for (int i = 0; i < 2047; i++)
        sExpected += "\xE6\x97\xA5\r\n";
    sExpected += "\xE6\x97\xA5";
    EXPECT_EQ(sExpected, Log());
}

// Another process appending between two texts: each text lands at the end of the file as it is
// then, is on disk when DebugLog returns, and nothing is overwritten.
TEST_P(LogTest, TextsGoToTheEndWhileOthersAppend)
{
    DebugLog(L"first\n");
    EXPECT_EQ(kBom + "first\r\n", Log());
    HANDLE hOther = CreateFileW(m_dir.File(L"Zorvel.log").c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hOther);
    DWORD n = 0;
    WriteFile(hOther, "other run\r\n", 11, &n, NULL);
    CloseHandle(hOther);
    DebugLog(L"second\n");
    EXPECT_EQ(kBom + "first\r\nother run\r\nsecond\r\n", Log());
}

// Numbered lines up to exactly nBytes: UTF-8 lines with characters of two, three and four bytes
// after the byte-order mark, or ASCII lines without it as an earlier Zorvel wrote them; a last
// line cut short is filled with "x" so that it splits no character.
std::string OldLog(size_t nBytes, bool bUtf8)
{
    std::string s = bUtf8 ? kBom : "";
    char sLine[64];
    for (int i = 0; s.size() < nBytes; i++)
    {
        snprintf(sLine, sizeof(sLine), bUtf8 ? "line %07d \xD0\x96\xE6\x97\xA5\xF0\x9F\x98\x80\r\n" : "line %07d\r\n", i);
        s += sLine;
    }
    s.resize(nBytes);
    for (size_t i = s.rfind('\n') + 1; i < s.size(); i++)
        s[i] = 'x';
    return s;
}

bool IsWholeUtf8(const std::string& s)
{
    return s.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), (int)s.size(), NULL, 0) > 0;
}

// A log past the limit at the run's first text keeps its newest part from a line start, behind
// the byte-order mark; one at the limit stays whole. A log without the mark (an earlier Zorvel's)
// gets it, and is cut as any other.
TEST_P(LogTest, LogPastTheLimitKeepsItsNewestLines)
{
    struct Case
    {
        const WCHAR* pszName;
        size_t nBytes;
        bool bUtf8;
        bool bCut;
    } cases[] = {
        {L"small.log", 1000, true, false},
        {L"atlimit.log", LOG_LIMIT_BYTES, true, false},
        {L"justpast.log", LOG_LIMIT_BYTES + 1, true, true},
        {L"farpast.log", 8 * LOG_LIMIT_BYTES + 5, true, true},
        {L"oldsmall.log", 1000, false, false},
        {L"oldatlimit.log", LOG_LIMIT_BYTES, false, false},
        {L"oldpast.log", 3 * LOG_LIMIT_BYTES + 7, false, true},
    };
    for (const Case& c : cases)
    {
        std::wstring sPath = m_dir.File(c.pszName);
        std::string sOld = OldLog(c.nBytes, c.bUtf8);
        ASSERT_TRUE(zt::WriteTextFile(sPath, sOld));
        SafeCopy(g_szLogPath, PATH_CCH, sPath.c_str());
        DebugLog(L"new \x0416\n");
        DebugLog(L"more\n");   // the same run: no second cut
        std::string sKept = c.bUtf8 ? sOld.substr(kBom.size()) : sOld;
        if (c.bCut)
            sKept = sOld.substr(sOld.find('\n', sOld.size() - LOG_KEEP_BYTES) + 1);
        std::string sExpected = kBom + sKept + "new \xD0\x96\r\nmore\r\n";
        std::string sLog = zt::ReadBytes(sPath);
        EXPECT_EQ(sExpected.size(), sLog.size()) << c.nBytes;
        EXPECT_TRUE(sExpected == sLog) << c.nBytes << " starts " << sLog.substr(0, 20);
        EXPECT_TRUE(IsWholeUtf8(sLog)) << c.nBytes;
        if (c.bCut)
        {
            EXPECT_LE(sLog.size(), LOG_KEEP_BYTES + kBom.size() + 20);
            EXPECT_EQ(0u, sLog.find(kBom + "line ")) << "a whole line after the mark";
        }
    }
}

// An earlier Zorvel wrote the log in the ANSI code page, and a Zorvel of this kind may have added
// UTF-8 lines while that log could not be converted (another program held it): each line that
// is not UTF-8 is taken as ANSI, the others stay, and the file is UTF-8 with the mark from then on.
TEST_P(LogTest, AnAnsiLogIsContinuedAsUtf8)
{
    const std::string sAnsiLine = "File=[caf\xE9 \xC4\xE8.txt]\r\n";
    const std::string sUtf8Line = "File=[\xD0\x96\xE6\x97\xA5.txt]\r\n";
    ASSERT_TRUE(zt::WriteTextFile(m_dir.File(L"Zorvel.log"), sAnsiLine + sUtf8Line + "plain\r\n"));
    DebugLog(L"new [%s]\n", L"\x4E2D\xD83D\xDE00");
    WCHAR sWide[64] = {};
    int nWide = MultiByteToWideChar(CP_ACP, 0, sAnsiLine.data(), (int)sAnsiLine.size(), sWide, 64);
    ASSERT_GT(nWide, 0);
    EXPECT_EQ(kBom + Utf8(std::wstring(sWide, nWide)) + sUtf8Line + "plain\r\n" + "new [" + Utf8(L"\x4E2D\xD83D\xDE00") + "]\r\n",
              Log());
    EXPECT_TRUE(IsWholeUtf8(Log()));
    DebugLog(L"again\n");
    EXPECT_EQ(0u, Log().find(kBom + Utf8(std::wstring(sWide, nWide)))) << "converted once, in the run's first text";
}

// Another program that has the log open for writing (another Zorvel appending) keeps it whole: the
// cut waits for a later run, and the texts are appended as ever.
TEST_P(LogTest, LogHeldOpenByAnotherProgramIsNotCut)
{
    std::wstring sPath = m_dir.File(L"held.log");
    std::string sOld = OldLog(2 * LOG_LIMIT_BYTES, false);
    ASSERT_TRUE(zt::WriteTextFile(sPath, sOld));
    HANDLE hOther = CreateFileW(sPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hOther);
    SafeCopy(g_szLogPath, PATH_CCH, sPath.c_str());
    DebugLog(L"new\n");
    DWORD n = 0;
    WriteFile(hOther, "other\r\n", 7, &n, NULL);
    CloseHandle(hOther);
    CloseDebugLog();
    EXPECT_TRUE(sOld + "new\r\nother\r\n" == zt::ReadBytes(sPath));
    EXPECT_EQ(sOld.size() + 12, zt::ReadBytes(sPath).size());
}

// The program's way: the file stays open between texts for the path it was opened with, and is
// let go when Zorvel waits; a new path, or a file deleted meanwhile, gets a file of its own.
TEST(LogKeptOpen, FollowsThePathAndLetsGoOfTheFile)
{
    zt::TempDir dir{L"logopen"};
    WCHAR sOld[PATH_CCH];
    SafeCopy(sOld, PATH_CCH, g_szLogPath);
    KeepDebugLogOpen(true);
    SafeCopy(g_szLogPath, PATH_CCH, dir.File(L"one.log").c_str());
    DebugLog(L"one\n");
    SafeCopy(g_szLogPath, PATH_CCH, dir.File(L"two.log").c_str());
    DebugLog(L"two\n");
    CloseDebugLog();
    EXPECT_TRUE(DeleteFileW(dir.File(L"two.log").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.File(L"two.log").c_str())) << "still held open";
    DebugLog(L"again\n");
    KeepDebugLogOpen(false);
    SafeCopy(g_szLogPath, PATH_CCH, sOld);
    EXPECT_EQ(kBom + "one\r\n", zt::ReadBytes(dir.File(L"one.log")));
    EXPECT_EQ(kBom + "again\r\n", zt::ReadBytes(dir.File(L"two.log")));
}

TEST(SafeCopy, CutsAndTerminates)
{
    WCHAR s[4];
    EXPECT_EQ(3, SafeCopy(s, 4, L"abcdef"));
    EXPECT_STREQ(L"abc", s);
    EXPECT_EQ(0, SafeCopy(s, 4, nullptr));
    EXPECT_STREQ(L"", s);
}

} // namespace

// A precondition names its condition with the text the log has always given for it, whatever the
// code's own spelling of the expression.
TEST(AssertText, PreconditionsKeepTheirLoggedNames)
{
    zt::TempDir dir(L"assert");
    WCHAR sOld[PATH_CCH];
    SafeCopy(sOld, PATH_CCH, g_szLogPath);
    SafeCopy(g_szLogPath, PATH_CCH, dir.File(L"Zorvel.log").c_str());
    struct Case
    {
        const char* pszText;
        void (*pfnCall)();
    } cases[] = {
        {"filepath != 0", [] { GetExtension(NULL); }},
        {"filepath != 0", [] { GetFileNamePart(NULL); }},
        {"filename != 0", [] { CCommander::FetchFileName(NULL, 0); }},
        {"filename != 0", [] { delete new CFileGroup(L"C:\\", NULL); }},
    };
    for (const Case& c : cases)
    {
        DeleteFileW(dir.File(L"Zorvel.log").c_str());
        c.pfnCall();
        std::string sLog = zt::ReadBytes(dir.File(L"Zorvel.log"));
        EXPECT_NE(std::string::npos, sLog.find(std::string("ASSERT [") + c.pszText + "] failed")) << sLog;
    }
    SafeCopy(g_szLogPath, PATH_CCH, sOld);
}
