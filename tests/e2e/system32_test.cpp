// A file of the System32 folder picked in a 64-bit file manager and opened by the 32-bit Zorvel:
// 64-bit Windows redirects System32 for a 32-bit process to its own 32-bit folder (SysWOW64), and
// Wine does the same in a prefix that has both. Zorvel must find the file the file manager showed
// and hand each editor a path that names that file in the editor's own view.
//
// The combination needs a 64-bit file manager, which this 64-bit test program's stand-in is; the
// 32-bit Zorvel, stand-in and stub editor come from the 32-bit build tree (ZORVEL_WIN32_DIR, set by
// the test preset, else the tree beside this one). A 32-bit test program has no 64-bit stand-in of
// its own, so these tests are built for the 64-bit one only, which runs them in every pass.
#include <gtest/gtest.h>
#include <windows.h>
#include "standin.h"

#ifdef _WIN64

namespace {

const wchar_t kWow64Line[] = L"32-bit Zorvel under a 64-bit file manager";

// The 32-bit build tree, with a final backslash.
std::wstring Win32BuildDir()
{
    WCHAR s[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"ZORVEL_WIN32_DIR", s, MAX_PATH);
    std::wstring sDir = (n > 0 && n < MAX_PATH) ? std::wstring(s) : zt::ExeDir() + L"..\\win32";
    for (wchar_t& c : sDir)
        if (c == L'/')
            c = L'\\';
    WCHAR sFull[MAX_PATH] = {};
    n = GetFullPathNameW(sDir.c_str(), MAX_PATH, sFull, NULL);
    sDir = (n > 0 && n < MAX_PATH) ? std::wstring(sFull) : sDir;
    if (sDir.empty() || sDir.back() != L'\\')
        sDir += L'\\';
    return sDir;
}

// A program of the 32-bit tree: the test fails (it does not skip) when it is missing, since then
// the combination users meet goes untested.
std::wstring Win32Program(const std::wstring& sName)
{
    std::wstring s = Win32BuildDir() + sName;
    EXPECT_TRUE(zt::Is32BitProgram(s)) << "no 32-bit " << zt::ToUtf8(s)
                                       << ": build the win32 tree (cmake --preset win32, cmake --build build/win32)";
    return s;
}

// The 32-bit Zorvel: the one under test when it is 32-bit, else the 32-bit tree's.
std::wstring Zorvel32()
{
    std::wstring s = zt::ZorvelUnderTest();
    return zt::Is32BitProgram(s) ? s : Win32Program(L"Zorvel.exe");
}

std::wstring SystemFolder(UINT (WINAPI* pfn)(LPWSTR, UINT))
{
    WCHAR s[MAX_PATH] = {};
    UINT n = pfn(s, MAX_PATH);
    return (n > 0 && n < MAX_PATH) ? std::wstring(s) + L"\\" : std::wstring();
}

enum Where
{
    kNativeSystem,   // the native System32 only (what this 64-bit process calls System32)
    kBothSystems,    // there, and a namesake of other content in SysWOW64
    kWow64System,    // SysWOW64 only: System32 as a 32-bit file manager shows it
    kElsewhere,      // a folder that no process sees redirected
};

struct Case
{
    const char* pszName;
    bool bStandIn32, bZorvel32, bEditor32;
    int nMode;          // of the editor: 0 each file, 1 one list
    Where where;
    bool bSysnative;    // the editor gets the Sysnative form, else the file manager's path
    bool bLogged;       // the log names the combination
};
ZT_PRINT_AS_NAME(Case)

class System32Test : public ::testing::TestWithParam<Case>
{
protected:
    zt::TempDir m_work{L"work"};
    zt::TempDir m_files{L"panel"};
    std::vector<std::wstring> m_created;

    void SetUp() override { zt::ClearLog(); }
    void TearDown() override
    {
        for (const std::wstring& s : m_created)
            DeleteFileW(s.c_str());
    }
    void Put(const std::wstring& sPath, const char* pszText)
    {
        ASSERT_TRUE(zt::WriteTextFile(sPath, pszText)) << zt::ToUtf8(sPath);
        m_created.push_back(sPath);
    }
    static std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }
};

TEST_P(System32Test, ThePickedFileOpensInTheEditor)
{
    const Case& c = GetParam();
    // Where the kernel runs no 32-bit code, the test script says so once and sets this.
    if ((c.bStandIn32 || c.bZorvel32 || c.bEditor32) && GetEnvironmentVariableW(L"ZORVEL_NO_32BIT", NULL, 0) > 0)
        GTEST_SKIP() << "this machine runs no 32-bit programs";
    const std::wstring sSystem = SystemFolder(GetSystemDirectoryW);   // native: this process is 64-bit
    const std::wstring sWow64 = SystemFolder(GetSystemWow64DirectoryW);
    ASSERT_FALSE(sSystem.empty());
    ASSERT_FALSE(sWow64.empty()) << "the prefix has no SysWOW64: make it again with wine32 installed";
    const std::wstring sName = L"zorvel-sys-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    const std::wstring sPanel = c.where == kElsewhere ? m_files.Path() : sSystem;
    DeleteFileW((sSystem + sName).c_str());
    DeleteFileW((sWow64 + sName).c_str());
    if (c.where == kNativeSystem || c.where == kBothSystems)
        Put(sSystem + sName, "native");
    if (c.where == kBothSystems || c.where == kWow64System)
        Put(sWow64 + sName, "32-bit namesake");
    if (c.where == kElsewhere)
        Put(sPanel + sName, "text");

    zt::ProgramFolder prog(c.bZorvel32 ? Zorvel32() : zt::ExeDir() + L"Zorvel.exe");
    ASSERT_EQ(c.bZorvel32, zt::Is32BitProgram(prog.Exe())) << "Zorvel.exe of the wrong kind";
    const std::wstring sEditor = c.bEditor32 ? Win32Program(L"StubEditor.exe") : zt::ExeDir() + L"StubEditor.exe";
    ASSERT_EQ(c.bEditor32, zt::Is32BitProgram(sEditor));
    ASSERT_TRUE(zt::WriteIni(prog.Ini(), {{L"", L"", L"", L"", 0}, {L"Text", sEditor, L"", L"txt,", c.nMode}},
                             {{L"RunMode", L"3"}}));

    zt::StandInOptions options;
    if (c.bStandIn32)
        options.sProgram = Win32Program(L"TcStandIn.exe");
    zt::StandIn tc;
    ASSERT_TRUE(tc.Start({{zt::FileLine(sName), false, true}}, options));

    const std::wstring sStubLog = m_work.File(L"stub.txt");
    zt::Process zorvel;
    ASSERT_TRUE(zorvel.Start(prog.Exe(), Quoted(sPanel + sName), m_work.Path(), {{L"ZORVEL_STUB_LOG", sStubLog}}));
    // A message box ("Cannot find file ...") keeps Zorvel running: report its text.
    HWND hBox = NULL;
    bool bEnded = zt::WaitUntil(20000, [&] {
        hBox = zt::FindProcessWindow(zorvel.Pid(), L"#32770", L"Zorvel");
        return hBox != NULL || zorvel.Wait(0);
    });
    ASSERT_EQ(nullptr, hBox) << zt::ToUtf8(zt::MessageBoxText(hBox));
    ASSERT_TRUE(bEnded) << "Zorvel did not end\n" << zt::ToUtf8(zt::ReadLog());

    std::vector<zt::StubRecord> starts;
    zt::WaitUntil(15000, [&] {
        starts = zt::StartRecords(zt::ReadStubRecords(sStubLog));
        return !starts.empty();
    });
    ASSERT_EQ(1u, starts.size()) << zt::ToUtf8(zt::ReadLog());
    WCHAR sWindows[MAX_PATH] = {};
    ASSERT_GT(GetSystemWindowsDirectoryW(sWindows, MAX_PATH), 0u);
    const std::wstring sPath = c.bSysnative ? std::wstring(sWindows) + L"\\Sysnative\\" + sName : sPanel + sName;
    const std::wstring sLead = Quoted(sEditor) + (c.nMode == 0 ? L"  " : L"   ");
    EXPECT_EQ(zt::ToUtf8(sLead + Quoted(sPath)), zt::ToUtf8(starts[0].sCmd));

    std::wstring sLog = zt::ReadLog();
    EXPECT_EQ(c.bLogged, sLog.find(kWow64Line) != std::wstring::npos) << zt::ToUtf8(sLog);
    EXPECT_EQ(std::wstring::npos, sLog.find(L"Cannot find file"));
}

INSTANTIATE_TEST_SUITE_P(
    Views, System32Test,
    ::testing::Values(
        // 64-bit file manager, 32-bit Zorvel: the file is found where the file manager showed it.
        Case{"Editor64GetsTheFileManagersPath", false, true, false, 0, kNativeSystem, false, true},
        Case{"Editor32GetsTheSysnativeForm", false, true, true, 0, kNativeSystem, true, true},
        // A namesake in SysWOW64 is what a 32-bit editor would open under the System32 name.
        Case{"Editor32NotTheSysWow64Namesake", false, true, true, 0, kBothSystems, true, true},
        Case{"Editor32ListGetsTheSysnativeForm", false, true, true, 1, kNativeSystem, true, true},
        Case{"OutsideSystem32AsGiven", false, true, true, 0, kElsewhere, false, true},
        // Every other combination sees one System32: paths go on as the file manager gave them.
        Case{"FileManager32SeesTheRedirectedFolder", true, true, true, 0, kWow64System, false, false},
        Case{"Zorvel64KeepsThePath", false, false, true, 0, kNativeSystem, false, false}));

} // namespace

#endif
