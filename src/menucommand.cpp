// The selection menu's commands: showing the main menu and acting on its choice, the dialogs it
// opens, and the child menu of an editor item with the edits of the list it offers.
#include "menubase.h"
#include "config.h"
#include "dialogabout.h"
#include "dialogedit.h"
#include "dialogsettings.h"
#include "extlist.h"
#include "filegroup.h"
#include "language.h"
#include "menucommand.h"
#include "menuitem.h"
#include "menukeys.h"
#include "options.h"
#include "resource.h"
#include "utility.h"

// ---- Showing the menu and its commands ----


int CMenuBase::ShowMainMenu(CFileGroup* pGroup)
{
    if (!ZASSERT_AS(pGroup != 0, "pgroup != 0"))
        return 0;
    m_nTipState = GetOptionTooltips(m_pConfig) - 1;
    DebugLog(L"----ToolTips = %d\n", m_nTipState);
    if (m_hMainMenu == NULL)
    {
        m_pGroup = pGroup;
        if (!LoadMainMenu())
        {
            m_nFlags = 0;
            return 0;   // as a menu closed without a choice
        }
    }
    else if (pGroup != m_pGroup)
    {
        m_pGroup = pGroup;
        UpdateMainMenu();
    }
    ZPROFILE(L"track menu");
    SetForegroundWindow(m_hHostWnd);
    int nId;
    {
        CHeldKeyFilter filter(this);
        // The file line stays visible: where there is no room below it the menu opens above it
        // (TPM_VERTICAL: the vertical alignment gives way first, not the horizontal one).
        TPMPARAMS tpm = {};
        tpm.cbSize = sizeof(tpm);
        tpm.rcExclude = m_rcExclude;
        bool bExclude = !IsRectEmpty(&m_rcExclude);
        nId = (int)TrackPopupMenuEx(m_hMainMenu, TPM_RETURNCMD | TPM_RECURSE | (bExclude ? TPM_VERTICAL : 0),
                                    m_ptMenu.x, m_ptMenu.y, m_hHostWnd, bExclude ? &tpm : NULL);
    }
    // Without a message after the tracking, a menu shown next by a window that is not in front
    // may close at once (the platform's advice for TrackPopupMenu).
    PostMessageW(m_hHostWnd, WM_NULL, 0, 0);
    m_hMenuWnd = NULL;
    DebugLog(L"ShowMainMenu ID=%d", nId);
    OnMainCommand(nId);
    if (((m_nFlags & FLAG_SHOW_AGAIN) != 0 && nId == 0) || (nId >= ID_DIALOG_FIRST && nId <= ID_DIALOG_LAST))
    {
        if ((m_nFlags & FLAG_REBUILD) != 0)
            LoadMainMenu();
        m_nFlags = 0;
        return ShowMainMenu(m_pGroup);
    }
    if ((m_nFlags & FLAG_RETURN_SELECTED) != 0)
    {
        m_nFlags = 0;
        return GetEditorIndex(m_nSelIndex) + ID_EDITOR_BASE;
    }
    HideTooltip();
    return nId;
}

int CMenuBase::OnMainCommand(int nId)
{
    if (nId == ID_OTHER_PROGRAM)
        ChooseOtherProgram();
    else if (nId == ID_SETTINGS)
        OpenSettings();
    else if (nId == ID_ABOUT)
        ShowAbout();
    else if (nId == ID_TITLE)
    {
        if (ZASSERT(m_pGroup != 0))
            m_pGroup->m_nShellOpen = 1;
    }
    else if (nId >= ID_EDITOR_BASE)
    {
        int nPosition = GetMenuIndex(nId - ID_EDITOR_BASE);
        if ((GetKeyState(VK_CONTROL) & 0x8000) != 0)
            AssociateAndOpen(nPosition);
        else
            SetOnlyOpen(nPosition);
    }
    return 1;
}

int CMenuBase::SetOnlyOpen(int nPosition)
{
    if (!ZASSERT(m_pGroup != 0))
        return 0;
    CMenuItem* pMenuItem = GetItemAt(nPosition);
    if (!ZASSERT(pMenuItem != 0))
        return 0;
    SafeCopy(m_pGroup->m_sEditor, _countof(m_pGroup->m_sEditor), pMenuItem->m_sFullPath);
    SafeCopy(m_pGroup->m_sParam, _countof(m_pGroup->m_sParam), pMenuItem->m_sParam);
    m_pGroup->ReadStartDir(GetEditorIndex(nPosition));
    DebugLog(L"=========SetOnlyOpen %d", (int)pMenuItem->m_nMode);
    m_pGroup->m_nMode = pMenuItem->m_nMode;
    return 1;
}

int CMenuBase::AssociateAndOpen(int nPosition)
{
    if (!ZASSERT(m_pGroup != 0))
        return 0;
    SetOnlyOpen(nPosition);
    // The files open either way; the user learns that the association was not kept.
    SaveEdit([&] {
        m_pConfig->AssociateExtension(GetEditorIndex(nPosition), m_pszExtension);
        return true;
    });
    return 1;
}

int CMenuBase::ChooseOtherProgram()
{
    HideTooltip();
    CDialogEdit dlg(IDD_EDIT, m_hHostWnd, m_pConfig, TRUE, -1, m_pszExtension);
    if (dlg.ShowModal() == IDOK)
        LoadMainMenu();
    return 1;
}

int CMenuBase::OpenSettings()
{
    HideTooltip();
    WCHAR sLanguage[EXTS_CCH];
    SafeCopy(sLanguage, _countof(sLanguage), GetOptionLanguage(m_pConfig));
    CDialogSettings dlg(IDD_SETTINGS, m_hHostWnd);
    INT_PTR nResult = dlg.ShowModal();
    bool bNewLanguage = CompareNoCase(sLanguage, GetOptionLanguage(m_pConfig)) != 0;
    if (nResult == IDOK || bNewLanguage)
        LoadMainMenu();
    if (bNewLanguage)
        LoadChildMenu();
    return 1;
}

// Runs inside the main menu's tracking (a child command). The main menu still refers to its
// items until it has returned, so the rebuild after OK waits for that (FLAG_REBUILD). Gives 0
// when no dialog could be shown: the open menu then goes on as it was.
int CMenuBase::ModifyEditor()
{
    HideTooltip();
    CDialogEdit dlg(IDD_EDIT, m_hHostWnd, m_pConfig, FALSE, GetEditorIndex(m_nSelIndex), NULL);
    INT_PTR nResult = dlg.ShowModal();
    if (nResult == IDOK)
        m_nFlags |= FLAG_REBUILD;
    return nResult == IDOK || nResult == IDCANCEL ? 1 : 0;
}

int CMenuBase::ShowAbout()
{
    HideTooltip();
    CDialogAbout dlg(IDD_ABOUT, m_hHostWnd);
    dlg.ShowModal();
    return 1;
}

// ---- The child menu ----

int CMenuBase::OnMenuRButtonUp(int nPosition, HMENU hMenu)
{
    // Only editor items of the main menu have a child menu; a right-click inside the child
    // menu itself must not open another one.
    if (hMenu == NULL || hMenu != m_hMainMenu || !Layout().IsEditorPosition(nPosition))
        return 0;
    HideTooltip();
    m_nSelIndex = nPosition;
    ShowChildMenu();
    return 1;
}

bool CMenuBase::OnContextKey()
{
    if (m_hMainMenu == NULL || m_bChildShown)
        return false;
    int nCount = GetMenuItemCount(m_hMainMenu);
    for (int nPos = 0; nPos < nCount; nPos++)
    {
        if ((GetMenuState(m_hMainMenu, (UINT)nPos, MF_BYPOSITION) & MF_HILITE) == 0)
            continue;
        if (!Layout().IsEditorPosition(nPos))
            return false;
        PostMessageW(m_hHostWnd, WM_MENU_CONTEXTKEY, (WPARAM)nPos, (LPARAM)m_hMainMenu);
        return true;
    }
    return false;
}

int CMenuBase::OnMenuContextKey(int nPosition, HMENU hMenu)
{
    if (hMenu == NULL || hMenu != m_hMainMenu || m_bChildShown || !Layout().IsEditorPosition(nPosition) ||
        (GetMenuState(m_hMainMenu, (UINT)nPosition, MF_BYPOSITION) & MF_HILITE) == 0)
        return 0;
    HideTooltip();
    m_nSelIndex = nPosition;
    // Beside the item, as a submenu would open: the keyboard user's eyes are on it.
    RECT rcItem;
    POINT pt;
    if (FindMenuWindow() && GetMenuItemRect(m_hMenuWnd, m_hMainMenu, (UINT)nPosition, &rcItem))
    {
        pt.x = rcItem.right;
        pt.y = rcItem.top;
    }
    else
        GetCursorPos(&pt);
    DebugLog(L"Child menu from the keyboard at %d\n", nPosition);
    ShowChildMenu(&pt);
    return 1;
}

int CMenuBase::LoadChildMenu()
{
    if (m_hChildMenu != NULL)
        DestroyMenu(m_hChildMenu);
    DebugLog(L"LoadChildMenu NULL\n");
    m_hChildMenu = CreatePopupMenu();
    AppendMenuW(m_hChildMenu, MF_STRING, ID_CHILD_ASSOCIATE_OPEN, GetLangString(IDS_CHILD_ASSOCIATE_OPEN));
    AppendMenuW(m_hChildMenu, MF_STRING, ID_CHILD_ONLY_OPEN, GetLangString(IDS_CHILD_ONLY_OPEN));
    AppendMenuW(m_hChildMenu, MF_SEPARATOR, 0, NULL);
    AppendMenuW(m_hChildMenu, MF_STRING, ID_CHILD_SET_DEFAULT, GetLangString(IDS_CHILD_SET_DEFAULT));
    AppendMenuW(m_hChildMenu, MF_STRING, ID_CHILD_DISSOCIATE, GetLangString(IDS_CHILD_DISSOCIATE));
    AppendMenuW(m_hChildMenu, MF_STRING, ID_CHILD_REMOVE, GetLangString(IDS_CHILD_REMOVE));
    AppendMenuW(m_hChildMenu, MF_STRING, ID_CHILD_MODIFY, GetLangString(IDS_CHILD_MODIFY));
    return 1;
}

int CMenuBase::ShowChildMenu(const POINT* pptAt)
{
    if (m_hChildMenu == NULL)
        LoadChildMenu();
    // A record without a name cannot be the default editor (see CIniConfig::MoveItem).
    bool bCanBeDefault = m_nSelIndex != DEFAULT_POSITION && m_pConfig->GetName(GetEditorIndex(m_nSelIndex))[0] != 0;
    EnableMenuItem(m_hChildMenu, ID_CHILD_SET_DEFAULT, MF_BYCOMMAND | (bCanBeDefault ? MF_ENABLED : MF_GRAYED));
    CMenuItem* pMenuItem = GetItemAt(m_nSelIndex);
    if (!ZASSERT(pMenuItem != 0))
        return 0;
    int nMatch = MatchExtList(pMenuItem->m_sExtensions, m_pszExtension);
    DebugLog(L"typ=[%s], ext=[%s], %d\n", pMenuItem->m_sExtensions, m_pszExtension ? m_pszExtension : L"", nMatch);
    EnableMenuItem(m_hChildMenu, ID_CHILD_DISSOCIATE,
                   MF_BYCOMMAND | ((nMatch & MATCH_EXACT) != 0 ? MF_ENABLED : MF_GRAYED));

    HWND hMainMenuWnd = m_hMenuWnd;
    POINT pt;
    if (pptAt != NULL)
        pt = *pptAt;
    else
        GetCursorPos(&pt);
    m_bChildShown = true;
    int nId = (int)TrackPopupMenuEx(m_hChildMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_RECURSE, pt.x, pt.y,
                                    m_hHostWnd, NULL);
    m_bChildShown = false;
    PostMessageW(m_hHostWnd, WM_NULL, 0, 0);   // as after the main menu's tracking
    // The child menu's window is gone; the main menu's is the one open again.
    m_hMenuWnd = hMainMenuWnd;
    DebugLog(L"ShowChildMenu ID=%d", nId);
    OnChildCommand(nId);
    return 1;
}

// Ends the tracking of the main menu from inside one of its handlers. EndMenu alone takes
// effect only with the next message the menu loop sees; the posted null message is that one.
void CMenuBase::CloseMainMenu()
{
    EndMenu();
    PostMessageW(m_hHostWnd, WM_NULL, 0, 0);
}

// The open menu keeps the row heights measured when it opened, and the platform offers no way to
// measure it again while it is open; an editor row drawn where a separator was measured cannot be
// clicked. So it is closed and shown again at the same place (m_ptMenu), as after "&Modify...".
void CMenuBase::ReshowIfRowsChanged(bool bHadDefault)
{
    if (HasDefaultEditor() == bHadDefault || m_hMenuWnd == NULL || !IsWindowVisible(m_hMenuWnd))
        return;
    DebugLog(L"Rows changed kind: menu shown again\n");
    m_nFlags |= FLAG_SHOW_AGAIN;
    CloseMainMenu();
}

void CMenuBase::OnEditNotSaved()
{
    m_nFlags |= FLAG_SHOW_AGAIN | FLAG_REBUILD;
    CloseMainMenu();
}

int CMenuBase::OnChildCommand(int nId)
{
    switch (nId)
    {
    case ID_CHILD_ASSOCIATE_OPEN:
        AssociateAndOpen(m_nSelIndex);
        m_nFlags = FLAG_RETURN_SELECTED;
        CloseMainMenu();
        break;
    case ID_CHILD_ONLY_OPEN:
        SetOnlyOpen(m_nSelIndex);
        m_nFlags = FLAG_RETURN_SELECTED;
        CloseMainMenu();
        break;
    case ID_CHILD_SET_DEFAULT:
        SetDefaultEditor(m_nSelIndex);
        break;
    case ID_CHILD_DISSOCIATE:
        DissociateEditor(m_nSelIndex);
        break;
    case ID_CHILD_REMOVE:
        m_nFlags = FLAG_SHOW_AGAIN;
        RemoveEditorItem(m_nSelIndex);
        break;
    case ID_CHILD_MODIFY:
        // A dialog that ran has cancelled the main menu (the platform may leave that to us);
        // the menu is then shown again. Without a dialog the open menu simply goes on.
        m_nFlags = 0;
        if (ModifyEditor())
        {
            m_nFlags |= FLAG_SHOW_AGAIN;
            CloseMainMenu();
        }
        break;
    }
    return 1;
}

int CMenuBase::SetDefaultEditor(int nPosition)
{
    if (!ZASSERT(m_pGroup != 0))
        return 0;
    // The store refuses a record without a name; the menu then stays as it is.
    IniSaveResult nSaved = SaveEdit([&] { return m_pConfig->MoveItem(GetEditorIndex(nPosition), 0) != 0; });
    if (nSaved == INI_NOT_SAVED)
        OnEditNotSaved();
    if (nSaved != INI_SAVED)
        return 0;
    bool bHadDefault = HasDefaultEditor();
    MoveMenuItem(nPosition, DEFAULT_POSITION);
    UpdateItemIds(nPosition);
    RedrawMenuWindow();
    ReshowIfRowsChanged(bHadDefault);
    return 1;
}

int CMenuBase::DissociateEditor(int nPosition)
{
    if (!ZASSERT(m_pGroup != 0))
        return 0;
    CMenuItem* pMenuItem = GetItemAt(nPosition);
    if (!ZASSERT(pMenuItem != 0))
        return 0;
    const WCHAR* pszList = NULL;
    if (SaveEdit([&] {
            pszList = m_pConfig->DissociateExtension(GetEditorIndex(nPosition), m_pszExtension);
            return true;
        }) != INI_SAVED)
    {
        OnEditNotSaved();
        return 0;
    }
    SafeCopy(pMenuItem->m_sExtensions, _countof(pMenuItem->m_sExtensions), pszList);
    pMenuItem->UpdateMatch(m_pszExtension);
    RedrawMenuWindow();
    return 1;
}

int CMenuBase::RemoveEditorItem(int nPosition)
{
    HideTooltip();
    if (MsgBox(m_hHostWnd, MB_YESNO | MB_ICONQUESTION, L"%s", GetLangString(IDS_MSG_DELETE_ITEM)) != IDYES)
        return 0;
    // The file first: the menu changes only when the file took the change.
    int nIndex = GetEditorIndex(nPosition);
    if (SaveEdit([&] {
            m_pConfig->RemoveItem(nIndex);
            return true;
        }) != INI_SAVED)
    {
        OnEditNotSaved();
        return 0;
    }
    DeleteItemAt(nPosition);
    RenumberEditorItems(nIndex, 0, 0);
    UpdateItemIds(nPosition);
    return 1;
}
