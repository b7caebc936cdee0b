// Yardstick of the launch benchmark: the least a program can do to do Zorvel's job in background
// mode. It finds the focused list box of the foreground file manager, reads the selected lines
// through user32, cuts each line's four trailing columns, and starts one editor with all the files
// on its command line, laid out as Zorvel lays out a list-mode editor with empty parameters. It
// reads no configuration, checks no file and writes no log.
//
// Usage: SelLauncher.exe <editor path> <folder with a trailing backslash>
#include <windows.h>
#include <string>
#include <vector>

namespace {

HWND FocusedList()
{
    HWND hForeground = GetForegroundWindow();
    WCHAR sClass[32] = L"";
    if (hForeground == NULL || GetClassNameW(hForeground, sClass, 32) == 0 || lstrcmpW(sClass, L"TTOTAL_CMD") != 0)
        return NULL;
    DWORD nThread = GetWindowThreadProcessId(hForeground, NULL);
    if (!AttachThreadInput(GetCurrentThreadId(), nThread, TRUE))
        return NULL;
    HWND hFocus = GetFocus();
    AttachThreadInput(GetCurrentThreadId(), nThread, FALSE);
    return hFocus;
}

// The next argument of a command line, quoted or not; advances the pointer past it. No shell32:
// loading it would make the yardstick slower than the program it measures.
std::wstring NextArg(const WCHAR*& p)
{
    while (*p == L' ' || *p == L'\t')
        p++;
    std::wstring s;
    if (*p == L'"')
    {
        for (p++; *p && *p != L'"'; p++)
            s += *p;
        if (*p)
            p++;
    }
    else
        for (; *p && *p != L' ' && *p != L'\t'; p++)
            s += *p;
    return s;
}

// A one-column line carries four blank-separated columns after the name.
std::wstring NameOfLine(std::wstring s)
{
    int nBlanks = 0;
    for (size_t i = s.size(); i-- > 1;)
    {
        if (s[i] == L' ' && ++nBlanks == 4)
            return s.substr(0, i);
    }
    return s;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    const WCHAR* p = GetCommandLineW();
    NextArg(p);
    std::wstring sEditor = NextArg(p), sDir = NextArg(p);
    if (sEditor.empty())
        return 2;
    HWND hList = FocusedList();
    if (hList == NULL)
        return 1;
    int nSel = (int)SendMessageW(hList, LB_GETSELCOUNT, 0, 0);
    if (nSel <= 0)
        return 1;
    std::vector<int> items((size_t)nSel);
    nSel = (int)SendMessageW(hList, LB_GETSELITEMS, (WPARAM)nSel, (LPARAM)items.data());

    std::wstring sCmd = L"\"" + sEditor + L"\"  ";
    for (int i = 0; i < nSel; i++)
    {
        LRESULT nLen = SendMessageW(hList, LB_GETTEXTLEN, (WPARAM)items[i], 0);
        if (nLen == LB_ERR)
            continue;
        std::vector<WCHAR> line((size_t)nLen + 1);
        SendMessageW(hList, LB_GETTEXT, (WPARAM)items[i], (LPARAM)line.data());
        sCmd += L" \"" + sDir + NameOfLine(line.data()) + L"\"";
    }

    std::vector<WCHAR> cmd(sCmd.begin(), sCmd.end());
    cmd.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(NULL, cmd.data(), NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi))
        return 1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
