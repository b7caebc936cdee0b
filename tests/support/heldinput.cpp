// Input that a test holds over several steps.
#include "heldinput.h"
#include "testsupport.h"

namespace zt {

void LeftButtonDown() { MouseButton(MOUSEEVENTF_LEFTDOWN); }
void LeftButtonUp() { MouseButton(MOUSEEVENTF_LEFTUP); }

bool RunXdotool(const std::wstring& sArgs)
{
    // Wine starts a Unix program given by its path on drive Z:, but gives no handle to wait on:
    // the shell leaves a marker file when xdotool has ended.
    static LONG s_nRun = 0;
    std::wstring sMarker = L"/tmp/zorvel-xdotool-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                           std::to_wstring(InterlockedIncrement(&s_nRun));
    std::wstring sWinMarker = L"Z:" + sMarker;
    for (WCHAR& ch : sWinMarker)
        if (ch == L'/')
            ch = L'\\';
    WCHAR sDisplay[64] = L"";
    std::wstring sEnv;
    if (GetEnvironmentVariableW(L"ZORVEL_XDISPLAY", sDisplay, 64) > 0)
        sEnv = L"DISPLAY=" + std::wstring(sDisplay) + L" ";
    std::wstring sCmd = L"Z:\\bin\\sh -c \"" + sEnv + L"xdotool " + sArgs + L"; echo $? > " + sMarker + L"\"";
    std::vector<WCHAR> buf(sCmd.begin(), sCmd.end());
    buf.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(NULL, buf.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return false;
    if (pi.hProcess != NULL)
        CloseHandle(pi.hProcess);
    if (pi.hThread != NULL)
        CloseHandle(pi.hThread);
    bool bDone = WaitUntil(10000, [&] { return !ReadBytes(sWinMarker).empty(); });
    std::string sCode = ReadBytes(sWinMarker);
    DeleteFileW(sWinMarker.c_str());
    return bDone && sCode.compare(0, 1, "0") == 0;
}

XKeyHold::XKeyHold(const std::wstring& sKeysym) : m_sKeysym(sKeysym)
{
    m_bHeld = RunXdotool(L"keydown " + m_sKeysym);
}

XKeyHold::~XKeyHold()
{
    RunXdotool(L"keyup " + m_sKeysym);
}

} // namespace zt
