// The selection menu's tooltips: a hint shown in the host window beside the highlighted item,
// after a delay, for the title, the editors and "Other Program...".
#include "menutips.h"
#include "menubase.h"
#include "gdiscope.h"
#include "language.h"
#include "menuitem.h"
#include "resource.h"
#include "workarea.h"
#include <stdlib.h>

int CMenuBase::OnMenuSelect(int nId)
{
    if (m_nTipState == -1)
        return 0;
    m_nTipItem = nId;
    if (m_nTipState == 1)
        ShowTooltip();
    else if (nId != 0)
        SetTimer(m_hHostWnd, TIP_TIMER_ID, TIP_DELAY_MS, NULL);
    return 1;
}

static void HideHostWindow(HWND hWnd)
{
    SetWindowPos(hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE);
}

int CMenuBase::ShowTooltip()
{
    KillTimer(m_hHostWnd, TIP_TIMER_ID);
    if (m_nTipItem == 0)
    {
        HideHostWindow(m_hHostWnd);
        return 0;
    }
    m_nTipState = 1;
    RECT rcItem;
    const WCHAR* pszText = NULL;
    if (!GetTipInfo(m_nTipItem, &rcItem, &pszText) || pszText == NULL)
    {
        HideHostWindow(m_hHostWnd);
        return 0;
    }

    CWindowDC dc(m_hHostWnd);
    CGdiSelect font(dc, CreateMenuFont(FW_NORMAL));
    RECT rcText = {0, 0, 0, 0};
    DrawTextW(dc, pszText, -1, &rcText, DT_CALCRECT);
    int w = rcText.right - rcText.left + 8;
    int h = rcText.bottom - rcText.top + 8;

    // Within the monitor that holds the file line, where the menu is, not the primary screen.
    RECT rcWork;
    GetWorkAreaAt(m_ptMenu, &rcWork);
    POINT pt = PlaceTooltip(&rcItem, w, h, GetSystemMetrics(SM_CXEDGE) + 1, &rcWork);
    // Activating the host window, the menu's owner, would end the menu.
    SetWindowPos(m_hHostWnd, HWND_TOPMOST, pt.x, pt.y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Let the window erase its background now, not over the text later.
    UpdateWindow(m_hHostWnd);

    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT rcClient;
    GetClientRect(m_hHostWnd, &rcClient);
    rcClient.left += 4;
    rcClient.top += 4;
    DrawTextW(dc, pszText, -1, &rcClient, DT_VCENTER);
    return 1;
}

int CMenuBase::HideTooltip()
{
    if (m_nTipState == -1)
        return 0;
    if (m_nTipState != 0)
    {
        m_nTipState = 0;
        HideHostWindow(m_hHostWnd);
    }
    KillTimer(m_hHostWnd, TIP_TIMER_ID);
    return 1;
}

int CMenuBase::GetTipInfo(int nId, RECT* pRect, const WCHAR** ppszText)
{
    if (m_hMainMenu == NULL)
        return 0;
    int nPosition;
    int nString;
    if (nId == ID_TITLE)
    {
        nPosition = TITLE_POSITION;
        nString = IDS_TIP_TITLE;
    }
    else if (nId == ID_EDITOR_BASE)
    {
        nPosition = DEFAULT_POSITION;
        nString = IDS_TIP_DEFAULT_EDITOR;
    }
    else if (nId > ID_EDITOR_BASE)
    {
        nPosition = GetMenuIndex(nId - ID_EDITOR_BASE);
        nString = IDS_TIP_HINT_FIRST + rand() % (IDS_TIP_HINT_LAST - IDS_TIP_HINT_FIRST + 1);
    }
    else if (nId == ID_OTHER_PROGRAM)
    {
        nPosition = OtherProgramPosition();
        nString = IDS_TIP_OTHER_PROGRAM;
    }
    else
        return 0;
    if (ppszText != NULL)
        *ppszText = GetLangString(nString);
    return GetMenuItemRect(m_hMenuWnd, m_hMainMenu, (UINT)nPosition, pRect) ? 1 : 0;
}
