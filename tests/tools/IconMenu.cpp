// Yardstick of the menu benchmark: the least a program can do to show the menu Zorvel shows. It
// reads a list of program paths, extracts each program's small icon, and tracks an owner-drawn
// popup menu with one item per program (the icon and a name, in the menu font) at the point given
// on the command line; it ends when the menu closes. It reads no configuration, looks up no
// association and writes no log.
//
// Usage: IconMenu.exe <list file> [X Y]
//   The list file is UTF-16 LE with a byte-order mark, one full program path per line.
#include <windows.h>
#include <shellapi.h>
#include <stddef.h>
#include <stdlib.h>
#include <wchar.h>
#include <string>
#include <vector>

namespace {

struct Item
{
    WCHAR sName[32];
    HICON hIcon;
};

std::vector<Item> g_items;
HFONT g_hFont = NULL;

std::vector<std::wstring> ReadLines(const std::wstring& sPath)
{
    std::vector<std::wstring> lines;
    HANDLE h = CreateFileW(sPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return lines;
    std::wstring text;
    WCHAR buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, NULL) && n >= sizeof(WCHAR))
        text.append(buf, n / sizeof(WCHAR));
    CloseHandle(h);
    size_t pos = (!text.empty() && text[0] == 0xFEFF) ? 1 : 0;
    while (pos < text.size())
    {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

LRESULT CALLBACK OwnerProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_MEASUREITEM)
    {
        MEASUREITEMSTRUCT* pMIS = (MEASUREITEMSTRUCT*)lParam;
        const Item& item = g_items[pMIS->itemData];
        HDC hDC = GetDC(NULL);
        HGDIOBJ hOld = SelectObject(hDC, g_hFont);
        SIZE size = {};
        GetTextExtentPoint32W(hDC, item.sName, (int)wcslen(item.sName), &size);
        SelectObject(hDC, hOld);
        ReleaseDC(NULL, hDC);
        pMIS->itemWidth = (UINT)(size.cx + GetSystemMetrics(SM_CXSMICON) + 24);
        pMIS->itemHeight = (UINT)(GetSystemMetrics(SM_CYMENU) + 1);
        return TRUE;
    }
    if (uMsg == WM_DRAWITEM)
    {
        DRAWITEMSTRUCT* pDIS = (DRAWITEMSTRUCT*)lParam;
        const Item& item = g_items[pDIS->itemData];
        bool bSelected = (pDIS->itemState & ODS_SELECTED) != 0;
        FillRect(pDIS->hDC, &pDIS->rcItem, GetSysColorBrush(bSelected ? COLOR_HIGHLIGHT : COLOR_MENU));
        int cx = GetSystemMetrics(SM_CXSMICON);
        if (item.hIcon != NULL)
            DrawIconEx(pDIS->hDC, pDIS->rcItem.left + 2, pDIS->rcItem.top + 2, item.hIcon, cx,
                       GetSystemMetrics(SM_CYSMICON), 0, NULL, DI_NORMAL);
        SetBkMode(pDIS->hDC, TRANSPARENT);
        SetTextColor(pDIS->hDC, GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        RECT rc = pDIS->rcItem;
        rc.left += cx + 12;
        DrawTextW(pDIS->hDC, item.sName, -1, &rc, DT_SINGLELINE | DT_VCENTER);
        return TRUE;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    // Arguments: the list file, then the point (no shell32 for parsing: only the icons need it).
    const WCHAR* p = GetCommandLineW();
    if (*p == L'"')
    {
        for (p++; *p && *p != L'"'; p++)
        {
        }
        if (*p)
            p++;
    }
    else
        while (*p && *p != L' ')
            p++;
    while (*p == L' ')
        p++;
    std::wstring sList;
    if (*p == L'"')
    {
        for (p++; *p && *p != L'"'; p++)
            sList += *p;
        if (*p)
            p++;
    }
    else
        for (; *p && *p != L' '; p++)
            sList += *p;
    WCHAR* pEnd = NULL;
    int x = (int)wcstol(p, &pEnd, 10);
    int y = (int)wcstol(pEnd, NULL, 10);
    if (pEnd == p)
    {
        x = 300;
        y = 200;
    }

    for (const std::wstring& sPath : ReadLines(sList))
    {
        Item item = {};
        _snwprintf(item.sName, 31, L"Editor %d", (int)g_items.size() + 1);
        HICON hSmall = NULL;
        if (ExtractIconExW(sPath.c_str(), 0, NULL, &hSmall, 1) > 0 && hSmall != NULL)
            item.hIcon = hSmall;
        g_items.push_back(item);
    }
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0);
    g_hFont = CreateFontIndirectW(&ncm.lfMenuFont);

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = L"IconMenuOwner";
    RegisterClassExW(&wc);
    HWND hOwner = CreateWindowExW(WS_EX_TOOLWINDOW, L"IconMenuOwner", L"", WS_POPUP, 0, 0, 0, 0, NULL, NULL,
                                  hInstance, NULL);
    HMENU hMenu = CreatePopupMenu();
    for (size_t i = 0; i < g_items.size(); i++)
        AppendMenuW(hMenu, MF_OWNERDRAW, (UINT_PTR)(i + 1), (LPCWSTR)i);
    SetForegroundWindow(hOwner);
    TrackPopupMenu(hMenu, TPM_RETURNCMD, x, y, 0, hOwner, NULL);
    DestroyMenu(hMenu);
    DestroyWindow(hOwner);
    for (const Item& item : g_items)
        if (item.hIcon != NULL)
            DestroyIcon(item.hIcon);
    DeleteObject(g_hFont);
    return 0;
}
