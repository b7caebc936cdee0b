// The hidden host window and its procedure, the menu object and the single-instance mutex.
#include "hostwnd.h"
#include "globals.h"
#include "iconcache.h"
#include "menuex.h"
#include "resource.h"
#include "utility.h"

HANDLE g_hMutex = NULL;
HWND g_hHostWnd = NULL;
CMenuEx* g_pMenu = NULL;

int CreateHostWindow(int)
{
    ZPROFILE(L"host window start");
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = HostWndProc;
    wc.hInstance = g_hInst;
    wc.hIcon = LoadIconW(g_hInst, MAKEINTRESOURCEW(IDI_ZORVEL));
    wc.hbrBackground = GetSysColorBrush(COLOR_INFOBK);
    wc.lpszClassName = L"Zorvel";
    RegisterClassExW(&wc);

    g_hHostWnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"Zorvel", L"Zorvel", WS_POPUP | WS_BORDER,
                                 0, 0, 0, 0, NULL, NULL, g_hInst, NULL);
    ZPROFILE(L"host window done");
    return g_hHostWnd != NULL ? 1 : 0;
}

int EnsureMenuObject(int x, int y, const RECT* prcExclude)
{
    if (g_hHostWnd == NULL && !CreateHostWindow(SW_HIDE))
        return 0;
    if (g_pMenu != NULL)
        return 1;
    g_pMenu = new CMenuEx(g_hHostWnd, x, y);
    if (g_pMenu != NULL)
        g_pMenu->SetExcludeRect(prcExclude);
    if (g_pMenu != NULL && g_pMenu->m_pConfig == NULL)
    {
        // A menu without its INI store would fail at its first use: it counts as not made.
        delete g_pMenu;
        g_pMenu = NULL;
    }
    return g_pMenu != NULL ? 1 : 0;
}

LRESULT CALLBACK HostWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_DRAWITEM:
        OnDrawItem((DRAWITEMSTRUCT*)lParam);
        return 0;
    case WM_MEASUREITEM:
        OnMeasureItem((MEASUREITEMSTRUCT*)lParam);
        return 0;
    case WM_TIMER:
        return g_pMenu ? g_pMenu->ShowTooltip() : 0;
    case WM_INITMENUPOPUP:
        if (g_pMenu)
            g_pMenu->OnInitMenuPopup((HMENU)wParam);
        return 0;
    case WM_MENUGETOBJECT:
        return g_pMenu ? g_pMenu->OnMenuGetObject((MENUGETOBJECTINFO*)lParam) : MNGO_NOINTERFACE;
    case WM_MENUSELECT:
        if (g_pMenu)
            g_pMenu->OnMenuSelect(LOWORD(wParam));
        return 0;
    case WM_MENUCHAR:
        DebugLog(L"CHAR [%c] %d\n", (WCHAR)LOWORD(wParam), (int)LOWORD(wParam));
        // The answer is a position of the main menu; in any other menu (the child menu) the key
        // is the system's to handle.
        if (g_pMenu != NULL && g_pMenu->m_hMainMenu != NULL && (HMENU)lParam == g_pMenu->m_hMainMenu)
            return g_pMenu->OnMenuChar((WCHAR)LOWORD(wParam));
        break;
    case WM_ENTERIDLE:
        if (g_hMutex != NULL)
        {
            DebugLog(L"Close mutex\n");
            ZPROFILE_SUMS(L"menu shown:");
            CloseHandle(g_hMutex);
            g_hMutex = NULL;
        }
        SaveIconCache();   // the menu is on screen: the user waits for nothing now
        CloseDebugLog();   // a menu or dialog waits for the user
        if (wParam == MSGF_MENU && ZASSERT(g_pMenu != 0))
        {
            g_pMenu->KeepLineVisible();
            POINT pt;
            GetCursorPos(&pt);
            if (WindowFromPoint(pt) != (HWND)lParam)
                return g_pMenu->HideTooltip();
        }
        return 0;
    case WM_MENU_CONTEXTKEY:
        if (g_pMenu)
            g_pMenu->OnMenuContextKey((int)wParam, (HMENU)lParam);
        return 0;
    case WM_MENURBUTTONUP:
        if (g_pMenu)
            g_pMenu->OnMenuRButtonUp((int)wParam, (HMENU)lParam);
        return 0;
    case WM_MENUDRAG:
        if (g_pMenu)
            g_pMenu->OnMenuDrag((int)wParam);
        return MND_CONTINUE;
    case WM_MOUSEMOVE:
        DebugLog(L"WM_MOUSEMOVE\n");
        return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
