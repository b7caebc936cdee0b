// Helpers of the selection-menu tests.
#include "menusupport.h"
#include "commander.h"
#include "config.h"
#include "globals.h"
#include "hostwnd.h"
#include "menuex.h"
#include <stdio.h>

namespace zt {

IniScope::IniScope() : m_dir(L"menu")
{
    m_sIni = m_dir.File(L"Zorvel.ini");
    SafeCopy(m_sOld, 260, g_szIniPath);
    SafeCopy(g_szIniPath, PATH_CCH, m_sIni.c_str());
}

IniScope::~IniScope()
{
    SafeCopy(g_szIniPath, PATH_CCH, m_sOld);
}

bool IniScope::Write(const std::vector<EditorDef>& editors,
                     const std::vector<std::pair<std::wstring, std::wstring>>& options)
{
    return WriteIni(m_sIni, editors, options);
}

std::wstring IniScope::Read(const std::wstring& sSection, const std::wstring& sKey) const
{
    WCHAR s[1024];
    GetPrivateProfileStringW(sSection.c_str(), sKey.c_str(), L"", s, 1024, m_sIni.c_str());
    return s;
}

std::vector<std::wstring> IniScope::Names() const
{
    std::vector<std::wstring> names;
    int nCount = GetPrivateProfileIntW(L"General", L"Count", 0, m_sIni.c_str());
    for (int i = 0; i < nCount; i++)
        names.push_back(Read(L"Program" + std::to_wstring(i), L"Name"));
    return names;
}

HWND EnsureHost()
{
    if (g_hInst == NULL)
        g_hInst = GetModuleHandleW(NULL);
    if (g_hHostWnd == NULL)
        CreateHostWindow(SW_HIDE);
    return g_hHostWnd;
}

void SetCtrlHeld(bool bDown)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = bDown ? 0x80 : 0;
    keys[VK_LCONTROL] = bDown ? 0x80 : 0;
    SetKeyboardState(keys);
}

CFileGroup* MakeGroup(const std::wstring& sDir, const std::vector<std::wstring>& files)
{
    static std::vector<std::wstring> s_dirs;   // the group keeps a pointer to its directory
    s_dirs.push_back(sDir);
    const WCHAR* pszDir = s_dirs.back().c_str();
    for (const std::wstring& f : files)
        WriteTextFile(sDir + f, "x");
    CFileGroup* pGroup = new CFileGroup(pszDir, files[0].c_str());
    for (size_t i = 1; i < files.size(); i++)
        pGroup->AppendFile(files[i].c_str());
    return pGroup;
}

std::vector<std::wstring> WithFixed(std::vector<std::wstring> picture)
{
    picture.insert(picture.end(), {L"10:Other Program...", L"-", L"11:Settings...", L"12:About Zorvel for TC..."});
    return picture;
}

LRESULT CALLBACK AnswerYes(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE)
    {
        WCHAR s[16];
        GetClassNameW((HWND)wParam, s, 16);
        if (lstrcmpW(s, L"#32770") == 0)
            PostMessageW((HWND)wParam, WM_COMMAND, IDYES, 0);
    }
    return CallNextHookEx(NULL, nCode, wParam, lParam);
}

std::vector<std::wstring> MenuPicture(CMenuBase& menu)
{
    std::vector<std::wstring> out;
    int nCount = GetMenuItemCount(menu.m_hMainMenu);
    for (int i = 0; i < nCount; i++)
    {
        if (menu.IsSeparator(i))
        {
            out.push_back(L"-");
            continue;
        }
        CMenuItem* pItem = menu.GetItemAt(i);
        UINT nId = GetMenuItemID(menu.m_hMainMenu, i);
        std::wstring s = (nId == ID_TITLE) ? L"T:" : std::to_wstring(nId) + L":";
        s += pItem ? pItem->m_sName : L"(null)";
        if (pItem && pItem->m_bDefault)
            s += L"*";
        if (nId != ID_TITLE && (GetMenuState(menu.m_hMainMenu, i, MF_BYPOSITION) & MF_GRAYED))
            s += L"~";
        out.push_back(s);
    }
    return out;
}

std::wstring ExistingProgram()
{
    WCHAR s[MAX_PATH];
    GetSystemDirectoryW(s, MAX_PATH);
    return std::wstring(s) + L"\\notepad.exe";
}

std::wstring MissingProgram()
{
    return L"C:\\no-such-folder\\missing-editor.exe";
}

namespace {
struct FindData
{
    DWORD nPid;
    const WCHAR* pszClass;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindows(HWND hWnd, LPARAM lParam)
{
    FindData* pData = (FindData*)lParam;
    DWORD nPid = 0;
    GetWindowThreadProcessId(hWnd, &nPid);
    if (nPid != pData->nPid || !IsWindowVisible(hWnd))
        return TRUE;
    WCHAR s[64];
    GetClassNameW(hWnd, s, 64);
    if (lstrcmpW(s, pData->pszClass) == 0)
        pData->found.push_back(hWnd);
    return TRUE;
}
} // namespace

HWND FindMessageBox(DWORD nPid)
{
    FindData data{nPid, L"#32770", {}};
    EnumWindows(CollectWindows, (LPARAM)&data);
    for (HWND h : data.found)
    {
        WCHAR s[64];
        GetWindowTextW(h, s, 64);
        if (lstrcmpW(s, L"Zorvel") == 0)
            return h;
    }
    return NULL;
}

BoxAnswerer::BoxAnswerer()
    : m_thread([this] {
          WaitUntil(60000, [this] {
              HWND hBox = FindMessageBox(GetCurrentProcessId());
              if (hBox != NULL)
              {
                  m_texts.push_back(MessageBoxText(hBox));
                  SetForegroundWindow(hBox);
                  WaitUntil(3000, [&] { return GetForegroundWindow() == hBox; });
                  PressKey(VK_RETURN);
                  if (!WaitUntil(3000, [&] { return !IsWindow(hBox); }))
                      PostMessageW(hBox, WM_COMMAND, IDOK, 0);
              }
              return m_bStop.load();
          });
      })
{
}

const std::vector<std::wstring>& BoxAnswerer::Stop()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_texts;
}

std::vector<HWND> FindMenuWindows(DWORD nPid)
{
    FindData data{nPid, L"#32768", {}};
    EnumWindows(CollectWindows, (LPARAM)&data);
    return data.found;
}

HWND WaitForMenuWindow(DWORD nPid, DWORD nMs, size_t nCount)
{
    HWND hFound = NULL;
    WaitUntil(nMs, [&] {
        std::vector<HWND> menus = FindMenuWindows(nPid);
        if (menus.size() < nCount)
            return false;
        hFound = menus[0];
        return true;
    });
    return hFound;
}

bool WaitForNoMenuWindow(DWORD nPid, DWORD nMs)
{
    return WaitUntil(nMs, [&] { return FindMenuWindows(nPid).empty(); });
}

std::vector<RECT> ItemRects(HWND hMenuWnd, const std::vector<bool>& bSeparator)
{
    RECT rcWnd;
    GetWindowRect(hMenuWnd, &rcWnd);
    int nItemH = GetSystemMetrics(SM_CYMENU) + 1;
    int nItems = 0, nSeps = 0;
    for (bool b : bSeparator)
        (b ? nSeps : nItems)++;
    int nRest = (rcWnd.bottom - rcWnd.top) - 6 - nItems * nItemH;
    int nSepH = nSeps > 0 ? nRest / nSeps : 0;
    std::vector<RECT> rects;
    int y = rcWnd.top + 3;
    for (bool b : bSeparator)
    {
        int h = b ? nSepH : nItemH;
        rects.push_back(RECT{rcWnd.left + 3, y, rcWnd.right - 3, y + h});
        y += h;
    }
    return rects;
}

POINT Center(const RECT& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

HMENU MenuHandleOf(HWND hMenuWnd)
{
    return (HMENU)SendMessageW(hMenuWnd, 0x01E1 /* MN_GETHMENU */, 0, 0);
}

HWND FindHostWindow(DWORD nPid)
{
    HWND h = NULL;
    while ((h = FindWindowExW(NULL, h, L"Zorvel", NULL)) != NULL)
    {
        DWORD n = 0;
        GetWindowThreadProcessId(h, &n);
        if (n == nPid)
            return h;
    }
    return NULL;
}

void PostRightButtonUp(DWORD nPid, HWND hMenuWnd, int nPosition)
{
    // Windows sends WM_MENURBUTTONUP to the menu's owner; Wine 8 never does. The menu's modal
    // loop dispatches this posted copy like the real one.
    PostMessageW(FindHostWindow(nPid), WM_MENURBUTTONUP, (WPARAM)nPosition, (LPARAM)MenuHandleOf(hMenuWnd));
}

bool SaveScreen(const std::wstring& sName)
{
    RECT rc = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return SaveScreenPart(sName, rc);
}

bool SaveScreenPart(const std::wstring& sName, const RECT& rcPart)
{
    WCHAR sDir[MAX_PATH];
    if (GetEnvironmentVariableW(L"ZORVEL_SHOTS", sDir, MAX_PATH) == 0)
        return false;
    CreateDirectoryW(sDir, NULL);
    RECT rcScreen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT rc;
    if (!IntersectRect(&rc, &rcPart, &rcScreen))
        return false;
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    HDC hScreen = GetDC(NULL);
    HDC hMem = CreateCompatibleDC(hScreen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* pBits = NULL;
    HBITMAP hBmp = CreateDIBSection(hScreen, &bi, DIB_RGB_COLORS, &pBits, NULL, 0);
    HGDIOBJ hOld = SelectObject(hMem, hBmp);
    BitBlt(hMem, 0, 0, w, h, hScreen, rc.left, rc.top, SRCCOPY);
    GdiFlush();
    DWORD nStride = ((DWORD)w * 3 + 3) & ~3u;
    BITMAPFILEHEADER bf = {};
    bf.bfType = 0x4D42;
    bf.bfOffBits = sizeof(bf) + sizeof(bi.bmiHeader);
    bf.bfSize = bf.bfOffBits + nStride * (DWORD)h;
    std::string bytes((const char*)&bf, sizeof(bf));
    bytes.append((const char*)&bi.bmiHeader, sizeof(bi.bmiHeader));
    bytes.append((const char*)pBits, nStride * (DWORD)h);
    SelectObject(hMem, hOld);
    DeleteObject(hBmp);
    DeleteDC(hMem);
    ReleaseDC(NULL, hScreen);
    return WriteTextFile(std::wstring(sDir) + L"\\" + sName, bytes);
}

} // namespace zt
