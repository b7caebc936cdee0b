// Start-up of Zorvel.exe as a process: the single-instance guard, the start without a usable
// command line (message 80, then Settings), and the log lines of both.
#include <gtest/gtest.h>
#include "testsupport.h"

namespace {

const WCHAR* const kMessage80 =
    L"Please use Total Commander shortcut key F4 to launch Zorvel.\n\n"
    L"You can set it by Configuration -> Options -> Edit/View -> Editor for F4.";

HWND WaitForMessageBox(const zt::Process& proc)
{
    return zt::WaitForProcessWindow(proc.Pid(), L"#32770", L"Zorvel", 15000);
}

TEST(Startup, WithoutCommandLineShowsTheSetupHint)
{
    zt::ProgramFolder prog;
    zt::ClearLog();
    zt::Process zorvel;
    ASSERT_TRUE(zorvel.Start(prog.Exe(), L""));

    HWND hBox = WaitForMessageBox(zorvel);
    ASSERT_NE(nullptr, hBox) << "no message box from Zorvel";
    EXPECT_EQ(kMessage80, zt::MessageBoxText(hBox));
    EXPECT_TRUE(zorvel.Running()) << "Zorvel must wait for the user";

    SetForegroundWindow(hBox);
    zt::PressKey(VK_RETURN);
    // Then Settings, so that a new user can set up the editors; closing it ends Zorvel.
    HWND hSettings = zt::WaitForProcessWindow(zorvel.Pid(), L"#32770", L"Zorvel Settings", 15000);
    ASSERT_NE(nullptr, hSettings) << "no Settings dialog after the message";
    PostMessageW(hSettings, WM_COMMAND, IDCANCEL, 0);
    DWORD nExit = 99;
    ASSERT_TRUE(zorvel.Wait(15000, &nExit)) << "Zorvel did not end after Settings was closed";
    EXPECT_EQ(0u, nExit);

    std::wstring log = zt::ReadLog();
    EXPECT_NE(std::wstring::npos, log.find(L"\r\n\r\nZorvel start -----------------------------------------\r\n"
                                           L"lpCmdLine[]\r\npCmdLine1 []\r\n"));
    EXPECT_NE(std::wstring::npos, log.find(L"Parsed lpCmdLine[] sPath["));
    EXPECT_NE(std::wstring::npos, log.find(L"CMD_TYPE_INVALID\r\n"));
}

// The hint is shown as text, not used as a format: a translation's "%%" stays as written, as it
// does in the box of the selection reader.
TEST(Startup, TranslatedSetupHintIsShownAsWritten)
{
    zt::ProgramFolder prog;
    CreateDirectoryW((prog.Dir() + L"language").c_str(), NULL);
    ASSERT_TRUE(zt::WriteTextFile(prog.Dir() + L"language\\Percent.lng", "80=Press F4: 100%% sure.\r\n"));
    ASSERT_TRUE(zt::WriteTextFile(prog.Ini(), "[Options]\r\nLanguage=Percent\r\n"));
    zt::Process zorvel;
    ASSERT_TRUE(zorvel.Start(prog.Exe(), L""));

    HWND hBox = WaitForMessageBox(zorvel);
    ASSERT_NE(nullptr, hBox) << "no message box from Zorvel";
    EXPECT_EQ(L"Press F4: 100%% sure.", zt::MessageBoxText(hBox));
    SetForegroundWindow(hBox);
    zt::PressKey(VK_RETURN);
    HWND hSettings = zt::WaitForProcessWindow(zorvel.Pid(), L"#32770", L"Zorvel Settings", 15000);
    ASSERT_NE(nullptr, hSettings) << "no Settings dialog after the message";
    PostMessageW(hSettings, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(zorvel.Wait(15000)) << "Zorvel did not end after Settings was closed";
}

TEST(Startup, SecondInstanceWhileTheFirstStartsQuitsSilently)
{
    // The first instance holds the mutex until its first menu or box is idle; stand in for it.
    HANDLE hMutex = CreateMutexW(NULL, FALSE, L"Zorvel");
    ASSERT_NE(nullptr, hMutex);
    ASSERT_NE((DWORD)ERROR_ALREADY_EXISTS, GetLastError()) << "another Zorvel is running";

    zt::ProgramFolder prog;
    zt::ClearLog();
    zt::Process zorvel;
    ASSERT_TRUE(zorvel.Start(prog.Exe(), L"\"C:\\windows\\win.ini\""));
    DWORD nExit = 99;
    bool bEnded = zorvel.Wait(15000, &nExit);
    CloseHandle(hMutex);
    ASSERT_TRUE(bEnded) << "the second instance did not quit";
    EXPECT_EQ(0u, nExit);
    EXPECT_EQ(nullptr, zt::FindProcessWindow(zorvel.Pid(), L"#32770"));
    EXPECT_EQ(L"One instance is running!\r\n", zt::ReadLog());
}

} // namespace
