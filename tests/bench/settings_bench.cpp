// Settings with 50, 200 and 500 editors: (1) OK after the user removed the second editor, so that
// every later record moves up one section, from the click to the dialog's end, side by side with
// the same file work done directly: each moved section written once, the last one deleted and
// "Count" written; (2) opening the dialog with 200 editors whose programs have icons, side by side
// with 200 editors whose programs are missing (the same list view, no icons); (3) opening it with
// 30 and with 200 editors whose programs have icons, side by side with IconListDialog.exe, a bare
// dialog that shows the same rows with the same icons in a report list view. Prints every round,
// the medians and their ratios; asserts nothing.
// Usage: settings_bench.exe [ROUNDS] [open]     ("open": only the third part)
#include "benchsupport.h"
#include "config.h"
#include "dialogsettings.h"
#include "globals.h"
#include "resource.h"
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kOpenEditors = 200;
const int kOkSizes[] = {50, 200, 500};
const int kYardstickSizes[] = {30, 200};

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

CEditorItem Record(int i, const std::wstring& sPath)
{
    CEditorItem r;
    SafeFormat(r.m_sName, NAME_CCH, L"Editor %d", i);
    SafeCopy(r.m_sPath, PATH_CCH, sPath.c_str());
    SafeFormat(r.m_sParam, PATH_CCH, L"-n %d", i);
    r.m_nMode = (SHORT)(i & 1);
    SafeFormat(r.m_sExtensions, EXTS_CCH, L"e%d,x%d,", i, i);
    r.m_bDefault = (i == 0) ? 1 : 0;
    return r;
}

// An INI file with nEditors records, written directly.
void WriteStartFile(const std::wstring& sIni, const std::wstring& sPath, int nEditors)
{
    std::wstring s = L"[General]\r\nCount=" + std::to_wstring(nEditors) + L"\r\n";
    for (int i = 0; i < nEditors; i++)
    {
        CEditorItem r = Record(i, sPath);
        s += L"[Program" + std::to_wstring(i) + L"]\r\nName=" + r.m_sName + L"\r\nPath=" + r.m_sPath +
             L"\r\nParam=" + r.m_sParam + L"\r\nMode=" + std::to_wstring(r.m_nMode) + L"\r\nType=" +
             r.m_sExtensions + L"\r\n";
    }
    bench::WriteUtf16(sIni, s);
}

// The yardstick: what OK has to change in the file after the second editor was removed, each
// section written once: records 2 and up one section higher, the last section deleted, "Count".
double OneSectionWriteEach(const std::wstring& sPath, int nEditors)
{
    double t0 = Now();
    for (int i = 1; i < nEditors - 1; i++)
    {
        CEditorItem r = Record(i + 1, sPath);
        WCHAR sSection[32];
        SafeFormat(sSection, 32, L"Program%d", i);
        WCHAR sKeys[2048];
        int n = 0;
        n += SafeFormat(sKeys + n, 2048 - n, L"Name=%s", r.m_sName) + 1;
        n += SafeFormat(sKeys + n, 2048 - n, L"Path=%s", r.m_sPath) + 1;
        n += SafeFormat(sKeys + n, 2048 - n, L"Param=%s", r.m_sParam) + 1;
        n += SafeFormat(sKeys + n, 2048 - n, L"Mode=%d", (int)r.m_nMode) + 1;
        n += SafeFormat(sKeys + n, 2048 - n, L"Type=%s", r.m_sExtensions) + 1;
        sKeys[n] = 0;
        WritePrivateProfileSectionW(sSection, sKeys, g_szIniPath);
    }
    WCHAR sLast[32], sCount[16];
    SafeFormat(sLast, 32, L"Program%d", nEditors - 1);
    WritePrivateProfileStringW(sLast, NULL, NULL, g_szIniPath);
    SafeFormat(sCount, 16, L"%d", nEditors - 1);
    WritePrivateProfileStringW(L"General", L"Count", sCount, g_szIniPath);
    return Now() - t0;
}

// Shows the dialog; once it is visible, bOk chooses OK (after removing the second editor) or
// Cancel. Gives the time from constructing the dialog to its window being visible (*pShown) and
// from the click to the end of the dialog (the result).
double RunSettings(bool bOk, double* pShown)
{
    double t0 = Now(), tShown = 0, tClick = 0;
    std::thread helper([&] {
        for (int i = 0; i < 20000; i++)
        {
            HWND h = FindWindowW(L"#32770", NULL);
            DWORD nPid = 0;
            if (h != NULL)
                GetWindowThreadProcessId(h, &nPid);
            if (h != NULL && nPid == GetCurrentProcessId() && IsWindowVisible(h))
            {
                tShown = Now();
                if (bOk)
                    CListView(GetDlgItem(h, IDC_SETTINGS_LIST)).DeleteItem(1);   // as Remove does
                Sleep(50);   // the dialog settles before the click
                tClick = Now();
                PostMessageW(h, WM_COMMAND, bOk ? IDOK : IDCANCEL, 0);
                return;
            }
            Sleep(1);
        }
    });
    CDialogSettings dlg(IDD_SETTINGS, NULL);
    dlg.ShowModal();
    double tEnd = Now();
    helper.join();
    if (pShown != NULL)
        *pShown = tShown > 0 ? tShown - t0 : -1;
    return tClick > 0 ? tEnd - tClick : -1;
}

// The yardstick's time from its dialog's creation to the window being visible, or -1.
double RunIconListDialog(int nRows, const std::wstring& sProgram, const std::wstring& sResult)
{
    DeleteFileW(sResult.c_str());
    std::wstring sExe = bench::ExeDir() + L"IconListDialog.exe";
    std::wstring sCmd = L"\"" + sExe + L"\" " + std::to_wstring(nRows) + L" \"" + sProgram + L"\" \"" + sResult + L"\"";
    std::vector<WCHAR> buf(sCmd.begin(), sCmd.end());
    buf.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(sExe.c_str(), buf.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string s = bench::ReadBytes(sResult);
    return s.empty() ? -1 : atof(s.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    int nRounds = argc > 1 ? atoi(argv[1]) : 9;
    if (nRounds < 1)
        nRounds = 1;
    const bool bOpenOnly = argc > 2 && strcmp(argv[2], "open") == 0;
    HMODULE hRes = LoadLibraryExW((bench::ExeDir() + L"Zorvel.exe").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (hRes == NULL)
    {
        printf("Zorvel.exe not found next to the benchmark\n");
        return 1;
    }
    g_hInst = hRes;

    WCHAR sTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, sTemp);
    std::wstring sIni = std::wstring(sTemp) + L"zorvel-settings-bench.ini";
    SafeCopy(g_szIniPath, PATH_CCH, sIni.c_str());
    std::wstring sWithIcon = bench::ExeDir() + L"Zorvel.exe";
    std::wstring sMissing = L"C:\\no\\such\\folder\\editor.exe";

    // OK: missing programs, so that opening the dialog takes no icon work.
    for (int nEditors : kOkSizes)
    {
        if (bOpenOnly)
            break;
        std::vector<double> ok, sections;
        printf("%d editors, the second removed\nround  OK ms  section writes ms\n", nEditors);
        for (int r = 0; r < nRounds; r++)
        {
            WriteStartFile(sIni, sMissing, nEditors);
            ok.push_back(RunSettings(true, NULL));
            WriteStartFile(sIni, sMissing, nEditors);
            sections.push_back(OneSectionWriteEach(sMissing, nEditors));
            printf("%5d  %5.1f  %17.1f\n", r + 1, ok.back(), sections.back());
        }
        double m1 = bench::Median(ok), m2 = bench::Median(sections);
        printf("median OK with %d editors %.1f ms, each moved section written once %.1f ms: ratio %.2f\n", nEditors, m1,
               m2, m2 > 0 ? m1 / m2 : 0);
    }

    std::vector<double> icons, plain;
    if (!bOpenOnly)
        printf("opening Settings with %d editors\nround  open(icons) ms  open(no icons) ms\n", kOpenEditors);
    for (int r = 0; r < nRounds && !bOpenOnly; r++)
    {
        double t = 0;
        WriteStartFile(sIni, sWithIcon, kOpenEditors);
        RunSettings(false, &t);
        icons.push_back(t);
        WriteStartFile(sIni, sMissing, kOpenEditors);
        RunSettings(false, &t);
        plain.push_back(t);
        printf("%5d  %14.1f  %17.1f\n", r + 1, icons.back(), plain.back());
    }
    double m3 = bench::Median(icons), m4 = bench::Median(plain);
    if (!bOpenOnly)
        printf("median open with icons %.1f ms, without icons %.1f ms: ratio %.2f\n", m3, m4, m4 > 0 ? m3 / m4 : 0);

    std::wstring sResult = std::wstring(sTemp) + L"zorvel-settings-yardstick.txt";
    for (int nEditors : kYardstickSizes)
    {
        std::vector<double> zorvel, bare;
        printf("opening Settings with %d editors with icons, and the bare icon list dialog\n"
               "round  Settings ms  IconListDialog ms\n", nEditors);
        WriteStartFile(sIni, sWithIcon, nEditors);
        RunSettings(false, NULL);   // warm-up of both
        RunIconListDialog(nEditors, sWithIcon, sResult);
        for (int r = 0; r < nRounds; r++)
        {
            double t = 0;
            // The order alternates, so that neither always follows the other.
            double tBare = (r & 1) ? RunIconListDialog(nEditors, sWithIcon, sResult) : 0;
            WriteStartFile(sIni, sWithIcon, nEditors);
            RunSettings(false, &t);
            if ((r & 1) == 0)
                tBare = RunIconListDialog(nEditors, sWithIcon, sResult);
            if (t > 0)
                zorvel.push_back(t);
            if (tBare > 0)
                bare.push_back(tBare);
            printf("%5d  %11.1f  %17.1f\n", r + 1, t, tBare);
        }
        double m5 = bench::Median(zorvel), m6 = bench::Median(bare);
        printf("median open with %d editors %.1f ms, bare icon list dialog %.1f ms\n", nEditors, m5, m6);
        printf("  Settings %d / IconListDialog %5.3f  (target at most 1.2)\n", nEditors, m6 > 0 ? m5 / m6 : 0);
    }
    DeleteFileW(sResult.c_str());
    DeleteFileW(sIni.c_str());
    return 0;
}
