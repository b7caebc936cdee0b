// Stub editor started by Zorvel in the end-to-end tests and the launch benchmark: it records how
// it was started and can stay alive for a while, like an editor the user keeps open.
//
// Environment:
//   ZORVEL_STUB_LOG      file to append records to (UTF-8, created when missing); no record without it
//   ZORVEL_STUB_LIVE_MS  milliseconds to stay alive before ending (default 0)
//   ZORVEL_STUB_HANDOFF  when set: hand the file to a second copy, as an editor that keeps one
//                        window does, and end at once. The copy gets the same command line and
//                        environment without this variable, so it stays ZORVEL_STUB_LIVE_MS.
//
// Records, one per line, fields separated by TAB (no file name can hold a TAB or a line break):
//   START <TAB> qpc <TAB> pid <TAB> working directory <TAB> exact command line (GetCommandLineW)
//   END   <TAB> qpc <TAB> pid
// qpc is QueryPerformanceCounter at that moment, in the machine-wide counter units, so that a
// benchmark can compare it with its own readings. START is written first thing after start.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

namespace {

std::wstring GetEnv(const WCHAR* pszName)
{
    WCHAR s[32768];
    DWORD n = GetEnvironmentVariableW(pszName, s, 32768);
    return (n > 0 && n < 32768) ? std::wstring(s, n) : std::wstring();
}

void AppendRecord(const std::wstring& sLog, const std::wstring& sRecord)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, sRecord.c_str(), (int)sRecord.size(), NULL, 0, NULL, NULL);
    std::string bytes(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, sRecord.c_str(), (int)sRecord.size(), &bytes[0], n, NULL, NULL);
    // Several stubs start at once in each-file mode: one writer at a time keeps records whole.
    HANDLE hMutex = CreateMutexW(NULL, FALSE, L"ZorvelStubEditorLog");
    if (hMutex != NULL)
        WaitForSingleObject(hMutex, 10000);
    HANDLE h = CreateFileW(sLog.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_ALWAYS, 0, NULL);
    if (h != INVALID_HANDLE_VALUE)
    {
        DWORD nWritten = 0;
        WriteFile(h, bytes.data(), (DWORD)bytes.size(), &nWritten, NULL);
        CloseHandle(h);
    }
    if (hMutex != NULL)
    {
        ReleaseMutex(hMutex);
        CloseHandle(hMutex);
    }
}

std::wstring Counter()
{
    LARGE_INTEGER li;
    QueryPerformanceCounter(&li);
    WCHAR s[32];
    swprintf(s, 32, L"%lld", (long long)li.QuadPart);
    return s;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    std::wstring sStart = Counter();
    std::wstring sLog = GetEnv(L"ZORVEL_STUB_LOG");
    WCHAR sPid[16];
    swprintf(sPid, 16, L"%lu", GetCurrentProcessId());
    if (!sLog.empty())
    {
        WCHAR sDir[MAX_PATH * 2] = L"";
        GetCurrentDirectoryW(MAX_PATH * 2, sDir);
        AppendRecord(sLog, L"START\t" + sStart + L"\t" + sPid + L"\t" + sDir + L"\t" + GetCommandLineW() + L"\n");
    }
    if (!GetEnv(L"ZORVEL_STUB_HANDOFF").empty())
    {
        SetEnvironmentVariableW(L"ZORVEL_STUB_HANDOFF", NULL);
        std::wstring sCmd = GetCommandLineW();
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (CreateProcessW(NULL, &sCmd[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        if (!sLog.empty())
            AppendRecord(sLog, L"END\t" + Counter() + L"\t" + sPid + L"\n");
        return 0;
    }
    std::wstring sLive = GetEnv(L"ZORVEL_STUB_LIVE_MS");
    if (!sLive.empty())
        Sleep((DWORD)wcstoul(sLive.c_str(), NULL, 10));
    if (!sLog.empty())
        AppendRecord(sLog, L"END\t" + Counter() + L"\t" + sPid + L"\n");
    return 0;
}
