// Settings with 200 editors: (1) what OK writes, every record through the INI store, side by side
// with writing the same 200 sections with one section write each; (2) opening the dialog with
// 200 editors whose programs have icons, side by side with 200 editors whose programs are
// missing (the same list view, no icons). Prints every round and the medians; asserts nothing.
// Usage: settings_bench.exe [ROUNDS]
#include "benchsupport.h"
#include "config.h"
#include "dialogsettings.h"
#include "globals.h"
#include "resource.h"
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kEditors = 200;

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

// An INI file with kEditors records, written directly.
void WriteStartFile(const std::wstring& sIni, const std::wstring& sPath)
{
    std::wstring s = L"[General]\r\nCount=" + std::to_wstring(kEditors) + L"\r\n";
    for (int i = 0; i < kEditors; i++)
    {
        CEditorItem r = Record(i, sPath);
        s += L"[Program" + std::to_wstring(i) + L"]\r\nName=" + r.m_sName + L"\r\nPath=" + r.m_sPath +
             L"\r\nParam=" + r.m_sParam + L"\r\nMode=" + std::to_wstring(r.m_nMode) + L"\r\nType=" +
             r.m_sExtensions + L"\r\n";
    }
    bench::WriteUtf16(sIni, s);
}

// What OK does with the INI file: every row stored at its index through the store.
double OkThroughTheStore(const std::wstring& sPath)
{
    CIniConfig ini;
    double t0 = Now();
    for (int i = 0; i < kEditors; i++)
    {
        CEditorItem r = Record(i, sPath);
        ini.SetItem(i, &r);
    }
    for (int i = ini.GetCount(); i >= kEditors; i--)
        ini.RemoveItem(i);
    return Now() - t0;
}

// The yardstick: one section write per record.
double OneSectionWriteEach(const std::wstring& sPath)
{
    double t0 = Now();
    for (int i = 0; i < kEditors; i++)
    {
        CEditorItem r = Record(i, sPath);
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
    return Now() - t0;
}

// Time from constructing the dialog to its window being visible with all rows.
double OpenSettings()
{
    double t0 = Now(), tShown = 0;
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
                PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            Sleep(1);
        }
    });
    CDialogSettings dlg(IDD_SETTINGS, NULL);
    dlg.ShowModal();
    helper.join();
    return tShown > 0 ? tShown - t0 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    int nRounds = argc > 1 ? atoi(argv[1]) : 9;
    if (nRounds < 1)
        nRounds = 1;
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

    std::vector<double> store, sections, icons, plain;
    printf("round  OK(store) ms  section writes ms  open(icons) ms  open(no icons) ms\n");
    for (int r = 0; r < nRounds; r++)
    {
        WriteStartFile(sIni, sWithIcon);
        store.push_back(OkThroughTheStore(sWithIcon));
        std::string sByStore = bench::ReadBytes(sIni);
        WriteStartFile(sIni, sWithIcon);
        sections.push_back(OneSectionWriteEach(sWithIcon));
        std::string sBySections = bench::ReadBytes(sIni);
        if (sByStore != sBySections)
            printf("note: the two ways left different files (%u and %u bytes)\n", (unsigned)sByStore.size(),
                   (unsigned)sBySections.size());

        WriteStartFile(sIni, sWithIcon);
        icons.push_back(OpenSettings());
        WriteStartFile(sIni, sMissing);
        plain.push_back(OpenSettings());
        printf("%5d  %12.1f  %17.1f  %14.1f  %17.1f\n", r + 1, store.back(), sections.back(), icons.back(),
               plain.back());
    }
    double m1 = bench::Median(store), m2 = bench::Median(sections), m3 = bench::Median(icons), m4 = bench::Median(plain);
    printf("median OK through the store %.1f ms, one section write per record %.1f ms: ratio %.2f\n", m1, m2,
           m2 > 0 ? m1 / m2 : 0);
    printf("median open with icons %.1f ms, without icons %.1f ms: ratio %.2f\n", m3, m4, m4 > 0 ? m3 / m4 : 0);
    DeleteFileW(sIni.c_str());
    return 0;
}
