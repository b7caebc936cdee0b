// Helpers shared by the benchmark programs: files, medians and the stand-in file manager.
#pragma once
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>

namespace bench {

// Folder of the running program (with a trailing backslash): the programs it starts lie there.
inline std::wstring ExeDir()
{
    WCHAR s[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, s, MAX_PATH);
    std::wstring dir(s, n);
    return dir.substr(0, dir.rfind(L'\\') + 1);
}

inline bool WriteBytes(const std::wstring& sPath, const void* p, size_t n)
{
    HANDLE h = CreateFileW(sPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD nWritten = 0;
    BOOL ok = WriteFile(h, p, (DWORD)n, &nWritten, NULL);
    CloseHandle(h);
    return ok && nWritten == n;
}

// UTF-16 with a byte-order mark, as the profile functions and the stand-in read it.
inline bool WriteUtf16(const std::wstring& sPath, const std::wstring& sText)
{
    std::wstring s = L"\xFEFF" + sText;
    return WriteBytes(sPath, s.data(), s.size() * sizeof(WCHAR));
}

inline std::string ReadBytes(const std::wstring& sPath)
{
    std::string out;
    HANDLE h = CreateFileW(sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, NULL) && n > 0)
        out.append(buf, n);
    CloseHandle(h);
    return out;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// Starts TcStandIn.exe with a list description file and waits until its window is the
// foreground window; gives that window, or null when it did not start.
inline HWND StartStandIn(const std::wstring& sListFile, PROCESS_INFORMATION* pPI)
{
    std::wstring sCmd = L"\"" + ExeDir() + L"TcStandIn.exe\" \"" + sListFile + L"\"";
    std::vector<WCHAR> cmd(sCmd.begin(), sCmd.end());
    cmd.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    *pPI = PROCESS_INFORMATION();
    if (!CreateProcessW(NULL, cmd.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, pPI))
        return NULL;
    for (int i = 0; i < 750; i++)
    {
        HWND h = GetForegroundWindow();
        DWORD nPid = 0;
        GetWindowThreadProcessId(h, &nPid);
        WCHAR sClass[64] = L"";
        GetClassNameW(h, sClass, 64);
        if (nPid == pPI->dwProcessId && wcscmp(sClass, L"TTOTAL_CMD") == 0)
            return h;
        Sleep(20);
    }
    return NULL;
}

} // namespace bench
