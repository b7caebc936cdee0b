// The selection menu's keyboard: its answer to a typed character (WM_MENUCHAR), and the filter
// that keeps a held Esc from closing a menu as soon as it opens.
#include "menukeys.h"
#include "menubase.h"
#include "menuitem.h"
#include <wchar.h>

HHOOK CHeldKeyFilter::s_hHook = NULL;
bool CHeldKeyFilter::s_bEscHeld = false;
CMenuBase* CHeldKeyFilter::s_pMenu = NULL;
WPARAM CHeldKeyFilter::s_nTakenKey = 0;

CHeldKeyFilter::CHeldKeyFilter(CMenuBase* pMenu)
{
    s_pMenu = pMenu;
    s_nTakenKey = 0;
    s_bEscHeld = (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
    s_hHook = SetWindowsHookExW(WH_MSGFILTER, FilterProc, NULL, GetCurrentThreadId());
}

CHeldKeyFilter::~CHeldKeyFilter()
{
    if (s_hHook != NULL)
        UnhookWindowsHookEx(s_hHook);
    s_hHook = NULL;
    s_pMenu = NULL;
}

LRESULT CALLBACK CHeldKeyFilter::FilterProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    const MSG* pMsg = (const MSG*)lParam;
    if (nCode == MSGF_MENU && pMsg != NULL && s_pMenu != NULL)
    {
        bool bDown = pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN;
        bool bUp = pMsg->message == WM_KEYUP || pMsg->message == WM_SYSKEYUP;
        bool bContextKey = pMsg->wParam == VK_APPS || (pMsg->wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        if (bDown && bContextKey && s_pMenu->OnContextKey())
        {
            s_nTakenKey = pMsg->wParam;
            return 1;
        }
        if (bUp && s_nTakenKey != 0 && pMsg->wParam == s_nTakenKey)
        {
            s_nTakenKey = 0;
            return 1;
        }
    }
    if (nCode == MSGF_MENU && pMsg != NULL && pMsg->wParam == VK_ESCAPE)
    {
        if (pMsg->message == WM_KEYUP)
            s_bEscHeld = false;
        else if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) &&
                 (s_bEscHeld || (pMsg->lParam & 0x40000000) != 0))
            return 1;   // dropped: the menu never sees it
    }
    return CallNextHookEx(s_hHook, nCode, wParam, lParam);
}

// The platform's upper-casing of one character, the same for every script and locale.
static WCHAR UpperChar(WCHAR ch)
{
    return (WCHAR)(ULONG_PTR)CharUpperW((LPWSTR)(ULONG_PTR)ch);
}

// The menu's answer to a typed character: Space chooses the first matching editor, else the
// default editor; a letter marked with "&" chooses its only item, or moves the highlight to the
// next of several.
LRESULT CMenuBase::OnMenuChar(WCHAR ch)
{
    if (m_hMainMenu == NULL)
        return MNC_IGNORE;
    if (ch == L' ')
    {
        for (int nPos = FirstListedPosition(); nPos <= LastEditorPosition(); nPos++)
        {
            CMenuItem* pMenuItem = GetItemAt(nPos);
            if (pMenuItem != NULL && pMenuItem->m_nMatch != 0 && pMenuItem->m_bEnable != 0)
                return MAKELRESULT(nPos, MNC_EXECUTE);
        }
        if (HasDefaultEditor())
        {
            CMenuItem* pMenuItem = GetItemAt(DEFAULT_POSITION);
            if (ZASSERT(pMenuItem != 0) && pMenuItem->m_bEnable != 0)
                return MAKELRESULT(DEFAULT_POSITION, MNC_EXECUTE);
        }
        return MNC_IGNORE;
    }

    WCHAR chTyped = UpperChar(ch);
    int nCount = GetMenuItemCount(m_hMainMenu);
    int nHilite = nCount;   // the last highlighted position passed; none yet
    int nFirst = -1, nMatches = 0;
    // The title takes no part.
    for (int nPos = TITLE_POSITION + 1; nPos < nCount; nPos++)
    {
        CMenuItem* pMenuItem = GetItemAt(nPos);
        const WCHAR* pszAmp = pMenuItem != NULL ? wcschr(pMenuItem->m_sName, L'&') : NULL;
        if (pszAmp != NULL && pszAmp[1] != 0 && UpperChar(pszAmp[1]) == chTyped)
        {
            nMatches++;
            if (nFirst < 0)
                nFirst = nPos;
            else if (nPos > nHilite)
                return MAKELRESULT(nFirst > nHilite ? nFirst : nPos, MNC_SELECT);
        }
        if ((GetMenuState(m_hMainMenu, (UINT)nPos, MF_BYPOSITION) & MFS_HILITE) != 0)
            nHilite = nPos;
    }
    if (nMatches == 0)
        return MNC_IGNORE;
    return MAKELRESULT(nFirst, nMatches == 1 ? MNC_EXECUTE : MNC_SELECT);
}
