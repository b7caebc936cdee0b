// The diagnostics log: appended text, CR LF line ends, the 4095-character cut, the end of a text
// at the first character the code page cannot hold, and the cut of a log past its limit; the same
// whether the file is opened for every text or kept open between texts, as the program keeps it.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "commander.h"
#include "filegroup.h"
#include "pathutil.h"
#include "utility.h"
#include <locale.h>
#include <stdio.h>
#include <string>

namespace {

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
    EXPECT_EQ("pCmdLine1 [D:\\a b.txt]\r\nShowMainMenu ID=101 then 0000BEEF\r\n", Log());
}

TEST_P(LogTest, LongTextIsCutAt4095Characters)
{
    std::wstring sLong(5000, L'x');
    DebugLog(L"%s\n", sLong.c_str());
    EXPECT_EQ(std::string(4095, 'x'), Log());   // the cut also drops the line feed

    WCHAR sBuf[LOG_CCH];
    EXPECT_EQ(4095, SafeFormat(sBuf, LOG_CCH, L"%s", sLong.c_str()));
    EXPECT_EQ(0, sBuf[4095]);
}

TEST_P(LogTest, UnconvertibleCharacterEndsTheText)
{
    // The runtime's initial locale holds U+0000-U+00FF as single bytes and nothing beyond.
    DebugLog(L"File=[caf\x00E9-\x4E2D\x6587.txt]\n");
    DebugLog(L"next\n");
    EXPECT_EQ("File=[caf\xE9-next\r\n", Log());
}

// Another process appending between two texts: each text lands at the end of the file as it is
// then, is on disk when DebugLog returns, and nothing is overwritten.
TEST_P(LogTest, TextsGoToTheEndWhileOthersAppend)
{
    DebugLog(L"first\n");
    EXPECT_EQ("first\r\n", Log());
    HANDLE hOther = CreateFileW(m_dir.File(L"Zorvel.log").c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hOther);
    DWORD n = 0;
    WriteFile(hOther, "other run\r\n", 11, &n, NULL);
    CloseHandle(hOther);
    DebugLog(L"second\n");
    EXPECT_EQ("first\r\nother run\r\nsecond\r\n", Log());
}

// A text in a code page of two bytes per character, line feeds included, is written whole.
TEST_P(LogTest, LongestTextInADoubleByteCodePageIsWrittenWhole)
{
    ASSERT_NE(nullptr, setlocale(LC_CTYPE, "Japanese_Japan.932"));
    std::wstring sText;
    for (int i = 0; i < 2047; i++)
        sText += L"\x65E5\n";   // one double-byte character and a line feed: four bytes
    DebugLog(L"%s", sText.c_str());
    setlocale(LC_CTYPE, "C");
    std::string sLine = std::string("\x93\xFA") + "\r\n", sExpected;
    for (int i = 0; i < 2047; i++)
        sExpected += sLine;
    EXPECT_EQ(sExpected, Log());
}

// Numbered lines of 14 bytes up to exactly nBytes (the last one cut short).
std::string OldLog(size_t nBytes)
{
    std::string s;
    char sLine[32];
    for (int i = 0; s.size() < nBytes; i++)
    {
        snprintf(sLine, sizeof(sLine), "line %07d\r\n", i);
        s += sLine;
    }
    s.resize(nBytes);
    return s;
}

// A log past the limit at the run's first text keeps its newest part from a line start; one at
// the limit stays whole.
TEST_P(LogTest, LogPastTheLimitKeepsItsNewestLines)
{
    struct Case
    {
        const WCHAR* pszName;
        size_t nBytes;
        bool bCut;
    } cases[] = {
        {L"small.log", 1000, false},
        {L"atlimit.log", LOG_LIMIT_BYTES, false},
        {L"justpast.log", LOG_LIMIT_BYTES + 1, true},
        {L"farpast.log", 8 * LOG_LIMIT_BYTES + 5, true},
    };
    for (const Case& c : cases)
    {
        std::wstring sPath = m_dir.File(c.pszName);
        std::string sOld = OldLog(c.nBytes);
        ASSERT_TRUE(zt::WriteTextFile(sPath, sOld));
        SafeCopy(g_szLogPath, PATH_CCH, sPath.c_str());
        DebugLog(L"new\n");
        DebugLog(L"more\n");   // the same run: no second cut
        std::string sExpected = sOld;
        if (c.bCut)
            sExpected = sOld.substr(sOld.find('\n', sOld.size() - LOG_KEEP_BYTES) + 1);
        sExpected += "new\r\nmore\r\n";
        std::string sLog = zt::ReadBytes(sPath);
        EXPECT_EQ(sExpected.size(), sLog.size()) << c.nBytes;
        EXPECT_TRUE(sExpected == sLog) << c.nBytes << " starts " << sLog.substr(0, 20);
    }
}

// Another program that has the log open for writing (another Zorvel appending) keeps it whole: the
// cut waits for a later run, and the texts are appended as ever.
TEST_P(LogTest, LogHeldOpenByAnotherProgramIsNotCut)
{
    std::wstring sPath = m_dir.File(L"held.log");
    std::string sOld = OldLog(2 * LOG_LIMIT_BYTES);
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
    EXPECT_EQ("one\r\n", zt::ReadBytes(dir.File(L"one.log")));
    EXPECT_EQ("again\r\n", zt::ReadBytes(dir.File(L"two.log")));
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
