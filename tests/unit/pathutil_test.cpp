// Path and program utilities: extensions, file-name parts and the program search.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "pathutil.h"
#include "utility.h"
#include <string>

namespace {

struct PathCase
{
    const wchar_t* pszPath;
    const wchar_t* pszResult;
};

TEST(GetExtension, TableOfCases)
{
    const PathCase cases[] = {
        {L"a.txt", L"txt"},
        {L"D:\\x\\a.b.txt", L"txt"},
        {L"D:\\x.y\\readme", L""},
        {L".profile", L"profile"},
        {L"name.", L""},
        {L"D:/x.y/readme", L"y/readme"},   // only the backslash separates folders
        {L"", L""},
        {L"D:\\x\\.git", L"git"},
    };
    for (const PathCase& c : cases)
    {
        const WCHAR* pszExt = GetExtension(c.pszPath);
        EXPECT_STREQ(c.pszResult, pszExt) << c.pszPath;
        // A pointer into the given text, never a copy.
        EXPECT_TRUE(pszExt >= c.pszPath && pszExt <= c.pszPath + wcslen(c.pszPath)) << c.pszPath;
    }
}

TEST(GetFileNamePart, TableOfCases)
{
    const PathCase cases[] = {
        {L"D:\\x\\a.txt", L"a.txt"},
        {L"a.txt", L"a.txt"},
        {L"D:\\x\\", L""},
        {L"\\\\server\\share\\f", L"f"},
    };
    for (const PathCase& c : cases)
    {
        const WCHAR* pszName = GetFileNamePart(c.pszPath);
        EXPECT_STREQ(c.pszResult, pszName) << c.pszPath;
        EXPECT_TRUE(pszName >= c.pszPath && pszName <= c.pszPath + wcslen(c.pszPath)) << c.pszPath;
    }
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = (wchar_t)towlower(c);
    return s;
}

TEST(SearchProgram, ExpandsEnvironmentVariables)
{
    WCHAR sWindows[PATH_CCH];
    ASSERT_GT(GetWindowsDirectoryW(sWindows, PATH_CCH), 0u);
    WCHAR sFound[PATH_CCH];
    int n = SearchProgram(L"%WINDIR%\\notepad.exe", sFound);
    EXPECT_EQ((int)wcslen(sFound), n);
    EXPECT_EQ(Lower(std::wstring(sWindows) + L"\\notepad.exe"), Lower(sFound));
}

TEST(SearchProgram, NameWithoutExtensionNeedsAFileOfExactlyThatName)
{
    WCHAR sFound[PATH_CCH] = L"stale";
    EXPECT_EQ(0, SearchProgram(L"notepad", sFound));
    EXPECT_STREQ(L"", sFound);
    // notepad.exe itself is on the search path.
    EXPECT_GT(SearchProgram(L"notepad.exe", sFound), 0);
}

TEST(SearchProgram, AbsolutePathsAndFailures)
{
    zt::TempDir dir(L"search");
    std::wstring sFile = dir.File(L"My Editor.exe");
    ASSERT_TRUE(zt::WriteTextFile(sFile, "MZ"));
    WCHAR sFound[PATH_CCH];
    EXPECT_EQ((int)sFile.size(), SearchProgram(sFile.c_str(), sFound));
    EXPECT_EQ(Lower(sFile), Lower(sFound));

    EXPECT_EQ(0, SearchProgram(dir.File(L"missing.exe").c_str(), sFound));
    EXPECT_STREQ(L"", sFound);
    // An expansion longer than the buffer gives no program (and writes nothing beyond it).
    std::wstring sLong = L"%WINDIR%\\" + std::wstring(300, L'x') + L".exe";
    EXPECT_EQ(0, SearchProgram(sLong.c_str(), sFound));
    EXPECT_STREQ(L"", sFound);
    EXPECT_EQ(0, SearchProgram(L"", sFound));
}

} // namespace
