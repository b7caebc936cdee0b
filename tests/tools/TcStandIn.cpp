// Stand-in for the two-panel file manager that starts Zorvel with F4: a top-level window of class
// "TTOTAL_CMD" whose focused child is a multi-selection list box, filled from a description file.
//
// Usage: TcStandIn.exe <description file>
//
// The description file is UTF-16 LE with a byte-order mark, or UTF-8 (with or without one).
// One entry per line; empty lines and lines starting with '#' are ignored.
//   @multicolumn            the list has LBS_MULTICOLUMN (one name per item, no columns)
//   @multiplesel            LBS_MULTIPLESEL instead of the default LBS_EXTENDEDSEL
//   @rect X Y W H           window position and size in screen pixels (default 200 150 640 400)
//   @focusmain              the keyboard focus stays on the main window, off the list
//   @destroyafter N         the list destroys itself when it answers its N-th LB_GETTEXT
//   @viewer                 a second top-level window of the same process (as the file manager's
//                           own viewer or search window) is opened over the main window and
//                           keeps the foreground, so that F4 comes from there and not the list
//   @trace PATH             append "SETSEL <select> <index>" to PATH (UTF-8) for every LB_SETSEL
//                           that reaches the list, so tests see what another process selected
//   FLAGS<TAB>TEXT          one list line: FLAGS is '-' or any of 's' (selected) and 'c' (caret)
// A one-column line is laid out as the file manager does it: the name, then four blank-separated
// columns (size or <DIR>, date, time, attributes); relative paths in a branch view, full paths in
// a search result. The test program writes them; this program shows the text as it stands.
//
// The window makes itself the foreground window and gives the list the keyboard focus, then pumps
// messages until it is closed (Zorvel sends list-box messages to it from another process).
// An F4 that names a file not on the current line (the file manager's new-file command) needs
// nothing here: the test starts Zorvel with that file while the list shows others.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

struct Line
{
    std::wstring sText;
    bool bSelected = false;
    bool bCaret = false;
};

struct Description
{
    bool bMultiColumn = false;
    bool bMultipleSel = false;
    bool bFocusMain = false;
    bool bViewer = false;
    int nDestroyAfter = 0;
    int x = 200, y = 150, w = 640, h = 400;
    std::wstring sTrace;
    std::vector<Line> lines;
};

HWND g_hList = NULL;
WNDPROC g_pfnListProc = NULL;
std::wstring g_sTrace;
bool g_bFocusMain = false;
int g_nDestroyAfter = 0;
int g_nTextCount = 0;

std::wstring ReadDescriptionText(const WCHAR* pszPath)
{
    std::string bytes;
    HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return L"";
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, NULL) && n > 0)
        bytes.append(buf, n);
    CloseHandle(h);

    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE)
        return std::wstring((const WCHAR*)(bytes.data() + 2), (bytes.size() - 2) / sizeof(WCHAR));
    size_t nSkip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int nWide = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + nSkip, (int)(bytes.size() - nSkip), NULL, 0);
    std::wstring text(nWide, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data() + nSkip, (int)(bytes.size() - nSkip), &text[0], nWide);
    return text;
}

Description ParseDescription(const std::wstring& text)
{
    Description d;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.empty() || line[0] == L'#')
            continue;
        if (line[0] == L'@')
        {
            if (line == L"@multicolumn")
                d.bMultiColumn = true;
            else if (line == L"@multiplesel")
                d.bMultipleSel = true;
            else if (line == L"@focusmain")
                d.bFocusMain = true;
            else if (line == L"@viewer")
                d.bViewer = true;
            else if (line.compare(0, 14, L"@destroyafter ") == 0)
                d.nDestroyAfter = _wtoi(line.c_str() + 14);
            else if (line.compare(0, 6, L"@rect ") == 0)
                swscanf(line.c_str() + 6, L"%d %d %d %d", &d.x, &d.y, &d.w, &d.h);
            else if (line.compare(0, 7, L"@trace ") == 0)
                d.sTrace = line.substr(7);
            continue;
        }
        size_t tab = line.find(L'\t');
        if (tab == std::wstring::npos)
            continue;
        Line l;
        for (size_t i = 0; i < tab; i++)
        {
            if (line[i] == L's')
                l.bSelected = true;
            else if (line[i] == L'c')
                l.bCaret = true;
        }
        l.sText = line.substr(tab + 1);
        d.lines.push_back(l);
    }
    return d;
}

void Trace(const char* pszText)
{
    if (g_sTrace.empty())
        return;
    HANDLE h = CreateFileW(g_sTrace.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD n = 0;
    WriteFile(h, pszText, (DWORD)strlen(pszText), &n, NULL);
    CloseHandle(h);
}

LRESULT CALLBACK ListProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == LB_SETSEL)
    {
        char s[64];
        snprintf(s, sizeof(s), "SETSEL %d %d\r\n", (int)wParam, (int)lParam);
        Trace(s);
    }
    if (uMsg == LB_GETTEXT && g_nDestroyAfter > 0 && ++g_nTextCount >= g_nDestroyAfter)
    {
        // Gone while Zorvel reads it, as when the user closes a panel's tab at that moment.
        DestroyWindow(hWnd);
        g_hList = NULL;
        return LB_ERR;
    }
    return CallWindowProcW(g_pfnListProc, hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_SIZE:
        if (g_hList != NULL)
            MoveWindow(g_hList, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (g_hList != NULL && !g_bFocusMain)
            SetFocus(g_hList);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL || argc < 2)
        return 2;
    Description d = ParseDescription(ReadDescriptionText(argv[1]));
    g_sTrace = d.sTrace;
    g_bFocusMain = d.bFocusMain;
    g_nDestroyAfter = d.nDestroyAfter;

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = MainProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = L"TTOTAL_CMD";
    RegisterClassExW(&wc);

    HWND hMain = CreateWindowExW(0, L"TTOTAL_CMD", L"File manager stand-in", WS_OVERLAPPEDWINDOW,
                                 d.x, d.y, d.w, d.h, NULL, NULL, hInstance, NULL);
    if (hMain == NULL)
        return 3;
    DWORD nStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    nStyle |= d.bMultipleSel ? LBS_MULTIPLESEL : LBS_EXTENDEDSEL;
    if (d.bMultiColumn)
        nStyle |= LBS_MULTICOLUMN | WS_HSCROLL;
    RECT rc;
    GetClientRect(hMain, &rc);
    g_hList = CreateWindowExW(0, L"ListBox", L"", nStyle, 0, 0, rc.right, rc.bottom, hMain, (HMENU)1,
                              hInstance, NULL);
    if (g_hList == NULL)
        return 4;
    SendMessageW(g_hList, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    if (d.bMultiColumn)
        SendMessageW(g_hList, LB_SETCOLUMNWIDTH, 200, 0);

    int nCaret = -1;
    for (size_t i = 0; i < d.lines.size(); i++)
    {
        SendMessageW(g_hList, LB_ADDSTRING, 0, (LPARAM)d.lines[i].sText.c_str());
        if (d.lines[i].bCaret)
            nCaret = (int)i;
    }
    for (size_t i = 0; i < d.lines.size(); i++)
        if (d.lines[i].bSelected)
            SendMessageW(g_hList, LB_SETSEL, TRUE, (LPARAM)i);
    if (nCaret >= 0)
        SendMessageW(g_hList, LB_SETCARETINDEX, (WPARAM)nCaret, FALSE);
    // Only what Zorvel sends is traced, not the filling above.
    g_pfnListProc = (WNDPROC)SetWindowLongPtrW(g_hList, GWLP_WNDPROC, (LONG_PTR)ListProc);

    ShowWindow(hMain, SW_SHOW);
    UpdateWindow(hMain);
    SetForegroundWindow(hMain);
    SetActiveWindow(hMain);
    SetFocus(d.bFocusMain ? hMain : g_hList);
    if (d.bViewer)
    {
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"StandInViewer";
        RegisterClassExW(&wc);
        HWND hViewer = CreateWindowExW(0, L"StandInViewer", L"Viewer stand-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                       d.x + 40, d.y + 40, d.w / 2, d.h / 2, NULL, NULL, hInstance, NULL);
        if (hViewer == NULL)
            return 5;
        SetForegroundWindow(hViewer);
        SetActiveWindow(hViewer);
    }

    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    LocalFree(argv);
    return 0;
}
