// Benchmark: time from the start of Zorvel.exe to its selection menu being on screen and idle,
// with 30 editors in Zorvel.ini, side by side (interleaved rounds) with PlainMenu.exe, which shows
// a plain popup menu of 30 items. "On screen and idle": a visible "#32768" window of the process
// exists and the process waits for input (WaitForInputIdle). Each menu is closed with Esc.
// Prints every sample, the medians and their ratio; asserts nothing.
//
// Usage: menu_bench.exe [ROUNDS [EDITORS]]   (defaults 15 and 30; Zorvel.exe, PlainMenu.exe and
// TcStandIn.exe next to it). Fewer editors show how much of the time the editor items take.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <string>
#include <vector>
#include "benchsupport.h"

namespace {

using namespace bench;

double Ms(LONGLONG nTicks)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1000.0 * (double)nTicks / (double)f.QuadPart;
}

struct FindMenu
{
    DWORD nPid;
    HWND hFound;
};

BOOL CALLBACK FindMenuProc(HWND hWnd, LPARAM lParam)
{
    FindMenu* p = (FindMenu*)lParam;
    DWORD nPid = 0;
    GetWindowThreadProcessId(hWnd, &nPid);
    WCHAR s[16];
    if (nPid == p->nPid && IsWindowVisible(hWnd) && GetClassNameW(hWnd, s, 16) && lstrcmpW(s, L"#32768") == 0)
    {
        p->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

void PressEsc()
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_ESCAPE;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

// Milliseconds from CreateProcess to the menu being shown and idle; negative on failure.
double MeasureOnce(const std::wstring& sCmd, const std::wstring& sDir)
{
    std::vector<WCHAR> cmd(sCmd.begin(), sCmd.end());
    cmd.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    if (!CreateProcessW(NULL, cmd.data(), NULL, NULL, FALSE, 0, NULL, sDir.empty() ? NULL : sDir.c_str(), &si, &pi))
        return -1;
    FindMenu find = {pi.dwProcessId, NULL};
    DWORD nStart = GetTickCount();
    while (find.hFound == NULL && GetTickCount() - nStart < 15000)
    {
        EnumWindows(FindMenuProc, (LPARAM)&find);
        if (find.hFound == NULL)
            Sleep(1);
    }
    double ms = -1;
    if (find.hFound != NULL && WaitForInputIdle(pi.hProcess, 5000) == 0)
    {
        QueryPerformanceCounter(&t1);
        ms = Ms(t1.QuadPart - t0.QuadPart);
    }
    PressEsc();
    if (WaitForSingleObject(pi.hProcess, 5000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    int nRounds = argc > 1 ? atoi(argv[1]) : 15;
    if (nRounds < 1)
        nRounds = 15;
    int nEditors = argc > 2 ? atoi(argv[2]) : 30;
    if (nEditors < 0)
        nEditors = 30;
    const std::wstring sExeDir = ExeDir();

    WCHAR sTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, sTemp);
    std::wstring sRoot = std::wstring(sTemp) + L"zorvel-menu-bench\\";
    CreateDirectoryW(sRoot.c_str(), NULL);
    std::wstring sProg = sRoot + L"prog\\", sPanel = sRoot + L"panel\\";
    CreateDirectoryW(sProg.c_str(), NULL);
    CreateDirectoryW(sPanel.c_str(), NULL);
    if (!CopyFileW((sExeDir + L"Zorvel.exe").c_str(), (sProg + L"Zorvel.exe").c_str(), FALSE))
    {
        fwprintf(stderr, L"cannot copy Zorvel.exe\n");
        return 1;
    }

    // Editors that each name a program with an icon, as a user's list would.
    WCHAR sSys[MAX_PATH];
    GetSystemDirectoryW(sSys, MAX_PATH);
    std::wstring ini = L"[General]\r\nCount=" + std::to_wstring(nEditors) + L"\r\n";
    for (int i = 0; i < nEditors; i++)
    {
        ini += L"[Program" + std::to_wstring(i) + L"]\r\nName=Editor " + std::to_wstring(i) + L"\r\nPath=" +
               std::wstring(sSys) + L"\\notepad.exe\r\nParam=\r\nMode=0\r\nType=" + (i % 3 == 0 ? L"txt," : L"doc,") +
               L"\r\n";
    }
    ini += L"[Options]\r\nRunMode=12\r\nTooltips=1\r\n";
    WriteUtf16(sProg + L"Zorvel.ini", ini);
    WriteUtf16(sPanel + L"report.txt", L"text");
    WriteUtf16(sRoot + L"list.txt", L"@rect 200 150 640 400\nc\treport.txt 1234 01.02.2024 12:34 -a--\n");

    PROCESS_INFORMATION tc;
    HWND hTc = StartStandIn(sRoot + L"list.txt", &tc);
    if (hTc == NULL)
    {
        fwprintf(stderr, L"cannot start TcStandIn.exe\n");
        return 1;
    }

    const std::wstring sZorvel = L"\"" + sProg + L"Zorvel.exe\" \"" + sPanel + L"report.txt\"";
    const std::wstring sPlain = L"\"" + sExeDir + L"PlainMenu.exe\" 300 200";
    std::vector<double> zorvel, plain;
    // One warm-up of each, not counted: the first start of a program pays for loading it.
    for (int i = -1; i < nRounds; i++)
    {
        // Zorvel reads the selection of the foreground file manager.
        SetForegroundWindow(hTc);
        for (int k = 0; k < 200 && GetForegroundWindow() != hTc; k++)
            Sleep(5);
        double z = MeasureOnce(sZorvel, sProg);
        double p = MeasureOnce(sPlain, L"");
        if (i < 0)
            continue;
        wprintf(L"round %2d  Zorvel %7.1f ms   plain menu %7.1f ms\n", i + 1, z, p);
        if (z >= 0)
            zorvel.push_back(z);
        if (p >= 0)
            plain.push_back(p);
    }
    TerminateProcess(tc.hProcess, 0);
    CloseHandle(tc.hThread);
    CloseHandle(tc.hProcess);

    double mz = Median(zorvel), mp = Median(plain);
    wprintf(L"\nstart to menu shown and idle, %d editors, medians of %d rounds:\n", nEditors, nRounds);
    wprintf(L"  Zorvel.exe      %7.1f ms  (%d samples)\n", mz, (int)zorvel.size());
    wprintf(L"  PlainMenu.exe   %7.1f ms  (%d samples)\n", mp, (int)plain.size());
    if (mp > 0)
        wprintf(L"  ratio           %7.2f  (target at most 1.5)\n", mz / mp);
    return 0;
}
