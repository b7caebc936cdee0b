// Launch benchmark: from a process start to the editor's start, for Zorvel.exe in background mode
// (three selected files, twenty editors in Zorvel.ini) and for two yardsticks that start the same
// editor with the same command line:
//   SelLauncher.exe   finds the file manager's list box and reads the selected lines through
//                     user32, as Zorvel must: the honest floor;
//   MiniLauncher.exe  is given the command line and only starts it (kernel32 only): for reference.
// All are timed in interleaved rounds in one run; the stub editor stamps its start with the
// machine-wide performance counter. Peak working sets are taken in separate runs, so that polling
// does not disturb the timings. A profiling build of Zorvel also gives the table of its phases.
// Then large selections: 10, 100 and 500 selected files, one list-mode editor and MaxFiles raised,
// Zorvel against SelLauncher.exe, which reads the same lines and starts the editor once; the
// ratios, and the time per file between the sizes.
// Usage: launch_bench.exe [rounds]   (run from the build folder by bench/launch.sh)
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <string>
#include <vector>
#include "benchsupport.h"

namespace {

using namespace bench;

// The counter of the first START record of the stub editor, or 0.
long long StubStart(const std::wstring& sLog)
{
    std::string s = ReadBytes(sLog);
    if (s.compare(0, 6, "START\t") != 0 || s.find('\n') == std::string::npos)
        return 0;
    return _atoi64(s.c_str() + 6);
}

std::string StubCommand(const std::wstring& sLog)
{
    std::string s = ReadBytes(sLog);
    size_t end = s.find('\n');
    size_t pos = 0;
    for (int i = 0; i < 4 && pos != std::string::npos; i++)
        pos = s.find('\t', pos + (i ? 1 : 0));
    return (pos == std::string::npos || end == std::string::npos) ? "" : s.substr(pos + 1, end - pos - 1);
}

struct Run
{
    double dMs = -1;
    SIZE_T nPeak = 0;
    LONGLONG t0 = 0;
};

Run Launch(const std::wstring& sExe, const std::wstring& sArgs, const std::wstring& sCurDir,
           const std::vector<WCHAR>& env, const std::wstring& sStubLog, bool bPollMemory)
{
    Run r;
    DeleteFileW(sStubLog.c_str());
    // The previous run's editor has written its last record but may still be ending: let that
    // settle first, the same for every program, as a user's F4 comes to a machine at rest.
    Sleep(50);
    std::wstring cmd = L"\"" + sExe + L"\" " + sArgs;
    std::vector<WCHAR> buf(cmd.begin(), cmd.end());
    buf.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER t0, freq;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    r.t0 = t0.QuadPart;
    if (!CreateProcessW(sExe.c_str(), buf.data(), NULL, NULL, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        (LPVOID)env.data(), sCurDir.c_str(), &si, &pi))
        return r;
    if (bPollMemory)
    {
        PROCESS_MEMORY_COUNTERS pmc;
        while (WaitForSingleObject(pi.hProcess, 1) == WAIT_TIMEOUT)
        {
            pmc.cb = sizeof(pmc);
            if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof(pmc)) && pmc.PeakWorkingSetSize > r.nPeak)
                r.nPeak = pmc.PeakWorkingSetSize;
        }
        pmc.cb = sizeof(pmc);
        if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof(pmc)) && pmc.PeakWorkingSetSize > r.nPeak)
            r.nPeak = pmc.PeakWorkingSetSize;
    }
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    long long nStub = 0;
    for (int i = 0; i < 5000 && (nStub = StubStart(sStubLog)) == 0; i++)
        Sleep(2);
    if (nStub != 0)
        r.dMs = (double)(nStub - t0.QuadPart) * 1000.0 / (double)freq.QuadPart;
    // The editor's END record must land before the next run deletes the file.
    for (int i = 0; i < 5000 && ReadBytes(sStubLog).find("\nEND\t") == std::string::npos; i++)
        Sleep(2);
    return r;
}

} // namespace

int main()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int nRounds = (argv != NULL && argc > 1) ? _wtoi(argv[1]) : 25;
    if (nRounds < 1)
        nRounds = 25;
    const std::wstring sExeDir = ExeDir();
    const std::wstring sStub = sExeDir + L"StubEditor.exe";

    WCHAR sTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, sTemp);
    std::wstring sRoot = std::wstring(sTemp) + L"zorvel-bench\\";
    CreateDirectoryW(sRoot.c_str(), NULL);
    std::wstring sProg = sRoot + L"prog\\", sPanel = sRoot + L"panel\\";
    CreateDirectoryW(sProg.c_str(), NULL);
    CreateDirectoryW(sPanel.c_str(), NULL);
    CopyFileW((sExeDir + L"Zorvel.exe").c_str(), (sProg + L"Zorvel.exe").c_str(), FALSE);

    // Twenty editors; the text editor is the last one, so that the lookup walks the whole list.
    std::wstring ini = L"[General]\r\nCount=21\r\n[Program0]\r\n";
    const WCHAR* kTypes[] = {L"doc,docx,", L"c,cpp,h,", L"htm,html,", L"x?l,", L"py,pyw,", L"jp*,png,gif,",
                             L"zip,7z,rar,", L"pdf,", L"md,", L"ini,cfg,", L"js,ts,", L"bat,cmd,", L"cs,", L"java,",
                             L"rs,", L"go,", L"sql,", L"csv,tsv,", L"ps1,"};
    for (int i = 1; i <= 20; i++)
    {
        ini += L"[Program" + std::to_wstring(i) + L"]\r\nName=Editor " + std::to_wstring(i) + L"\r\n";
        ini += L"Path=" + (i == 20 ? sStub : L"C:\\Editors\\ed" + std::to_wstring(i) + L".exe") + L"\r\n";
        ini += L"Param=\r\nMode=1\r\nType=" + std::wstring(i == 20 ? L"txt,log," : kTypes[i - 1]) + L"\r\n";
    }
    ini += L"[Options]\r\nRunMode=3\r\n";
    WriteUtf16(sProg + L"Zorvel.ini", ini);

    std::wstring desc = L"@rect 200 150 640 400\n";
    std::wstring sEditorArgs = L"  ";
    for (const WCHAR* f : {L"alpha.txt", L"beta.txt", L"gamma.txt"})
    {
        WriteBytes(sPanel + f, "text", 4);
        desc += std::wstring(f == std::wstring(L"alpha.txt") ? L"sc" : L"s") + L"\t" + f + L" 1234 01.02.2024 12:34 -a--\n";
        sEditorArgs += L" \"" + sPanel + f + L"\"";
    }
    WriteUtf16(sRoot + L"list.txt", desc);

    // The stand-in file manager, foreground with three selected lines.
    PROCESS_INFORMATION piTc;
    if (StartStandIn(sRoot + L"list.txt", &piTc) == NULL)
    {
        fwprintf(stderr, L"cannot start TcStandIn.exe\n");
        return 1;
    }

    std::wstring sStubLog = sRoot + L"stub.txt";
    std::vector<WCHAR> env;
    LPWCH pEnv = GetEnvironmentStringsW();
    for (LPWCH p = pEnv; *p; p += wcslen(p) + 1)
        if (_wcsnicmp(p, L"ZORVEL_STUB_", 12) != 0)
            env.insert(env.end(), p, p + wcslen(p) + 1);
    FreeEnvironmentStringsW(pEnv);
    std::wstring sVar = L"ZORVEL_STUB_LOG=" + sStubLog;
    env.insert(env.end(), sVar.c_str(), sVar.c_str() + sVar.size() + 1);
    env.push_back(0);

    struct Contestant
    {
        const WCHAR* pszName;
        std::wstring sExe, sArgs;
        std::vector<double> samples;
        SIZE_T nPeak;
        std::string sCmd;
    };
    std::vector<Contestant> all = {
        {L"Zorvel", sProg + L"Zorvel.exe", L"\"" + sPanel + L"alpha.txt\"", {}, 0, ""},
        {L"SelLauncher", sExeDir + L"SelLauncher.exe", L"\"" + sStub + L"\" \"" + sPanel + L"\"", {}, 0, ""},
        {L"MiniLauncher", sExeDir + L"MiniLauncher.exe", L"\"" + sStub + L"\"" + sEditorArgs, {}, 0, ""},
    };
    // Another build of Zorvel to compare with in the same rounds, such as the one on main.
    std::wstring sBase = BaselineCopy(sRoot, sProg);
    if (!sBase.empty())
        all.push_back({L"baseline", sBase + L"Zorvel.exe", all[0].sArgs, {}, 0, ""});
    const int nAll = (int)all.size();
    const std::wstring sLog = L"C:\\Zorvel.log";
    PhaseTable phases;
    bool bPhases = false;
    auto launch = [&](int n, bool bPollMemory, bool bCount) {
        if (n == 0)
            DeleteFileW(sLog.c_str());
        Run r = Launch(all[n].sExe, all[n].sArgs, sRoot, env, sStubLog, bPollMemory);
        if (n == 0 && bCount && r.dMs >= 0)
            bPhases = phases.Add(sLog, r.t0) || bPhases;
        return r;
    };

    // Warm-up, and a check that all start the editor with the same command line.
    for (int n = 0; n < nAll; n++)
    {
        launch(n, false, false);
        all[n].sCmd = StubCommand(sStubLog);
    }
    wprintf(L"editor command line: %hs\n", all[0].sCmd.c_str());
    for (int n = 1; n < nAll; n++)
    {
        if (all[0].sCmd.empty() || all[n].sCmd != all[0].sCmd)
        {
            wprintf(L"MISMATCH: %ls started: %hs\n", all[n].pszName, all[n].sCmd.c_str());
            TerminateProcess(piTc.hProcess, 0);
            return 1;
        }
    }

    // The order rotates from round to round, so that no program always follows the same one.
    for (int i = 0; i < nRounds; i++)
    {
        for (int k = 0; k < nAll; k++)
        {
            int n = (i + k) % nAll;
            Run r = launch(n, false, true);
            if (r.dMs >= 0)
                all[n].samples.push_back(r.dMs);
        }
    }
    for (int i = 0; i < 5; i++)
        for (int n = 0; n < nAll; n++)
            all[n].nPeak = std::max(all[n].nPeak, launch(n, true, false).nPeak);
    TerminateProcess(piTc.hProcess, 0);
    CloseHandle(piTc.hProcess);
    CloseHandle(piTc.hThread);

    // Large selections: short paths, so that 500 names fit one list-mode command line.
    const int kSizes[] = {10, 100, 500};
    const int nLargeRounds = nRounds / 3 > 5 ? nRounds / 3 : 5;
    struct LargeFigure
    {
        double dZorvel, dSel;
    } large[3] = {};
    std::wstring sShort = L"C:\\z\\";
    CreateDirectoryW(sShort.c_str(), NULL);
    std::wstring iniLarge = L"[General]\r\nCount=1\r\n[Program0]\r\nName=Stub\r\nPath=" + sStub +
                            L"\r\nParam=\r\nMode=1\r\nType=txt,\r\n[Options]\r\nRunMode=3\r\nMaxFiles=999\r\n";
    for (int nSize = 0; nSize < 3; nSize++)
    {
        int nFiles = kSizes[nSize];
        WriteUtf16(sProg + L"Zorvel.ini", iniLarge);
        std::wstring descLarge = L"@rect 200 150 640 400\n";
        for (int i = 0; i < nFiles; i++)
        {
            WCHAR sName[16];
            swprintf(sName, 16, L"%03d.txt", i);
            WriteBytes(sShort + sName, "text", 4);
            descLarge += std::wstring(i == 0 ? L"sc" : L"s") + L"\t" + sName + L" 1234 01.02.2024 12:34 -a--\n";
        }
        WriteUtf16(sRoot + L"list-large.txt", descLarge);
        PROCESS_INFORMATION piLarge;
        if (StartStandIn(sRoot + L"list-large.txt", &piLarge) == NULL)
        {
            wprintf(L"cannot start TcStandIn.exe for %d files\n", nFiles);
            break;
        }
        Contestant pair[2] = {
            {L"Zorvel", sProg + L"Zorvel.exe", L"\"" + sShort + L"000.txt\"", {}, 0, ""},
            {L"SelLauncher", sExeDir + L"SelLauncher.exe", L"\"" + sStub + L"\" \"" + sShort + L"\"", {}, 0, ""},
        };
        for (int n = 0; n < 2; n++)
        {
            Launch(pair[n].sExe, pair[n].sArgs, sRoot, env, sStubLog, false);
            pair[n].sCmd = StubCommand(sStubLog);
        }
        if (pair[0].sCmd.empty() || pair[0].sCmd != pair[1].sCmd)
            wprintf(L"MISMATCH with %d files: Zorvel started %d characters, SelLauncher %d: ...%hs / ...%hs\n", nFiles,
                    (int)pair[0].sCmd.size(), (int)pair[1].sCmd.size(),
                    pair[0].sCmd.substr(pair[0].sCmd.size() > 60 ? pair[0].sCmd.size() - 60 : 0).c_str(),
                    pair[1].sCmd.substr(pair[1].sCmd.size() > 60 ? pair[1].sCmd.size() - 60 : 0).c_str());
        for (int i = 0; i < nLargeRounds; i++)
        {
            for (int k = 0; k < 2; k++)
            {
                int n = (i + k) % 2;
                Run r = Launch(pair[n].sExe, pair[n].sArgs, sRoot, env, sStubLog, false);
                if (r.dMs >= 0)
                    pair[n].samples.push_back(r.dMs);
            }
        }
        if (pair[0].samples.size() < (size_t)nLargeRounds || pair[1].samples.size() < (size_t)nLargeRounds)
            wprintf(L"with %d files only %d and %d of %d runs started the editor\n", nFiles, (int)pair[0].samples.size(),
                    (int)pair[1].samples.size(), nLargeRounds);
        large[nSize].dZorvel = Median(pair[0].samples);
        large[nSize].dSel = Median(pair[1].samples);
        TerminateProcess(piLarge.hProcess, 0);
        CloseHandle(piLarge.hProcess);
        CloseHandle(piLarge.hThread);
        for (int i = 0; i < nFiles; i++)
        {
            WCHAR sName[16];
            swprintf(sName, 16, L"%03d.txt", i);
            DeleteFileW((sShort + sName).c_str());
        }
    }
    RemoveDirectoryW(sShort.c_str());

    double m[4], lo[4];
    wprintf(L"rounds: %d\n", nRounds);
    wprintf(L"start to editor start, medians:\n");
    for (int n = 0; n < nAll; n++)
    {
        m[n] = Median(all[n].samples);
        std::sort(all[n].samples.begin(), all[n].samples.end());
        lo[n] = all[n].samples.empty() ? 0 : all[n].samples.front();
        wprintf(L"  %-13ls %7.2f ms  (%d samples, min %.2f, max %.2f)   peak working set %6u KiB\n", all[n].pszName, m[n],
                (int)all[n].samples.size(), all[n].samples.empty() ? 0.0 : all[n].samples.front(),
                all[n].samples.empty() ? 0.0 : all[n].samples.back(), (unsigned)(all[n].nPeak / 1024));
    }
    if (m[1] > 0 && m[2] > 0)
    {
        // Minimums too: on a busy machine they are the least disturbed figures.
        wprintf(L"  ratios of medians (of minimums):\n");
        wprintf(L"  Zorvel / SelLauncher    %5.3f (%5.3f)  (target at most 1.10)\n", m[0] / m[1], lo[0] / lo[1]);
        wprintf(L"  Zorvel / MiniLauncher   %5.3f (%5.3f)  (kernel32-only launcher, for reference)\n", m[0] / m[2],
                lo[0] / lo[2]);
        if (nAll > 3)
            wprintf(L"  Zorvel / baseline       %5.3f (%5.3f)\n", m[0] / m[3], lo[0] / lo[3]);
    }
    wprintf(L"large selections, one list-mode editor, MaxFiles 999 (%d rounds each), medians:\n", nLargeRounds);
    for (int nSize = 0; nSize < 3; nSize++)
    {
        const LargeFigure& f = large[nSize];
        wprintf(L"  %3d files: Zorvel %7.2f ms  SelLauncher %7.2f ms  (%.3f / %.3f ms a file)\n", kSizes[nSize],
                f.dZorvel, f.dSel, f.dZorvel / kSizes[nSize], f.dSel / kSizes[nSize]);
    }
    for (int nSize = 0; nSize < 3; nSize++)
    {
        const LargeFigure& f = large[nSize];
        wprintf(L"  Zorvel %d / SelLauncher %d %5.3f  (target at most 1.10)\n", kSizes[nSize], kSizes[nSize],
                f.dSel > 0 ? f.dZorvel / f.dSel : 0.0);
    }
    // The cost of one more file: the slope between the smallest and the largest selection.
    wprintf(L"  each file beyond %d: Zorvel %.4f ms, SelLauncher %.4f ms\n", kSizes[0],
            (large[2].dZorvel - large[0].dZorvel) / (kSizes[2] - kSizes[0]),
            (large[2].dSel - large[0].dSel) / (kSizes[2] - kSizes[0]));
    if (bPhases)
    {
        wprintf(L"\nZorvel's phases (profiling build), medians since its start:\n");
        phases.Print(m[0]);
    }
    return 0;
}
