// Command-line classification and the run-mode decision.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "longpath.h"
#include "standin.h"
#include "pathutil.h"
#include "utility.h"
#include "zorvel.h"
#include <string>

namespace {

struct EnvVar
{
    std::wstring m_sName, m_sOld;
    bool m_bHad;
    EnvVar(const WCHAR* pszName, const std::wstring& sValue) : m_sName(pszName)
    {
        WCHAR s[1024];
        m_bHad = GetEnvironmentVariableW(pszName, s, 1024) > 0;
        m_sOld = m_bHad ? s : L"";
        SetEnvironmentVariableW(pszName, sValue.c_str());
    }
    ~EnvVar() { SetEnvironmentVariableW(m_sName.c_str(), m_bHad ? m_sOld.c_str() : NULL); }
};

struct CurDir
{
    WCHAR m_sOld[MAX_PATH];
    explicit CurDir(const std::wstring& sDir)
    {
        GetCurrentDirectoryW(MAX_PATH, m_sOld);
        SetCurrentDirectoryW(sDir.c_str());
    }
    ~CurDir() { SetCurrentDirectoryW(m_sOld); }
};

struct Parsed
{
    int nType;
    std::wstring sDir, sFile;
};

Parsed Parse(const std::wstring& sCmdLine)
{
    std::vector<WCHAR> buf(sCmdLine.begin(), sCmdLine.end());
    buf.push_back(0);
    WCHAR* p = buf.data();
    WCHAR sPath[LONG_PATH_CCH];
    WCHAR* pFile = nullptr;
    Parsed r;
    r.nType = ParseCommandLine(&p, sPath, &pFile);
    if (r.nType != CMD_TYPE_INVALID)
    {
        r.sDir = sPath;
        r.sFile = pFile ? pFile : L"<null>";
    }
    return r;
}

// A real folder tree: long names matter, since the directory is converted to its long form.
class CmdLineTest : public ::testing::Test
{
protected:
    zt::TempDir m_root{L"cmd"};
    std::wstring Root() const { return m_root.Path(); }
    void SetUp() override
    {
        for (const WCHAR* d : {L"Temp", L"Temp\\_tc", L"Temp\\_tc\\sub", L"Temp2", L"Temp2\\_tc",
                               L"Work", L"Work\\sub", L"Long Folder Name"})
            CreateDirectoryW((Root() + d).c_str(), NULL);
        for (const WCHAR* f : {L"Work\\a.txt", L"Work\\sub\\a.txt", L"Work\\a b.txt"})
            zt::WriteTextFile(Root() + f, "x");
    }
};

TEST_F(CmdLineTest, AbsoluteFormsAgainstTheTemporaryFolder)
{
    struct Case { const WCHAR* pszTemp; std::wstring sCmd; int nType; std::wstring sDir, sFile; };
    std::wstring r = Root();
    std::wstring rUp = r;
    for (auto& c : rUp) c = towupper(c);
    const Case cases[] = {
        {L"Temp", L"\"" + r + L"Work\\a b.txt\" tail words", CMD_TYPE_FILE, r + L"Work\\", L"a b.txt"},
        {L"Temp", r + L"Temp\\_tc\\x.txt", CMD_TYPE_TEMPFILE, r + L"Temp\\_tc\\", L"x.txt"},
        {L"Temp", rUp + L"TEMP\\_TC\\SUB\\x.txt", CMD_TYPE_TEMPFILE, L"", L"x.txt"},
        {L"Temp", r + L"Temp2\\_tc\\x.txt", CMD_TYPE_FILE, r + L"Temp2\\_tc\\", L"x.txt"},
        {L"Temp", r + L"Temp\\x.txt", CMD_TYPE_FILE, r + L"Temp\\", L"x.txt"},
        {L"Temp\\", r + L"Temp\\_tc\\x.txt", CMD_TYPE_TEMPFILE, r + L"Temp\\_tc\\", L"x.txt"},
        {L"Temp\\", rUp + L"TEMP\\_TC\\SUB\\x.txt", CMD_TYPE_TEMPFILE, L"", L"x.txt"},
        {L"Temp\\", r + L"Temp2\\_tc\\x.txt", CMD_TYPE_FILE, r + L"Temp2\\_tc\\", L"x.txt"},
        {L"Temp\\", r + L"Temp\\x.txt", CMD_TYPE_FILE, r + L"Temp\\", L"x.txt"},
        // A folder that does not exist keeps its text; the file itself is never tested.
        {L"Temp", r + L"Missing\\y.txt", CMD_TYPE_FILE, r + L"Missing\\", L"y.txt"},
    };
    for (const Case& c : cases)
    {
        EnvVar temp(L"TEMP", r + c.pszTemp);
        Parsed p = Parse(c.sCmd);
        EXPECT_EQ(c.nType, p.nType) << c.sCmd.c_str() << " TEMP=" << c.pszTemp;
        if (!c.sDir.empty())
        {
            EXPECT_EQ(0, _wcsicmp(c.sDir.c_str(), p.sDir.c_str())) << c.sCmd.c_str();
        }
        EXPECT_EQ(c.sFile, p.sFile) << c.sCmd.c_str();
    }
}

TEST_F(CmdLineTest, DirectoryIsConvertedToItsLongForm)
{
    WCHAR sShort[MAX_PATH];
    ASSERT_GT(GetShortPathNameW((Root() + L"Long Folder Name").c_str(), sShort, MAX_PATH), 0u);
    Parsed p = Parse(std::wstring(sShort) + L"\\f.txt");
    ASSERT_EQ(CMD_TYPE_FILE, p.nType);
    EXPECT_EQ(0, _wcsicmp((Root() + L"Long Folder Name\\").c_str(), p.sDir.c_str())) << p.sDir.c_str();
}

// The file manager passes folders past MAX_PATH (deep project trees): such a folder is taken, in
// its long form, as Windows without the long-path opt-in answers for it.
TEST_F(CmdLineTest, ADirectoryPastMaxPathIsTakenInItsLongForm)
{
    std::wstring sDeep = zt::MakeDeepFolder(Root(), 400);
    ASSERT_EQ(400u, sDeep.size());
    ASSERT_TRUE(CreateDirectoryW((sDeep + L"Long Folder Name").c_str(), NULL));
    WCHAR sShort[LONG_PATH_CCH];
    ASSERT_GT(GetShortPathNameW((sDeep + L"Long Folder Name").c_str(), sShort, LONG_PATH_CCH), 0u);
    const std::wstring sLongDir = sDeep + L"Long Folder Name\\";
    struct Case { std::wstring sCmd, sDir, sFile; };
    const Case cases[] = {
        {L"\"" + sDeep + L"a b.txt\"", sDeep, L"a b.txt"},
        {sLongDir + L"f.txt", sLongDir, L"f.txt"},
        // The last folder in 8.3 form, the rest long: the whole path comes back long.
        {sDeep + (wcsrchr(sShort, L'\\') + 1) + L"\\f.txt", sLongDir, L"f.txt"},
    };
    zt::WindowsPathLimit limit;
    for (const Case& c : cases)
    {
        Parsed p = Parse(c.sCmd);
        ASSERT_EQ(CMD_TYPE_FILE, p.nType) << zt::ToUtf8(c.sCmd);
        EXPECT_EQ(0, _wcsicmp(c.sDir.c_str(), p.sDir.c_str())) << zt::ToUtf8(p.sDir);
        EXPECT_EQ(c.sFile, p.sFile);
    }
    EXPECT_EQ(0, limit.Refused()) << "a plain path past MAX_PATH reached the system";
}

// Windows often gives TEMP in 8.3 form, and a file may be named by its short path: a file in the
// file manager's temporary folder is recognised whichever form each side has.
TEST_F(CmdLineTest, ShortAndLongFormsOfTheTemporaryFolderMatch)
{
    std::wstring sLong = Root() + L"Long Folder Name";
    CreateDirectoryW((sLong + L"\\_tc").c_str(), NULL);
    WCHAR sShort[MAX_PATH];
    ASSERT_GT(GetShortPathNameW(sLong.c_str(), sShort, MAX_PATH), 0u);
    if (_wcsicmp(sShort, sLong.c_str()) == 0)
        GTEST_SKIP() << "no 8.3 names on this file system";
    struct Case { const WCHAR* pszWhat; std::wstring sTemp, sFolder; };
    const Case cases[] = {
        {L"TEMP short, path long", sShort, sLong},
        {L"TEMP long, path short", sLong, sShort},
        {L"both long", sLong, sLong},
        {L"TEMP short with backslash, path long", std::wstring(sShort) + L"\\", sLong},
    };
    for (const Case& c : cases)
    {
        EnvVar temp(L"TEMP", c.sTemp);
        Parsed p = Parse(c.sFolder + L"\\_tc\\x.txt");
        EXPECT_EQ(CMD_TYPE_TEMPFILE, p.nType) << c.pszWhat;
        EXPECT_EQ(0, _wcsicmp((sLong + L"\\_tc\\").c_str(), p.sDir.c_str())) << c.pszWhat;
        EXPECT_EQ(CMD_TYPE_FILE, Parse(c.sFolder + L"\\x.txt").nType) << c.pszWhat << ": outside _tc";
    }
}

TEST_F(CmdLineTest, InvalidForms)
{
    CurDir cd(Root() + L"Work");
    const WCHAR* cases[] = {
        L"\"C:\\no\\closing quote.txt",  // opening quote without a closing one
        L"C:a.txt",                       // drive and colon, no backslash
        L"",                              // names the current directory itself
        L"sub",                           // a directory
        L"missing.txt",                   // names no file
        L"\\\\server\\share\\a.txt",      // a network path is joined to the current directory
    };
    for (const WCHAR* c : cases)
        EXPECT_EQ(CMD_TYPE_INVALID, Parse(c).nType) << c;
}

TEST_F(CmdLineTest, RelativeForms)
{
    CurDir cd(Root() + L"Work");
    WCHAR sCur[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, sCur);
    std::wstring cur = sCur;

    Parsed p = Parse(L"a.txt");
    EXPECT_EQ(CMD_TYPE_RELATIVEFILE, p.nType);
    EXPECT_EQ(cur + L"\\", p.sDir);
    EXPECT_EQ(L"a.txt", p.sFile);

    p = Parse(L"sub\\a.txt");
    EXPECT_EQ(CMD_TYPE_RELATIVEFILE, p.nType);
    EXPECT_EQ(cur + L"\\sub\\", p.sDir);
    EXPECT_EQ(L"a.txt", p.sFile);

    p = Parse(L"\"a b.txt\"");
    EXPECT_EQ(CMD_TYPE_RELATIVEFILE, p.nType);
    EXPECT_EQ(L"a b.txt", p.sFile);
}

TEST_F(CmdLineTest, RootCurrentDirectoryDoublesTheBackslash)
{
    // C:\ as current directory: the joined path holds two backslashes and still resolves.
    zt::WriteTextFile(L"C:\\zorvel-root-test.txt", "x");
    CurDir cd(L"C:\\");
    Parsed p = Parse(L"zorvel-root-test.txt");
    DeleteFileW(L"C:\\zorvel-root-test.txt");
    EXPECT_EQ(CMD_TYPE_RELATIVEFILE, p.nType);
    EXPECT_EQ(L"C:\\\\", p.sDir);
    EXPECT_EQ(L"zorvel-root-test.txt", p.sFile);
}

// A directory that leaves no room in the directory buffer for its closing backslash is refused,
// not cut: a cut one names another folder. It does not exist, so it is used as given. One past
// MAX_PATH is taken (the file manager passes them), as Windows without the long-path opt-in
// answers it.
TEST(CmdLineLongDirectory, RefusedWhenItsBackslashDoesNotFit)
{
    zt::TempDir logDir(L"cmdlog");
    WCHAR sOldLog[PATH_CCH];
    SafeCopy(sOldLog, _countof(sOldLog), g_szLogPath);
    SafeCopy(g_szLogPath, _countof(g_szLogPath), logDir.File(L"test.log").c_str());

    struct Case { size_t nDirLen; int nType; };
    const Case cases[] = {
        {258, CMD_TYPE_FILE},
        {259, CMD_TYPE_FILE},       // MAX_PATH with its backslash
        {300, CMD_TYPE_FILE},
        {LONG_PATH_CCH - 2, CMD_TYPE_FILE},      // the backslash and the terminator fill the buffer
        {LONG_PATH_CCH - 1, CMD_TYPE_INVALID},   // fits the buffer, but not with its backslash
        {LONG_PATH_CCH + 100, CMD_TYPE_INVALID}, // longer than the buffer
        {2000, CMD_TYPE_INVALID},   // past 1024 units, where Wine's own conversion overran its stack
    };
    zt::WindowsPathLimit limit;
    for (const Case& c : cases)
    {
        std::wstring sDir = L"C:\\" + std::wstring(c.nDirLen - 3, L'd');
        Parsed p = Parse(sDir + L"\\a.txt");
        EXPECT_EQ(c.nType, p.nType) << c.nDirLen;
        if (c.nType == CMD_TYPE_FILE)
        {
            EXPECT_EQ(sDir + L"\\", p.sDir);
            EXPECT_EQ(L"a.txt", p.sFile);
        }
    }
    std::wstring sLog = zt::ReadLogFile(logDir.File(L"test.log"));
    SafeCopy(g_szLogPath, _countof(g_szLogPath), sOldLog);
    EXPECT_NE(std::wstring::npos, sLog.find(L"Directory too long [C:\\" + std::wstring(LONG_PATH_CCH - 4, L'd') + L"]\r\n"));
    EXPECT_EQ(0, limit.Refused()) << "a plain path past MAX_PATH reached the system";
}

TEST(RunMode, ForegroundTable)
{
    // Rows: RunMode bits 0-1; columns: no key, Esc, Caps Lock, both held.
    const bool table[4][4] = {
        {true, false, false, false},
        {false, true, false, true},
        {false, false, true, true},
        {false, true, true, true},
    };
    for (int nMode = 0; nMode < 4; nMode++)
        for (int nHeld = 0; nHeld < 4; nHeld++)
        {
            EXPECT_EQ(table[nMode][nHeld], IsForegroundMode(nMode, nHeld)) << nMode << "/" << nHeld;
            // Bits 2-3 (the background key shown by the Options dialog) play no part.
            EXPECT_EQ(table[nMode][nHeld], IsForegroundMode(nMode | 12, nHeld)) << nMode << "/" << nHeld;
        }
}

} // namespace
