// Baseline of the menu benchmark: the least a program can do to show a popup menu of 30 editors.
// It creates a hidden owner window, fills a plain (not owner-drawn) popup menu with 30 text items
// and tracks it at the point given on the command line (default 300 200); it ends when the menu
// closes.
//
// Usage: PlainMenu.exe [X Y]
#include <windows.h>
#include <stdlib.h>
#include <wchar.h>

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR pszCmdLine, int)
{
    int x = 300, y = 200;
    if (pszCmdLine != NULL && pszCmdLine[0] != 0)
    {
        WCHAR* pEnd = NULL;
        x = (int)wcstol(pszCmdLine, &pEnd, 10);
        y = (int)wcstol(pEnd, NULL, 10);
    }
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = hInstance;
    wc.lpszClassName = L"PlainMenuOwner";
    RegisterClassExW(&wc);
    HWND hOwner = CreateWindowExW(WS_EX_TOOLWINDOW, L"PlainMenuOwner", L"", WS_POPUP, 0, 0, 0, 0, NULL, NULL,
                                  hInstance, NULL);
    HMENU hMenu = CreatePopupMenu();
    for (int i = 1; i <= 30; i++)
    {
        WCHAR s[32];
        _snwprintf(s, 32, L"Editor %d", i);
        s[31] = 0;
        AppendMenuW(hMenu, MF_STRING, (UINT_PTR)i, s);
    }
    SetForegroundWindow(hOwner);
    TrackPopupMenu(hMenu, TPM_RETURNCMD, x, y, 0, hOwner, NULL);
    DestroyMenu(hMenu);
    DestroyWindow(hOwner);
    return 0;
}
