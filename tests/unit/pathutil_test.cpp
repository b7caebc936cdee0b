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

TEST(SysnativeForm, TableOfCases)
{
    struct Case
    {
        const wchar_t* pszWindows;
        const wchar_t* pszPath;
        int nResult;
        const wchar_t* pszForm;   // pszOut afterwards ("untouched" for the buffer's old text)
    };
    const Case cases[] = {
        {L"C:\\Windows", L"C:\\Windows\\System32\\drivers\\etc\\hosts", SYSNATIVE_MAPPED, L"C:\\Windows\\Sysnative\\drivers\\etc\\hosts"},
        {L"C:\\Windows", L"C:\\Windows\\System32\\a.txt", SYSNATIVE_MAPPED, L"C:\\Windows\\Sysnative\\a.txt"},
        // The file manager's letters stay, whichever case either side uses.
        {L"C:\\Windows", L"c:\\WINDOWS\\system32\\A.TXT", SYSNATIVE_MAPPED, L"c:\\WINDOWS\\Sysnative\\A.TXT"},
        {L"C:\\WINDOWS", L"C:\\Windows\\SYSTEM32\\a.txt", SYSNATIVE_MAPPED, L"C:\\Windows\\Sysnative\\a.txt"},
        // The folder itself, with and without its backslash.
        {L"C:\\Windows", L"C:\\Windows\\System32\\", SYSNATIVE_MAPPED, L"C:\\Windows\\Sysnative\\"},
        {L"C:\\Windows", L"C:\\Windows\\System32", SYSNATIVE_MAPPED, L"C:\\Windows\\Sysnative"},
        // Another Windows folder, also one at the root of its drive.
        {L"D:\\WinNT", L"D:\\WinNT\\System32\\a.txt", SYSNATIVE_MAPPED, L"D:\\WinNT\\Sysnative\\a.txt"},
        {L"E:\\", L"E:\\System32\\a.txt", SYSNATIVE_MAPPED, L"E:\\Sysnative\\a.txt"},
        {L"D:\\WinNT", L"C:\\Windows\\System32\\a.txt", SYSNATIVE_OUTSIDE, L"untouched"},
        // What the system does not redirect, and look-alikes.
        {L"C:\\Windows", L"C:\\Windows\\SysWOW64\\a.txt", SYSNATIVE_OUTSIDE, L"untouched"},
        {L"C:\\Windows", L"C:\\Windows\\Sysnative\\a.txt", SYSNATIVE_OUTSIDE, L"untouched"},
        {L"C:\\Windows", L"C:\\Windows\\System32x\\a.txt", SYSNATIVE_OUTSIDE, L"untouched"},
        {L"C:\\Windows", L"C:\\Windows\\System3\\a.txt", SYSNATIVE_OUTSIDE, L"untouched"},
        {L"C:\\Windows", L"C:\\Windows2\\System32\\a.txt", SYSNATIVE_OUTSIDE, L"untouched"},
        {L"C:\\Windows", L"C:\\Windows\\notepad.exe", SYSNATIVE_OUTSIDE, L"untouched"},
        {L"C:\\Windows", L"C:\\Program Files\\System32\\a.txt", SYSNATIVE_OUTSIDE, L"untouched"},
        {L"C:\\Windows", L"D:\\Windows\\System32\\a.txt", SYSNATIVE_OUTSIDE, L"untouched"},
        {L"C:\\Windows", L"System32\\a.txt", SYSNATIVE_OUTSIDE, L"untouched"},
        {L"C:\\Windows", L"", SYSNATIVE_OUTSIDE, L"untouched"},
        {L"", L"\\System32\\a.txt", SYSNATIVE_OUTSIDE, L"untouched"},
    };
    for (const Case& c : cases)
    {
        WCHAR sOut[PATH_CCH] = L"untouched";
        EXPECT_EQ(c.nResult, SysnativeForm(c.pszPath, c.pszWindows, sOut, _countof(sOut))) << c.pszPath;
        EXPECT_STREQ(c.pszForm, sOut) << c.pszPath;
    }
}

TEST(SysnativeForm, AFormThatDoesNotFitIsNotCut)
{
    const std::wstring sPath = L"C:\\Windows\\System32\\abc.txt";   // 27 units, its form 28
    WCHAR sOut[PATH_CCH] = L"stale";
    EXPECT_EQ(SYSNATIVE_MAPPED, SysnativeForm(sPath.c_str(), L"C:\\Windows", sOut, 29));
    EXPECT_STREQ(L"C:\\Windows\\Sysnative\\abc.txt", sOut);
    wcscpy(sOut, L"stale");
    EXPECT_EQ(SYSNATIVE_TOO_LONG, SysnativeForm(sPath.c_str(), L"C:\\Windows", sOut, 28));
    EXPECT_STREQ(L"", sOut);
}

TEST(SysnativeForm, HereUsesThisSystemsWindowsFolder)
{
    WCHAR sWindows[PATH_CCH];
    ASSERT_GT(GetSystemWindowsDirectoryW(sWindows, PATH_CCH), 0u);
    WCHAR sOut[PATH_CCH] = L"";
    EXPECT_EQ(SYSNATIVE_MAPPED, SysnativeFormHere((Lower(sWindows) + L"\\system32\\a.txt").c_str(), sOut, PATH_CCH));
    EXPECT_EQ(Lower(sWindows) + L"\\Sysnative\\a.txt", std::wstring(sOut));
    EXPECT_EQ(SYSNATIVE_OUTSIDE, SysnativeFormHere(L"Q:\\Elsewhere\\System32\\a.txt", sOut, PATH_CCH));
}

} // namespace
