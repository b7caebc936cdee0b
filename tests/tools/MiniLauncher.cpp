// Baseline of the launch benchmark: the least a launcher can do. It starts the command line that
// follows its own program name, exactly as given, closes the handles and ends.
// Usage: MiniLauncher.exe <command line of the program to start>
#include <windows.h>
#include <string>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    // Skip this program's own name (quoted or not) and the blanks after it.
    const WCHAR* p = GetCommandLineW();
    if (*p == L'"')
    {
        p++;
        while (*p && *p != L'"')
            p++;
        if (*p)
            p++;
    }
    else
        while (*p && *p != L' ' && *p != L'\t')
            p++;
    while (*p == L' ' || *p == L'\t')
        p++;
    if (*p == 0)
        return 2;

    std::vector<WCHAR> cmd(p, p + wcslen(p) + 1);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(NULL, cmd.data(), NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi))
        return 1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
