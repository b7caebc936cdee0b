// Benchmark: time from a program's start to its menu being on screen and idle, for Zorvel.exe with
// 30 editors in Zorvel.ini (each a distinct program with an icon of its own) and for two
// yardsticks, timed in interleaved rounds. Zorvel runs twice per round: warm, with the icon cache
// its earlier runs wrote, and cold, from a folder of its own whose cache is deleted before each
// start (as after the programs changed):
//   IconMenu.exe   an owner-drawn popup of the same 30 programs with their small icons extracted;
//   PlainMenu.exe  a plain popup menu of 30 text items.
// "On screen and idle": a visible "#32768" window of the process exists and the process waits for
// input (WaitForInputIdle). Each menu is closed with Esc. Peak working sets are taken in separate
// rounds, so that polling does not disturb the timings.
// Prints every round, the medians, their ratios and the peak working sets; asserts nothing.
//
// Usage: menu_bench.exe [ROUNDS [EDITORS [PROGRAMS]]]   (defaults 15, 30 and as many programs as
// editors; Zorvel.exe, IconMenu.exe, PlainMenu.exe, StubEditor.exe and TcStandIn.exe next to it).
// Fewer editors show how much of the time the editor items take; fewer programs than editors make
// several editors name the same program.
#include <windows.h>
#include <shellapi.h>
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

struct Run
{
    double dMs = -1;
    SIZE_T nPeak = 0;
    LONGLONG t0 = 0;
};

// Milliseconds from CreateProcess to the menu being shown and idle (negative on failure), and,
// when asked, the process's peak working set over its whole run.
Run MeasureOnce(const std::wstring& sCmd, const std::wstring& sDir, bool bPollMemory)
{
    Run r;
    std::vector<WCHAR> cmd(sCmd.begin(), sCmd.end());
    cmd.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    r.t0 = t0.QuadPart;
    if (!CreateProcessW(NULL, cmd.data(), NULL, NULL, FALSE, 0, NULL, sDir.empty() ? NULL : sDir.c_str(), &si, &pi))
        return r;
    FindMenu find = {pi.dwProcessId, NULL};
    DWORD nStart = GetTickCount();
    while (find.hFound == NULL && GetTickCount() - nStart < 15000)
    {
        EnumWindows(FindMenuProc, (LPARAM)&find);
        if (bPollMemory)
            r.nPeak = std::max(r.nPeak, PeakWorkingSet(pi.hProcess));
        if (find.hFound == NULL)
            Sleep(1);
    }
    if (find.hFound != NULL && WaitForInputIdle(pi.hProcess, 5000) == 0)
    {
        QueryPerformanceCounter(&t1);
        r.dMs = Ms(t1.QuadPart - t0.QuadPart);
    }
    PressEsc();
    DWORD nWaitStart = GetTickCount();
    while (WaitForSingleObject(pi.hProcess, bPollMemory ? 1 : 50) == WAIT_TIMEOUT)
    {
        if (bPollMemory)
            r.nPeak = std::max(r.nPeak, PeakWorkingSet(pi.hProcess));
        if (GetTickCount() - nWaitStart > 5000)
        {
            TerminateProcess(pi.hProcess, 1);
            break;
        }
    }
    if (bPollMemory)
        r.nPeak = std::max(r.nPeak, PeakWorkingSet(pi.hProcess));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return r;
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
    int nPrograms = argc > 3 ? atoi(argv[3]) : nEditors;
    if (nPrograms < 1 || nPrograms > nEditors)
        nPrograms = nEditors > 0 ? nEditors : 1;
    const std::wstring sExeDir = ExeDir();

    WCHAR sTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, sTemp);
    std::wstring sRoot = std::wstring(sTemp) + L"zorvel-menu-bench\\";
    CreateDirectoryW(sRoot.c_str(), NULL);
    std::wstring sProg = sRoot + L"prog\\", sPanel = sRoot + L"panel\\", sEditors = sRoot + L"editors\\";
    CreateDirectoryW(sProg.c_str(), NULL);
    CreateDirectoryW(sPanel.c_str(), NULL);
    CreateDirectoryW(sEditors.c_str(), NULL);
    std::wstring sCold = sRoot + L"cold\\";
    CreateDirectoryW(sCold.c_str(), NULL);
    if (!CopyFileW((sExeDir + L"Zorvel.exe").c_str(), (sProg + L"Zorvel.exe").c_str(), FALSE) ||
        !CopyFileW((sExeDir + L"Zorvel.exe").c_str(), (sCold + L"Zorvel.exe").c_str(), FALSE))
    {
        fwprintf(stderr, L"cannot copy Zorvel.exe\n");
        return 1;
    }

    // Editors that each name a program of their own with an icon of its own, as a user's list
    // would; IconMenu.exe gets the same programs.
    std::wstring ini = L"[General]\r\nCount=" + std::to_wstring(nEditors) + L"\r\n";
    std::wstring list;
    for (int i = 0; i < nEditors; i++)
    {
        std::wstring sPath = sEditors + L"editor" + std::to_wstring(i % nPrograms) + L".exe";
        if (i < nPrograms && !MakeIconProgram(sExeDir + L"StubEditor.exe", sPath, i))
        {
            fwprintf(stderr, L"cannot make %ls\n", sPath.c_str());
            return 1;
        }
        list += sPath + L"\r\n";
        ini += L"[Program" + std::to_wstring(i) + L"]\r\nName=Editor " + std::to_wstring(i) + L"\r\nPath=" + sPath +
               L"\r\nParam=\r\nMode=0\r\nType=" + (i % 3 == 0 ? L"txt," : L"doc,") + L"\r\n";
    }
    int nWithIcon = 0;
    for (int i = 0; i < nPrograms; i++)
    {
        HICON hSmall = NULL;
        std::wstring sPath = sEditors + L"editor" + std::to_wstring(i) + L".exe";
        if (ExtractIconExW(sPath.c_str(), 0, NULL, &hSmall, 1) == 1 && hSmall != NULL)
        {
            nWithIcon++;
            DestroyIcon(hSmall);
        }
    }
    wprintf(L"%d editors name %d programs, %d of which have a small icon of their own\n", nEditors, nPrograms,
            nWithIcon);
    ini += L"[Options]\r\nRunMode=12\r\nTooltips=1\r\n";
    WriteUtf16(sProg + L"Zorvel.ini", ini);
    WriteUtf16(sCold + L"Zorvel.ini", ini);
    WriteUtf16(sRoot + L"programs.txt", list);
    WriteUtf16(sPanel + L"report.txt", L"text");
    WriteUtf16(sRoot + L"list.txt", L"@rect 200 150 640 400\nc\treport.txt 1234 01.02.2024 12:34 -a--\n");

    PROCESS_INFORMATION tc;
    HWND hTc = StartStandIn(sRoot + L"list.txt", &tc);
    if (hTc == NULL)
    {
        fwprintf(stderr, L"cannot start TcStandIn.exe\n");
        return 1;
    }

    struct Contestant
    {
        const WCHAR* pszName;
        std::wstring sCmd, sDir;
        bool bNeedsFileManager;
        std::vector<double> samples;
        SIZE_T nPeak;
        bool bCold = false;      // its icon cache is deleted before each start
        PhaseTable phases = {};  // a profiling build's phases of its runs
    };
    std::vector<Contestant> all = {
        {L"Zorvel.exe", L"\"" + sProg + L"Zorvel.exe\" \"" + sPanel + L"report.txt\"", sProg, true, {}, 0},
        {L"IconMenu.exe", L"\"" + sExeDir + L"IconMenu.exe\" \"" + sRoot + L"programs.txt\" 300 200", L"", false, {}, 0},
        {L"PlainMenu.exe", L"\"" + sExeDir + L"PlainMenu.exe\" 300 200", L"", false, {}, 0},
        {L"Zorvel cold", L"\"" + sCold + L"Zorvel.exe\" \"" + sPanel + L"report.txt\"", sCold, true, {}, 0, true},
    };
    // Another build of Zorvel to compare with in the same rounds, such as the one on main.
    std::wstring sBase = BaselineCopy(sRoot, sProg);
    if (!sBase.empty())
        all.push_back({L"baseline", L"\"" + sBase + L"Zorvel.exe\" \"" + sPanel + L"report.txt\"", sBase, true, {}, 0});
    const int nAll = (int)all.size();
    auto measure = [&](Contestant& c, bool bPollMemory) {
        if (c.bCold)
            DeleteFileW((c.sDir + L"Zorvel.iconcache").c_str());
        if (c.bNeedsFileManager)
        {
            // Zorvel reads the selection of the foreground file manager.
            SetForegroundWindow(hTc);
            for (int k = 0; k < 200 && GetForegroundWindow() != hTc; k++)
                Sleep(5);
        }
        // A user presses F4 in a file manager that is idle: the stand-in has finished repainting
        // after the switch, and the previous contestant's exit has settled, before any start.
        DWORD_PTR nIgnored;
        SendMessageTimeoutW(hTc, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &nIgnored);
        RedrawWindow(hTc, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(50);
        return MeasureOnce(c.sCmd, c.sDir, bPollMemory);
    };
    // A profiling build of Zorvel stamps its log texts: its phases are read after each round.
    const std::wstring sLog = L"C:\\Zorvel.log";
    bool bPhases = false;

    // One warm-up of each, not counted: the first start of a program pays for loading it. The
    // order rotates from round to round, so that no program always follows the same one.
    for (int i = -1; i < nRounds; i++)
    {
        double d[5];
        for (int k = 0; k < nAll; k++)
        {
            int n = (i + nAll + k) % nAll;
            if (all[n].bNeedsFileManager)
                DeleteFileW(sLog.c_str());
            Run r = measure(all[n], false);
            d[n] = r.dMs;
            if (all[n].bNeedsFileManager && i >= 0 && r.dMs >= 0)
                bPhases = all[n].phases.Add(sLog, r.t0) || bPhases;
        }
        if (i < 0)
            continue;
        wprintf(L"round %2d  Zorvel %7.1f ms   icon menu %7.1f ms   plain menu %7.1f ms   Zorvel cold %7.1f ms", i + 1,
                d[0], d[1], d[2], d[3]);
        if (nAll > 4)
            wprintf(L"   baseline %7.1f ms", d[4]);
        wprintf(L"\n");
        for (int n = 0; n < nAll; n++)
            if (d[n] >= 0)
                all[n].samples.push_back(d[n]);
    }
    for (int i = 0; i < 5; i++)
        for (Contestant& c : all)
            c.nPeak = std::max(c.nPeak, measure(c, true).nPeak);
    TerminateProcess(tc.hProcess, 0);
    CloseHandle(tc.hThread);
    CloseHandle(tc.hProcess);

    double m[5], lo[5];
    wprintf(L"\nstart to menu shown and idle, %d editors, medians of %d rounds:\n", nEditors, nRounds);
    for (int n = 0; n < nAll; n++)
    {
        m[n] = Median(all[n].samples);
        lo[n] = all[n].samples.empty() ? 0 : *std::min_element(all[n].samples.begin(), all[n].samples.end());
        wprintf(L"  %-14ls %7.1f ms  (%d samples, min %.1f)   peak working set %6u KiB\n", all[n].pszName, m[n],
                (int)all[n].samples.size(), lo[n], (unsigned)(all[n].nPeak / 1024));
    }
    if (m[1] > 0 && m[2] > 0)
    {
        // Minimums too: on a busy machine they are the least disturbed figures.
        wprintf(L"  ratios of medians (of minimums):\n");
        wprintf(L"  Zorvel / icon menu    %5.2f (%5.2f)  warm (target at most 1.0, goal 0.9)\n", m[0] / m[1],
                lo[0] / lo[1]);
        wprintf(L"  Zorvel cold / icon    %5.2f (%5.2f)  cold (target at most 1.2)\n", m[3] / m[1], lo[3] / lo[1]);
        wprintf(L"  Zorvel / plain menu   %5.2f (%5.2f)\n", m[0] / m[2], lo[0] / lo[2]);
        wprintf(L"  icon menu / plain     %5.2f (%5.2f)  (what the icons cost the yardstick)\n", m[1] / m[2], lo[1] / lo[2]);
        if (nAll > 4)
            wprintf(L"  Zorvel / baseline     %5.2f (%5.2f)\n", m[0] / m[4], lo[0] / lo[4]);
    }
    for (int n = 0; bPhases && n < nAll; n++)
    {
        if (!all[n].bNeedsFileManager)
            continue;
        wprintf(L"\n%ls: phases (profiling build), medians since its start:\n", all[n].pszName);
        all[n].phases.Print(m[n]);
    }
    return 0;
}
