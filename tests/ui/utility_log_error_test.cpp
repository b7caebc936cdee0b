// A log that can be opened nowhere: the error box appears once per process, not for every text.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "utility.h"
#include <atomic>
#include <thread>

namespace {

TEST(LogError, BoxIsShownOncePerProcess)
{
    // The log cannot be created where the program asks for it, nor next to the program, nor in
    // %TEMP%: a folder stands where each of the last two would be.
    zt::TempDir temp(L"logerr");
    std::wstring sBesideExe = zt::ExeDir() + L"Zorvel.log";
    ASSERT_TRUE(CreateDirectoryW(sBesideExe.c_str(), NULL)) << "a Zorvel.log beside the test program";
    ASSERT_TRUE(CreateDirectoryW(temp.File(L"Zorvel.log").c_str(), NULL));
    WCHAR sOldTemp[PATH_CCH] = L"";
    GetEnvironmentVariableW(L"TEMP", sOldTemp, PATH_CCH);
    SetEnvironmentVariableW(L"TEMP", temp.Path().c_str());
    WCHAR sOld[PATH_CCH];
    SafeCopy(sOld, PATH_CCH, g_szLogPath);
    SafeCopy(g_szLogPath, PATH_CCH, L"C:\\zorvel-no-such-folder\\sub\\Zorvel.log");

    std::atomic<bool> bStop(false);
    std::atomic<int> nBoxes(0);
    std::wstring sText;
    // Answers every box of this process, as a user would, and counts them.
    std::thread answerer([&] {
        while (!bStop)
        {
            HWND hBox = zt::FindProcessWindow(GetCurrentProcessId(), L"#32770", L"Zorvel");
            if (hBox != NULL)
            {
                if (nBoxes == 0)
                    sText = zt::MessageBoxText(hBox);
                nBoxes++;
                SendMessageW(hBox, WM_COMMAND, IDOK, 0);
                zt::WaitUntil(5000, [&] { return !IsWindow(hBox); });
            }
            Sleep(20);
        }
    });
    for (int i = 0; i < 5; i++)
        DebugLog(L"text %d\n", i);
    Sleep(300);   // time for a wrongly repeated box to appear
    bStop = true;
    answerer.join();
    SafeCopy(g_szLogPath, PATH_CCH, sOld);
    SetEnvironmentVariableW(L"TEMP", sOldTemp);
    RemoveDirectoryW(sBesideExe.c_str());

    EXPECT_EQ(1, nBoxes.load());
    EXPECT_EQ(0u, sText.find(L"ERROR Cannot open log file"));
}

} // namespace
