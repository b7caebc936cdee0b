// Start-up of Zorvel.exe as a process: the single-instance guard, the start without a usable
// command line (message 80, then Settings), and the log lines of both.
#include <gtest/gtest.h>
#include "resource.h"
#include "testsupport.h"
#include <vector>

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

// A standard user may not create "C:\\Zorvel.log" (stood in for by a folder of that name, since
// Wine runs as root here): the log goes next to Zorvel.exe, else into %TEMP%, and only when no
// place can be written the fixed error box appears.
class LogPlaceTest : public ::testing::Test
{
protected:
    zt::ProgramFolder m_prog;
    zt::TempDir m_temp{L"logtemp"};
    HANDLE m_hMutex = NULL;
    void SetUp() override
    {
        zt::ClearLog();
        ASSERT_TRUE(CreateDirectoryW(zt::LogPath().c_str(), NULL)) << "C:\\Zorvel.log is in use";
        // The first instance holds the mutex: a second one writes one log line and quits.
        m_hMutex = CreateMutexW(NULL, FALSE, L"Zorvel");
        ASSERT_NE(nullptr, m_hMutex);
    }
    void TearDown() override
    {
        CloseHandle(m_hMutex);
        RemoveDirectoryW(zt::LogPath().c_str());
    }
    // Runs the second instance with this TEMP; whether it ended without a box.
    bool RunQuiet(zt::Process& zorvel)
    {
        if (!zorvel.Start(m_prog.Exe(), L"\"C:\\windows\\win.ini\"", L"", {{L"TEMP", m_temp.Path()}}))
            return false;
        return zorvel.Wait(15000);
    }
};

TEST_F(LogPlaceTest, NextToTheProgramWhenTheRootCannotBeWritten)
{
    zt::Process zorvel;
    ASSERT_TRUE(RunQuiet(zorvel)) << "Zorvel did not end (an error box?)";
    EXPECT_EQ(L"One instance is running!\r\n", zt::ReadLogFile(m_prog.Dir() + L"Zorvel.log"));
    EXPECT_FALSE(zt::FileExists(m_temp.File(L"Zorvel.log")));
}

TEST_F(LogPlaceTest, InTempWhenTheProgramFolderCannotBeWrittenEither)
{
    ASSERT_TRUE(CreateDirectoryW((m_prog.Dir() + L"Zorvel.log").c_str(), NULL));
    zt::Process zorvel;
    ASSERT_TRUE(RunQuiet(zorvel)) << "Zorvel did not end (an error box?)";
    EXPECT_EQ(L"One instance is running!\r\n", zt::ReadLogFile(m_temp.File(L"Zorvel.log")));
}

TEST_F(LogPlaceTest, ErrorBoxOnlyWhenNoPlaceCanBeWritten)
{
    ASSERT_TRUE(CreateDirectoryW((m_prog.Dir() + L"Zorvel.log").c_str(), NULL));
    ASSERT_TRUE(CreateDirectoryW(m_temp.File(L"Zorvel.log").c_str(), NULL));
    zt::Process zorvel;
    ASSERT_TRUE(zorvel.Start(m_prog.Exe(), L"\"C:\\windows\\win.ini\"", L"", {{L"TEMP", m_temp.Path()}}));
    HWND hBox = WaitForMessageBox(zorvel);
    ASSERT_NE(nullptr, hBox) << "no error box";
    EXPECT_EQ(0u, zt::MessageBoxText(hBox).find(L"ERROR Cannot open log file"));
    PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(zorvel.Wait(15000));
}

} // namespace

namespace {

// The program icon is stored compressed (PNG images, which icon resources may hold since Windows
// Vista): it still loads at both of its sizes from Zorvel.exe, with its see-through corners and
// its drawn middle.
TEST(ProgramIcon, LoadsAtBothSizesWithItsTransparency)
{
    HMODULE hExe = LoadLibraryExW(zt::ZorvelUnderTest().c_str(), NULL,
                                  LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, hExe);
    for (int nSize : {16, 32})
    {
        HICON hIcon = (HICON)LoadImageW(hExe, MAKEINTRESOURCEW(IDI_ZORVEL), IMAGE_ICON, nSize, nSize, 0);
        ASSERT_NE(nullptr, hIcon) << nSize;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(hIcon, &info)) << nSize;
        BITMAPINFO bmi = zt::Dib32Info(nSize, nSize);
        std::vector<DWORD> aPixels((size_t)nSize * nSize);
        HDC hdc = GetDC(NULL);
        int nRows = info.hbmColor != NULL
                        ? GetDIBits(hdc, info.hbmColor, 0, nSize, aPixels.data(), &bmi, DIB_RGB_COLORS)
                        : 0;
        ReleaseDC(NULL, hdc);
        EXPECT_EQ(nSize, nRows) << nSize;
        int nClear = 0, nDrawn = 0;
        for (DWORD px : aPixels)
            (px >> 24) == 0 ? nClear++ : nDrawn++;
        EXPECT_GT(nClear, 0) << nSize;
        EXPECT_GT(nDrawn, nSize * nSize / 4) << nSize;
        if (info.hbmColor != NULL)
            DeleteObject(info.hbmColor);
        if (info.hbmMask != NULL)
            DeleteObject(info.hbmMask);
        DestroyIcon(hIcon);
    }
    FreeLibrary(hExe);
}

} // namespace
