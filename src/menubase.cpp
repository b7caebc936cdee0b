// The selection menu's building and structure: the main menu made for a file group, its items and
// their records, the mapping of its positions to editor indexes, and the window that shows it.
#include "menubase.h"
#include "config.h"
#include "filegroup.h"
#include "language.h"
#include "menuitem.h"
#include "pathutil.h"
#include "resource.h"
#include "utility.h"
#include <wchar.h>

CMenuBase::CMenuBase(HWND hHostWnd, int x, int y)
    : m_hMenuWnd(NULL), m_hMainMenu(NULL), m_pConfig(new CIniConfig), m_hHostWnd(hHostWnd), m_hChildMenu(NULL),
      m_nSelIndex(0), m_pszExtension(NULL), m_nFlags(0), m_pGroup(NULL), m_nTipItem(0), m_nTipState(0),
      m_bChildShown(false)
{
    m_ptMenu.x = x;
    m_ptMenu.y = y;
    SetRectEmpty(&m_rcExclude);
}

void CMenuBase::SetExcludeRect(const RECT* prcExclude)
{
    if (prcExclude != NULL)
        m_rcExclude = *prcExclude;
    else
        SetRectEmpty(&m_rcExclude);
}

CMenuBase::~CMenuBase()
{
    DestroyMainMenu();
    if (m_hChildMenu != NULL)
        DestroyMenu(m_hChildMenu);
    delete static_cast<CConfig*>(m_pConfig);
}

// ---- Records and structure ----

// The one place where an item's record is released: with the item it belongs to.
int CMenuBase::DeleteItemAt(int nPosition)
{
    CMenuItem* pMenuItem = GetItemAt(nPosition);
    if (!RemoveMenu(m_hMainMenu, (UINT)nPosition, MF_BYPOSITION))
        return 0;
    delete pMenuItem;
    return 1;
}

void CMenuBase::DestroyMainMenu()
{
    // A menu built anew measures in the fonts of the settings of its time.
    ReleaseMeasureFonts();
    if (m_hMainMenu == NULL)
        return;
    for (int n = GetMenuItemCount(m_hMainMenu); n > 0; n--)
        DeleteItemAt(n - 1);
    DestroyMenu(m_hMainMenu);
    m_hMainMenu = NULL;
}

int CMenuBase::GetMenuTitle(CFileGroup* pGroup, WCHAR* pszTitle, int* pbEnable)
{
    if (!ZASSERT_AS(pGroup != 0, "pgroup != 0") || !ZASSERT_AS(pszTitle != 0, "title != 0") || !ZASSERT(pGroup->m_pFiles != 0))
        return 0;
    m_pszExtension = pGroup->m_sExtension;
    const WCHAR* pszFile = pGroup->m_pFiles->m_sFile;
    // A path past MAX_PATH is asked by its short form, the only one the shell takes; without one
    // the shell cannot open the file, and the title item stays disabled.
    WCHAR sShort[MAX_PATH];
    int nForm = pGroup->ShellForm(pGroup->m_pFiles, sShort);
    int nResult = nForm == SHELL_FORM_AS_GIVEN ? (int)(INT_PTR)FindExecutableW(pszFile, pGroup->m_pszDir, pszTitle)
                  : nForm == SHELL_FORM_SHORT  ? (int)(INT_PTR)FindExecutableW(sShort, NULL, pszTitle)
                                               : (int)(INT_PTR)SE_ERR_FNF;
    int bEnable = nResult > 32 ? 1 : 0;
    if (pbEnable != NULL)
        *pbEnable = bEnable;
    DebugLog(L"[%s]  bEnable=%d  ret=%d\n", pszFile, bEnable, nResult);
    if (pGroup->m_pFiles->m_pNext != NULL)
        SafeFormat(pszTitle, PATH_CCH, L"*.%s", pGroup->m_sExtension ? pGroup->m_sExtension : L"");
    else
        SafeCopy(pszTitle, PATH_CCH, GetFileNamePart(pszFile));
    DebugLog(L"title [%s]\n", pszTitle);
    return 1;
}

int CMenuBase::LoadMainMenu()
{
    if (!ZASSERT(m_pGroup != 0))
        return 0;
    DestroyMainMenu();
    m_hMainMenu = CreatePopupMenu();
    MENUINFO mi = {};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIM_STYLE;
    mi.dwStyle = MNS_DRAGDROP;
    SetMenuInfo(m_hMainMenu, &mi);

    WCHAR sTitle[PATH_CCH];
    int bEnable = 0;
    ZPROFILE(L"menu items start");
    GetMenuTitle(m_pGroup, sTitle, &bEnable);
    int nMissing = 0;
    nMissing += !AppendMenuItem(ID_TITLE, new CMenuItem(sTitle, NULL, bEnable, 1, 1));
    BeginIconSharing();
    // The count is read once: nothing writes the list while the menu is built, and each read of
    // it costs two passes over the file. With Count 0 the list is empty: a section Program0 left
    // from before is not listed.
    int nCount = m_pConfig->GetCount();
    if (nCount > 0)
        nMissing += AddEditorItem(0) < 0;
    AppendMenuW(m_hMainMenu, MF_SEPARATOR, 0, NULL);
    for (int nIndex = 1; nIndex < nCount; nIndex++)
        nMissing += AddEditorItem(nIndex) < 0;
    EndIconSharing();
    ZPROFILE(L"editor items done");
    nMissing += !AppendMenuItem(ID_OTHER_PROGRAM, new CMenuItem(GetLangString(IDS_MENU_OTHER_PROGRAM), LoadIconW(NULL, IDI_WARNING), 1, 0, 0));
    AppendMenuW(m_hMainMenu, MF_SEPARATOR, 0, NULL);
    nMissing += !AppendMenuItem(ID_SETTINGS, new CMenuItem(GetLangString(IDS_MENU_SETTINGS), NULL, 1, 0, 0));
    nMissing += !AppendMenuItem(ID_ABOUT, new CMenuItem(GetLangString(IDS_MENU_ABOUT), NULL, 1, 0, 0));
    // Positions map to editor indexes by counting: a menu that lacks an item (its record could
    // not be made) would act on the wrong records, so it is not kept.
    if (nMissing != 0)
    {
        DebugLog(L"Main menu incomplete (%d items missing): not shown\n", nMissing);
        DestroyMainMenu();
        return 0;
    }
    return 1;
}

CMenuLayout CMenuBase::Layout()
{
    // A whole menu has more items than the title and the default slot's two; anything smaller has
    // no editor in the slot.
    int nCount = GetMenuItemCount(m_hMainMenu);
    return CMenuLayout(nCount, nCount > DEFAULT_POSITION + 1 && IsSeparator(DEFAULT_POSITION + 1));
}

bool CMenuBase::HasDefaultEditor()
{
    return Layout().HasDefaultEditor();
}

int CMenuBase::FirstListedPosition()
{
    return Layout().FirstListedPosition();
}

int CMenuBase::OtherProgramPosition()
{
    return Layout().OtherProgramPosition();
}

int CMenuBase::LastEditorPosition()
{
    return Layout().LastEditorPosition();
}

int CMenuBase::UpdateMainMenu()
{
    if (!ZASSERT(m_pGroup != 0))
        return 0;
    WCHAR sTitle[PATH_CCH];
    int bEnable = 0;
    GetMenuTitle(m_pGroup, sTitle, &bEnable);
    CMenuItem* pTitle = GetItemAt(TITLE_POSITION);
    if (ZASSERT(pTitle != 0))
    {
        pTitle->SetTitle(sTitle, bEnable);
        SetItemAt(TITLE_POSITION, pTitle);
    }
    // Only the match marks follow the new extension; the editor list is not read again.
    int nLast = LastEditorPosition();
    for (int nPos = FirstListedPosition(); nPos <= nLast; nPos++)
    {
        CMenuItem* pMenuItem = GetItemAt(nPos);
        if (ZASSERT(pMenuItem != 0))
            pMenuItem->UpdateMatch(m_pszExtension);
    }
    return 1;
}

int CMenuBase::AddEditorItem(int nIndex)
{
    CEditorItem item;
    if (!m_pConfig->ReadRecord(nIndex, &item))   // the index is below the count just read
    {
        // An empty default slot (no name) has no item, and neither has a gap in the list: a
        // section with neither name nor path (missing, in an INI file edited by hand). A record
        // that has one of them but cannot be read keeps its place as an item that cannot be
        // chosen, so that the user can see it and remove or mend it. Items map to their records
        // through their command ids, so the gaps move no edit onto the wrong record.
        bool bNamed = m_pConfig->GetName(nIndex)[0] != 0;
        if (nIndex == 0 && !bNamed)
            return 0;
        if (!bNamed && m_pConfig->GetPath(nIndex)[0] == 0)
        {
            DebugLog(L"Program%d has neither name nor path: not listed\n", nIndex);
            return 0;
        }
        item.Clear();
        if (bNamed)
            SafeCopy(item.m_sName, _countof(item.m_sName), m_pConfig->GetName(nIndex));
        else
            SafeFormat(item.m_sName, _countof(item.m_sName), L"Program%d", nIndex);
        SafeCopy(item.m_sExtensions, _countof(item.m_sExtensions), m_pConfig->GetExtensions(nIndex));
        DebugLog(L"Program%d cannot be read: listed greyed\n", nIndex);
    }
    return AppendMenuItem(ID_EDITOR_BASE + nIndex, new CMenuItem(&item, m_pszExtension)) ? 1 : -1;
}

int CMenuBase::AppendMenuItem(UINT nId, CMenuItem* pMenuItem)
{
    if (!ZASSERT(pMenuItem != 0))
        return 0;
    pMenuItem->m_bDefault = (nId == ID_EDITOR_BASE) ? 1 : 0;
    if (!AppendMenuW(m_hMainMenu, MF_OWNERDRAW, nId, (LPCWSTR)pMenuItem))
    {
        delete pMenuItem;   // never became an item: nobody else will release it
        return 0;
    }
    if (!pMenuItem->m_bEnable)
        EnableMenuItem(m_hMainMenu, nId, MF_BYCOMMAND | MF_GRAYED);
    return 1;
}

bool CMenuBase::IsSeparator(int nIndex)
{
    if (!ZASSERT((nIndex >= 0) && (nIndex < GetMenuItemCount(m_hMainMenu))))
        return false;
    return (GetMenuState(m_hMainMenu, (UINT)nIndex, MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

CMenuItem* CMenuBase::GetItemAt(int nIndex)
{
    if (!ZASSERT((nIndex >= 0) && (nIndex < GetMenuItemCount(m_hMainMenu))))
        return NULL;
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_DATA;
    if (!GetMenuItemInfoW(m_hMainMenu, (UINT)nIndex, TRUE, &mii) || (mii.fType & MFT_SEPARATOR) != 0)
        return NULL;
    return (CMenuItem*)mii.dwItemData;
}

int CMenuBase::SetItemAt(int nIndex, CMenuItem* pMenuItem)
{
    if (!ZASSERT((nIndex >= 0) && (nIndex < GetMenuItemCount(m_hMainMenu))))
        return 0;
    return PutItemAt(nIndex, pMenuItem, GetEditorIndex(nIndex));
}

int CMenuBase::PutItemAt(int nIndex, CMenuItem* pMenuItem, int nEditorIndex)
{
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA;
    if (pMenuItem == NULL)
    {
        mii.fType = MFT_SEPARATOR;
        mii.fState = 0;
        mii.wID = 0;
        mii.dwItemData = 0;
    }
    else
    {
        pMenuItem->m_bDefault = (nIndex == DEFAULT_POSITION) ? 1 : 0;
        mii.fType = MFT_OWNERDRAW;
        mii.fState = pMenuItem->m_bEnable ? MFS_ENABLED : MFS_GRAYED;
        mii.wID = (UINT)(nEditorIndex + ID_EDITOR_BASE);
        mii.dwItemData = (ULONG_PTR)pMenuItem;
    }
    return SetMenuItemInfoW(m_hMainMenu, (UINT)nIndex, TRUE, &mii) ? 1 : 0;
}

static void SetItemId(HMENU hMenu, int nPosition, UINT nId)
{
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_ID;
    mii.wID = nId;
    SetMenuItemInfoW(hMenu, (UINT)nPosition, TRUE, &mii);
}

// An editor item names its record by its command id; other positions give what counting gives
// (the title -1, an empty default slot 0).
int CMenuBase::GetEditorIndex(int nPosition)
{
    CMenuLayout layout = Layout();
    if (layout.IsEditorPosition(nPosition))
        return ItemIndexAt(nPosition);
    return layout.EditorIndex(nPosition);
}

// The position of the item with the record's command id; a record without an item gives what
// counting gives.
int CMenuBase::GetMenuIndex(int nIndex)
{
    CMenuLayout layout = Layout();
    int nLast = layout.LastEditorPosition();
    for (int nPos = DEFAULT_POSITION; nPos <= nLast; nPos++)
    {
        if (layout.IsEditorPosition(nPos) && ItemIndexAt(nPos) == nIndex)
            return nPos;
    }
    return layout.Position(nIndex);
}

// Into the default slot: index 0. Up: the place of the editor whose position it takes. Down: the
// place of the editor it goes below; the default editor goes in before the record after that
// one (the separator under the slot stands for the default editor's own index).
int CMenuBase::MoveTargetIndex(int nFrom, int nTo)
{
    if (nTo == DEFAULT_POSITION)
        return 0;
    if (nTo < nFrom)
        return GetEditorIndex(nTo);
    if (nFrom == DEFAULT_POSITION && HasDefaultEditor())
        return (nTo == DEFAULT_POSITION + 1 ? 0 : GetEditorIndex(nTo)) + 1;
    return GetEditorIndex(nTo);
}

void CMenuBase::RenumberEditorItems(int nRemoved, int nFrom, int nTo)
{
    CMenuLayout layout = Layout();
    int nLast = layout.LastEditorPosition();
    for (int nPos = DEFAULT_POSITION; nPos <= nLast; nPos++)
    {
        if (!layout.IsEditorPosition(nPos))
            continue;
        int nIndex = ItemIndexAt(nPos);
        nIndex = nRemoved >= 0 ? CMenuLayout::IndexAfterRemove(nIndex, nRemoved)
                               : CMenuLayout::IndexAfterMove(nIndex, nFrom, nTo, layout.HasDefaultEditor());
        SetItemId(m_hMainMenu, nPos, (UINT)(nIndex + ID_EDITOR_BASE));
    }
}

// Puts the item at nFrom, with its command id (a separator as a separator), at nTo.
void CMenuBase::CopyItemAt(int nTo, int nFrom)
{
    PutItemAt(nTo, GetItemAt(nFrom), ItemIndexAt(nFrom));
}

int CMenuBase::ItemIndexAt(int nPosition)
{
    return (int)GetMenuItemID(m_hMainMenu, nPosition) - ID_EDITOR_BASE;
}

int CMenuBase::UpdateItemIds(int nPosition)
{
    int nLast = LastEditorPosition();
    for (int nPos = nPosition < DEFAULT_POSITION ? DEFAULT_POSITION : nPosition; nPos <= nLast; nPos++)
    {
        if (!IsSeparator(nPos))
            SetItemId(m_hMainMenu, nPos, (UINT)(GetEditorIndex(nPos) + ID_EDITOR_BASE));
    }
    if (OtherProgramPosition() >= 0)
        SetItemId(m_hMainMenu, OtherProgramPosition(), ID_OTHER_PROGRAM);
    return 1;
}

int CMenuBase::MoveMenuItem(int nFrom, int nTo)
{
    if (nFrom == nTo)
        return 1;
    const int nSeparator = DEFAULT_POSITION + 1;   // when the slot is filled
    if (nTo == DEFAULT_POSITION && !ZASSERT(IsSeparator(DEFAULT_POSITION) || IsSeparator(nSeparator)))
        return 0;
    // The command ids first, by the store's rule for the same move; then the items move with
    // their ids.
    RenumberEditorItems(-1, GetEditorIndex(nFrom), MoveTargetIndex(nFrom, nTo));
    CMenuItem* pMoved = GetItemAt(nFrom);
    int nMovedIndex = ItemIndexAt(nFrom);
    if (nTo < nFrom)
    {
        int nFirst = nFrom;
        if (nTo == DEFAULT_POSITION)
        {
            CMenuItem* pOld = GetItemAt(DEFAULT_POSITION);
            int nOldIndex = ItemIndexAt(DEFAULT_POSITION);
            PutItemAt(DEFAULT_POSITION, pMoved, nMovedIndex);
            if (HasDefaultEditor())
            {
                pMoved = pOld;                 // the former default editor goes next
                nMovedIndex = nOldIndex;
            }
            else
            {
                pMoved = GetItemAt(nSeparator);   // the slot was empty: the separator moves down
                nMovedIndex = ItemIndexAt(nSeparator);
                PutItemAt(nSeparator, NULL, 0);
            }
            nTo = FirstListedPosition();       // the slot is filled now
        }
        if (nFrom >= nTo)
        {
            for (int nPos = nFrom; nPos > nTo; nPos--)
                CopyItemAt(nPos, nPos - 1);
            PutItemAt(nTo, pMoved, nMovedIndex);
        }
        UpdateItemIds(nFirst);
    }
    else
    {
        for (int nPos = nFrom; nPos < nTo; nPos++)
            CopyItemAt(nPos, nPos + 1);
        PutItemAt(nTo, pMoved, nMovedIndex);
        UpdateItemIds(nTo);
    }
    return 1;
}

struct MenuWindowSearch
{
    HMENU hMenu;
    HWND hFound;
};

static BOOL CALLBACK MatchMenuWindow(HWND hWnd, LPARAM lParam)
{
    MenuWindowSearch* pSearch = (MenuWindowSearch*)lParam;
    WCHAR sClass[16];
    if (GetClassNameW(hWnd, sClass, _countof(sClass)) == 0 || wcscmp(sClass, L"#32768") != 0)
        return TRUE;
    if ((HMENU)SendMessageW(hWnd, MN_GETHMENU, 0, 0) != pSearch->hMenu)
        return TRUE;
    pSearch->hFound = hWnd;
    return FALSE;
}

// Another program's menu, or the child menu, also lives in a window of class "#32768": the one
// wanted shows the main menu and belongs to this thread, which tracks it.
bool CMenuBase::FindMenuWindow()
{
    if (m_hMainMenu == NULL)
        return false;
    if (m_hMenuWnd != NULL && IsWindow(m_hMenuWnd) && (HMENU)SendMessageW(m_hMenuWnd, MN_GETHMENU, 0, 0) == m_hMainMenu)
        return true;
    MenuWindowSearch search = {m_hMainMenu, NULL};
    EnumThreadWindows(GetCurrentThreadId(), MatchMenuWindow, (LPARAM)&search);
    if (search.hFound != NULL)
        m_hMenuWnd = search.hFound;
    return search.hFound != NULL;
}

// An open menu does not repaint items whose records changed under it.
void CMenuBase::RedrawMenuWindow()
{
    if (m_hMenuWnd != NULL && IsWindow(m_hMenuWnd))
        InvalidateRect(m_hMenuWnd, NULL, TRUE);
}

void CMenuBase::KeepLineVisible()
{
    if (IsRectEmpty(&m_rcExclude) || !FindMenuWindow())
        return;
    RECT rc, rcOver;
    if (!GetWindowRect(m_hMenuWnd, &rc) || !IntersectRect(&rcOver, &rc, &m_rcExclude))
        return;
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    if (!GetMonitorInfoW(MonitorFromRect(&m_rcExclude, MONITOR_DEFAULTTONEAREST), &mi))
        return;
    int y = m_rcExclude.top - (rc.bottom - rc.top);
    if (y < mi.rcMonitor.top)
        return;   // no room above either: the platform's place stands
    DebugLog(L"Menu moved above the line (%d)\n", y);
    SetWindowPos(m_hMenuWnd, NULL, rc.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
