// The diagnostics log: appended text, CR LF line ends, the 4095-character cut, and the end of a
// text at the first character the code page cannot hold.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "utility.h"
#include <string>

namespace {

class LogTest : public ::testing::Test
{
protected:
    zt::TempDir m_dir{L"log"};
    WCHAR m_sOld[PATH_CCH];
    void SetUp() override
    {
        SafeCopy(m_sOld, PATH_CCH, g_szLogPath);
        SafeCopy(g_szLogPath, PATH_CCH, m_dir.File(L"Zorvel.log").c_str());
    }
    void TearDown() override { SafeCopy(g_szLogPath, PATH_CCH, m_sOld); }
    std::string Log() { return zt::ReadBytes(m_dir.File(L"Zorvel.log")); }
};

TEST_F(LogTest, AppendsFormattedTextsWithCrLf)
{
    DebugLog(L"pCmdLine1 [%s]\n", L"D:\\a b.txt");
    DebugLog(L"ShowMainMenu ID=%d", 101);
    DebugLog(L" then %08X\n", 0xBEEFu);
    EXPECT_EQ("pCmdLine1 [D:\\a b.txt]\r\nShowMainMenu ID=101 then 0000BEEF\r\n", Log());
}

TEST_F(LogTest, LongTextIsCutAt4095Characters)
{
    std::wstring sLong(5000, L'x');
    DebugLog(L"%s\n", sLong.c_str());
    EXPECT_EQ(std::string(4095, 'x'), Log());   // the cut also drops the line feed

    WCHAR sBuf[LOG_CCH];
    EXPECT_EQ(4095, SafeFormat(sBuf, LOG_CCH, L"%s", sLong.c_str()));
    EXPECT_EQ(0, sBuf[4095]);
}

TEST_F(LogTest, UnconvertibleCharacterEndsTheText)
{
    // The runtime's initial locale holds U+0000-U+00FF as single bytes and nothing beyond.
    DebugLog(L"File=[caf\x00E9-\x4E2D\x6587.txt]\n");
    DebugLog(L"next\n");
    EXPECT_EQ("File=[caf\xE9-next\r\n", Log());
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
