// Path and program utilities: extensions, file-name parts and the program search.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "longpath.h"
#include "standin.h"
#include "pathutil.h"
#include "utility.h"
#include <string>
#include <vector>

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

// ---- Paths past MAX_PATH ----

TEST(ExtendedPathForm, TableOfCases)
{
    const std::wstring sLong = L"D:\\" + std::wstring(300, L'x') + L"\\a.txt";
    const std::wstring sNet = L"\\\\server\\share\\" + std::wstring(300, L'x');
    const std::wstring sAt = L"D:\\" + std::wstring(MAX_PATH - 3, L'x');    // MAX_PATH characters
    const std::wstring sBelow = L"D:\\" + std::wstring(MAX_PATH - 4, L'x');
    struct Case { std::wstring sPath; bool bFits; std::wstring sForm; };
    const Case cases[] = {
        {L"D:\\W\\a.txt", true, L"D:\\W\\a.txt"},   // below MAX_PATH: as given
        {sBelow, true, sBelow},
        {sAt, true, L"\\\\?\\" + sAt},
        {sLong, true, L"\\\\?\\" + sLong},
        {sNet, true, L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'x')},
        // Already extended, or no full path: the prefix would not help.
        {L"\\\\?\\" + sLong, true, L"\\\\?\\" + sLong},
        {std::wstring(300, L'x') + L"\\a.txt", true, std::wstring(300, L'x') + L"\\a.txt"},
    };
    for (const Case& c : cases)
    {
        std::vector<WCHAR> out(LONG_PATH_CCH + 8, L'?');
        EXPECT_EQ(c.bFits, ExtendedPathForm(c.sPath.c_str(), out.data(), out.size())) << zt::ToUtf8(c.sPath);
        EXPECT_EQ(c.sForm, std::wstring(out.data())) << zt::ToUtf8(c.sPath);
    }
    // A form that does not fit is not cut.
    WCHAR sSmall[MAX_PATH + 3] = L"stale";
    EXPECT_FALSE(ExtendedPathForm(sAt.c_str(), sSmall, _countof(sSmall)));
    EXPECT_STREQ(L"", sSmall);
}

// The lookups answer for a path past MAX_PATH as Windows does without the long-path opt-in,
// which refuses the plain form of such a path.
class LongPathLookupTest : public ::testing::Test
{
protected:
    zt::TempDir m_root{L"lp"};
    std::wstring m_sDeep;   // a folder whose path is 400 characters with its backslash
    void SetUp() override
    {
        m_sDeep = zt::MakeDeepFolder(m_root.Path(), 400);
        ASSERT_EQ(400u, m_sDeep.size());
        ASSERT_TRUE(zt::WriteTextFile(m_sDeep + L"file.txt", "x"));
    }
};

TEST_F(LongPathLookupTest, AttributesAndLongFormPastMaxPath)
{
    CreateDirectoryW((m_sDeep + L"Long Folder Name").c_str(), NULL);
    ASSERT_TRUE(zt::WriteTextFile(m_sDeep + L"Long Folder Name\\b.txt", "x"));
    WCHAR sShortDir[LONG_PATH_CCH];
    DWORD nShort = GetShortPathNameW((m_sDeep + L"Long Folder Name").c_str(), sShortDir, LONG_PATH_CCH);
    ASSERT_GT(nShort, 0u);
    ASSERT_LT(nShort, (DWORD)LONG_PATH_CCH);

    zt::WindowsPathLimit limit;
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesAnyLength(m_sDeep.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesAnyLength((m_sDeep + L"file.txt").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesAnyLength((m_sDeep + L"none.txt").c_str()));
    // A folder given partly in short form comes back whole and long, without the prefix.
    std::wstring sMixed = m_sDeep + (wcsrchr(sShortDir, L'\\') + 1) + L"\\b.txt";
    ASSERT_GE(sMixed.size(), (size_t)MAX_PATH);
    WCHAR sLong[LONG_PATH_CCH] = L"";
    DWORD nLong = GetLongPathNameAnyLength(sMixed.c_str(), sLong, LONG_PATH_CCH);
    std::wstring sWant = m_sDeep + L"Long Folder Name\\b.txt";
    EXPECT_EQ(sWant.size(), nLong);
    EXPECT_EQ(0, _wcsicmp(sWant.c_str(), sLong)) << zt::ToUtf8(sLong);
    // Too small a buffer: the size needed, as the system call gives it.
    WCHAR sSmall[300];
    EXPECT_EQ(sWant.size() + 1, GetLongPathNameAnyLength(sMixed.c_str(), sSmall, _countof(sSmall)));
    EXPECT_EQ(0, limit.Refused()) << "a plain path past MAX_PATH reached the system";
    EXPECT_GT(limit.Extended(), 0);
    // Below MAX_PATH nothing changes: the call gets the path as given.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesAnyLength(m_root.Path().c_str()));
}

TEST_F(LongPathLookupTest, TheShellGetsAShortFormWithinMaxPath)
{
    const std::wstring sFile = m_sDeep + L"file.txt";
    WCHAR sOut[MAX_PATH];
    {
        zt::WindowsPathLimit limit;
        ASSERT_TRUE(ShellPathForm(sFile.c_str(), sOut, _countof(sOut)));
        EXPECT_LT(wcslen(sOut), (size_t)MAX_PATH);
        EXPECT_NE(0, wcsncmp(sOut, L"\\\\?\\", 4)) << "the shell takes no extended form";
        // The short form names the same file.
        WCHAR sBack[LONG_PATH_CCH];
        ASSERT_GT(GetLongPathNameW(sOut, sBack, LONG_PATH_CCH), 0u);
        EXPECT_EQ(0, _wcsicmp(sFile.c_str(), sBack));
        // A path within the limit stands as it is.
        ASSERT_TRUE(ShellPathForm(L"C:\\a b\\c.txt", sOut, _countof(sOut)));
        EXPECT_STREQ(L"C:\\a b\\c.txt", sOut);
    }
    {
        // A volume without short names has no form the shell takes.
        zt::WindowsPathLimit limit(false);
        wcscpy(sOut, L"stale");
        EXPECT_FALSE(ShellPathForm(sFile.c_str(), sOut, _countof(sOut)));
        EXPECT_STREQ(L"", sOut);
    }
    EXPECT_FALSE(ShellPathForm((m_sDeep + L"none.txt").c_str(), sOut, _countof(sOut)));
}

} // namespace
