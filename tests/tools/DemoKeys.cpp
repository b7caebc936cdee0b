// Demo helper: waits for a popup menu on the screen, or presses keys, as a user at the keyboard.
// Usage: DemoKeys.exe --wait-menu SECONDS      ends with 0 once a menu is shown, 1 on time-out
//        DemoKeys.exe KEY [KEY...]             KEY: DOWN, UP, RETURN, ESCAPE, or one letter
#include <windows.h>
#include <wchar.h>

static bool MenuShown()
{
    HWND hMenu = FindWindowW(L"#32768", NULL);
    return hMenu != NULL && IsWindowVisible(hMenu);
}

static WORD KeyOf(const WCHAR* pszName)
{
    if (_wcsicmp(pszName, L"DOWN") == 0)
        return VK_DOWN;
    if (_wcsicmp(pszName, L"UP") == 0)
        return VK_UP;
    if (_wcsicmp(pszName, L"RETURN") == 0)
        return VK_RETURN;
    if (_wcsicmp(pszName, L"ESCAPE") == 0)
        return VK_ESCAPE;
    if (pszName[0] != 0 && pszName[1] == 0)
        return (WORD)towupper(pszName[0]);
    return 0;
}

static void Press(WORD vk)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    Sleep(300);   // slow enough to follow on the screen
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL || argc < 2)
        return 2;
    if (wcscmp(argv[1], L"--wait-menu") == 0)
    {
        DWORD nLimit = (argc > 2 ? (DWORD)_wtoi(argv[2]) : 10) * 1000;
        for (DWORD nStart = GetTickCount(); GetTickCount() - nStart < nLimit; Sleep(50))
            if (MenuShown())
                return 0;
        return 1;
    }
    for (int i = 1; i < argc; i++)
    {
        WORD vk = KeyOf(argv[i]);
        if (vk == 0)
            return 2;
        Press(vk);
    }
    return 0;
}
