// The selection menu's logic: building the main menu for a file group, mapping menu
// positions to editor indexes, its commands and child menu, keyboard and tooltips.
#include "menubase.h"
#include "config.h"
#include "dialogabout.h"
#include "dialogedit.h"
#include "dialogsettings.h"
#include "extlist.h"
#include "filegroup.h"
#include "gdiscope.h"
#include "language.h"
#include "menuitem.h"
#include "options.h"
#include "pathutil.h"
#include "resource.h"
#include "utility.h"
#include "workarea.h"
#include <shlwapi.h>
#include <stdlib.h>
#include <wchar.h>

#define TIP_TIMER_ID    1
#define TIP_DELAY_MS    1000

CMenuBase::CMenuBase(HWND hHostWnd, int x, int y)
    : m_hMenuWnd(NULL), m_hMainMenu(NULL), m_pConfig(new CIniConfig), m_hHostWnd(hHostWnd), m_hChildMenu(NULL),
      m_nSelIndex(0), m_pszExtension(NULL), m_nFlags(0), m_pGroup(NULL), m_nTipItem(0), m_nTipState(0)
{
    m_ptMenu.x = x;
    m_ptMenu.y = y;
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

int CMenuBase::GetMenuTitle(CFileGroup* pgroup, WCHAR* title, int* pbEnable)
{
    if (!ZASSERT(pgroup != 0) || !ZASSERT(title != 0) || !ZASSERT(pgroup->m_pFiles != 0))
        return 0;
    m_pszExtension = pgroup->m_sExtension;
    const WCHAR* pszFile = pgroup->m_pFiles->m_sFile;
    int nResult = (int)(INT_PTR)FindExecutableW(pszFile, pgroup->m_pszDir, title);
    int bEnable = nResult > 32 ? 1 : 0;
    if (pbEnable != NULL)
        *pbEnable = bEnable;
    DebugLog(L"[%s]  bEnable=%d  ret=%d\n", pszFile, bEnable, nResult);
    if (pgroup->m_pFiles->m_pNext != NULL)
        SafeFormat(title, PATH_CCH, L"*.%s", pgroup->m_sExtension ? pgroup->m_sExtension : L"");
    else
        SafeCopy(title, PATH_CCH, GetFileNamePart(pszFile));
    DebugLog(L"title [%s]\n", title);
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
        nMissing += AddEditorItem(nIndex) <= 0;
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

bool CMenuBase::HasDefaultEditor()
{
    return IsSeparator(DEFAULT_POSITION + 1);
}

int CMenuBase::FirstListedPosition()
{
    return GetMenuIndex(1);
}

int CMenuBase::OtherProgramPosition()
{
    return GetMenuItemCount(m_hMainMenu) - TAIL_COUNT;
}

int CMenuBase::LastEditorPosition()
{
    return OtherProgramPosition() - 1;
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
        // An empty default slot (no name) has no item. Any other record that cannot be read (no
        // name or no path, from an INI file edited by hand) keeps its place as an item that cannot
        // be chosen, and so does a default editor with a name but no path, which the store counts:
        // positions map to editor indexes by counting, so a gap would make removing or moving a
        // later editor act on the wrong record.
        if (nIndex == 0 && m_pConfig->GetName(0)[0] == 0)
            return 0;
        item.Clear();
        if (m_pConfig->GetName(nIndex)[0] != 0)
            SafeCopy(item.m_sName, _countof(item.m_sName), m_pConfig->m_Item.m_sName);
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
        mii.wID = (UINT)(GetEditorIndex(nIndex) + ID_EDITOR_BASE);
        mii.dwItemData = (ULONG_PTR)pMenuItem;
    }
    return SetMenuItemInfoW(m_hMainMenu, (UINT)nIndex, TRUE, &mii) ? 1 : 0;
}

// Up to the default slot's separator a position is its index plus one (the title gives -1, so
// that ID_EDITOR_BASE plus it is ID_TITLE); below it the filled slot's separator takes one more.
int CMenuBase::GetEditorIndex(int nPosition)
{
    if (nPosition <= DEFAULT_POSITION + 1)
        return nPosition - DEFAULT_POSITION;
    return nPosition - DEFAULT_POSITION - (HasDefaultEditor() ? 1 : 0);
}

int CMenuBase::GetMenuIndex(int nIndex)
{
    if (nIndex == 0)
        return DEFAULT_POSITION;
    return nIndex + DEFAULT_POSITION + (HasDefaultEditor() ? 1 : 0);
}

static void SetItemId(HMENU hMenu, int nPosition, UINT nId)
{
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_ID;
    mii.wID = nId;
    SetMenuItemInfoW(hMenu, (UINT)nPosition, TRUE, &mii);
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
    CMenuItem* pMoved = GetItemAt(nFrom);
    if (nTo < nFrom)
    {
        int nFirst = nFrom;
        if (nTo == DEFAULT_POSITION)
        {
            const int nSeparator = DEFAULT_POSITION + 1;   // when the slot is filled
            if (!ZASSERT(IsSeparator(DEFAULT_POSITION) || IsSeparator(nSeparator)))
                return 0;
            CMenuItem* pOld = GetItemAt(DEFAULT_POSITION);
            SetItemAt(DEFAULT_POSITION, pMoved);
            if (HasDefaultEditor())
                pMoved = pOld;                 // the former default editor goes next
            else
            {
                pMoved = GetItemAt(nSeparator);   // the slot was empty: the separator moves down
                SetItemAt(nSeparator, NULL);
            }
            nTo = FirstListedPosition();       // the slot is filled now
        }
        if (nFrom >= nTo)
        {
            for (int nPos = nFrom; nPos > nTo; nPos--)
                SetItemAt(nPos, GetItemAt(nPos - 1));
            SetItemAt(nTo, pMoved);
        }
        UpdateItemIds(nFirst);
    }
    else
    {
        for (int nPos = nFrom; nPos < nTo; nPos++)
            SetItemAt(nPos, GetItemAt(nPos + 1));
        SetItemAt(nTo, pMoved);
        UpdateItemIds(nTo);
    }
    return 1;
}

int CMenuBase::RemoveEditorItem(int nPosition)
{
    HideTooltip();
    if (MsgBox(m_hHostWnd, MB_YESNO | MB_ICONQUESTION, L"%s", GetLangString(IDS_MSG_DELETE_ITEM)) != IDYES)
        return 0;
    // The file first: the menu changes only when the file took the change.
    CIniUpdate update;
    if (update.Begin())
    {
        m_pConfig->RemoveItem(GetEditorIndex(nPosition));
        if (update.Commit())
        {
            DeleteItemAt(nPosition);
            UpdateItemIds(nPosition);
            return 1;
        }
    }
    OnEditNotSaved(update);
    return 0;
}

// ---- Showing the menu and its commands ----

// A key that is down when a menu opens goes on repeating into it: Esc, held with F4 to ask for the
// menu, would close the menu at once. Esc key-downs are dropped while the Esc that was down when the
// menu opened is held, and any repeat (previous-state bit 30 set) of a press that began before:
// a fresh press, which does close the menu, has the bit clear. (The bit tells the state the thread
// last saw, so the first repeat reaching a process that did not see the press looks fresh; the
// state at opening covers that one.) The filter sees the messages of every menu loop of this
// thread (MSGF_MENU) while the main menu is tracked, the child menu's included.
class CHeldKeyFilter
{
public:
    CHeldKeyFilter()
    {
        s_bEscHeld = (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
        s_hHook = SetWindowsHookExW(WH_MSGFILTER, FilterProc, NULL, GetCurrentThreadId());
    }
    ~CHeldKeyFilter()
    {
        if (s_hHook != NULL)
            UnhookWindowsHookEx(s_hHook);
        s_hHook = NULL;
    }
    CHeldKeyFilter(const CHeldKeyFilter&) = delete;
    CHeldKeyFilter& operator=(const CHeldKeyFilter&) = delete;

private:
    static HHOOK s_hHook;
    static bool s_bEscHeld;
    static LRESULT CALLBACK FilterProc(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const MSG* pMsg = (const MSG*)lParam;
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
};

HHOOK CHeldKeyFilter::s_hHook = NULL;
bool CHeldKeyFilter::s_bEscHeld = false;

int CMenuBase::ShowMainMenu(CFileGroup* pgroup)
{
    if (!ZASSERT(pgroup != 0))
        return 0;
    m_nTipState = GetOptionTooltips(m_pConfig) - 1;
    DebugLog(L"----ToolTips = %d\n", m_nTipState);
    if (m_hMainMenu == NULL)
    {
        m_pGroup = pgroup;
        if (!LoadMainMenu())
        {
            m_nFlags = 0;
            return 0;   // as a menu closed without a choice
        }
    }
    else if (pgroup != m_pGroup)
    {
        m_pGroup = pgroup;
        UpdateMainMenu();
    }
    ZPROFILE(L"track menu");
    SetForegroundWindow(m_hHostWnd);
    int nId;
    {
        CHeldKeyFilter filter;
        nId = (int)TrackPopupMenu(m_hMainMenu, TPM_RETURNCMD | TPM_RECURSE, m_ptMenu.x, m_ptMenu.y, 0, m_hHostWnd, NULL);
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
    CIniUpdate update;
    bool bSaved = update.Begin();
    if (bSaved)
    {
        m_pConfig->AssociateExtension(GetEditorIndex(nPosition), m_pszExtension);
        bSaved = update.Commit();
    }
    if (!bSaved)
    {
        HideTooltip();
        update.ReportFailure(m_hHostWnd);
    }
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
    bool bNewLanguage = StrCmpIW(sLanguage, GetOptionLanguage(m_pConfig)) != 0;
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
    if (hMenu == NULL || hMenu != m_hMainMenu || nPosition < DEFAULT_POSITION || nPosition > LastEditorPosition())
        return 0;
    if (IsSeparator(nPosition))
        return 0;
    HideTooltip();
    m_nSelIndex = nPosition;
    ShowChildMenu();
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

int CMenuBase::ShowChildMenu()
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
    GetCursorPos(&pt);
    int nId = (int)TrackPopupMenuEx(m_hChildMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_RECURSE, pt.x, pt.y,
                                    m_hHostWnd, NULL);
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

void CMenuBase::OnEditNotSaved(const CIniUpdate& update)
{
    HideTooltip();
    update.ReportFailure(m_hHostWnd);
    m_nFlags |= FLAG_SHOW_AGAIN | FLAG_REBUILD;
    CloseMainMenu();
}

// An open menu does not repaint items whose records changed under it.
void CMenuBase::RedrawMenuWindow()
{
    if (m_hMenuWnd != NULL && IsWindow(m_hMenuWnd))
        InvalidateRect(m_hMenuWnd, NULL, TRUE);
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
    CIniUpdate update;
    if (!update.Begin())
    {
        OnEditNotSaved(update);
        return 0;
    }
    if (!m_pConfig->MoveItem(GetEditorIndex(nPosition), 0))
        return 0;
    if (!update.Commit())
    {
        OnEditNotSaved(update);
        return 0;
    }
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
    CIniUpdate update;
    if (!update.Begin())
    {
        OnEditNotSaved(update);
        return 0;
    }
    const WCHAR* pszList = m_pConfig->DissociateExtension(GetEditorIndex(nPosition), m_pszExtension);
    if (!update.Commit())
    {
        OnEditNotSaved(update);
        return 0;
    }
    SafeCopy(pMenuItem->m_sExtensions, _countof(pMenuItem->m_sExtensions), pszList);
    pMenuItem->UpdateMatch(m_pszExtension);
    RedrawMenuWindow();
    return 1;
}

// ---- Keyboard and tooltips ----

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

    WCHAR nTyped = UpperChar(ch);
    int nCount = GetMenuItemCount(m_hMainMenu);
    int nHilite = nCount;   // the last highlighted position passed; none yet
    int nFirst = -1, nMatches = 0;
    // The title takes no part.
    for (int nPos = TITLE_POSITION + 1; nPos < nCount; nPos++)
    {
        CMenuItem* pMenuItem = GetItemAt(nPos);
        const WCHAR* pszAmp = pMenuItem != NULL ? wcschr(pMenuItem->m_sName, L'&') : NULL;
        if (pszAmp != NULL && pszAmp[1] != 0 && UpperChar(pszAmp[1]) == nTyped)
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
