// The selection menu object's logic, declared here and defined by topic: building the main menu
// for a file group and its structure (menubase.cpp), the commands and child menu (menucommand.cpp),
// the keyboard (menukeys.cpp) and the tooltips (menutips.cpp). Its layout is menulayout.h.
#pragma once
#include "inisave.h"
#include <windows.h>
#include "menulayout.h"

class CIniConfig;
class CFileGroup;
class CMenuItem;

// Command ids of the main menu; those of the child menu are in menucommand.h.
#define ID_OTHER_PROGRAM 10
#define ID_SETTINGS      11
#define ID_ABOUT         12
#define ID_TITLE         99
#define ID_EDITOR_BASE   100

// Posted to the host window by the menu's key filter for the context-menu key or Shift+F10:
// wParam the highlighted position, lParam the main menu. The child menu opens from the menu's
// own loop, not from inside the filter.
#define WM_MENU_CONTEXTKEY (WM_APP + 1)

class CMenuBase
{
public:
    HWND m_hMenuWnd;          // the open popup-menu window ("#32768")
    HMENU m_hMainMenu;
    CIniConfig* m_pConfig;    // owned
    HWND m_hHostWnd;
    HMENU m_hChildMenu;
    int m_nSelIndex;          // position of the right-clicked editor item
    const WCHAR* m_pszExtension;
    int m_nFlags;             // FLAG_SHOW_AGAIN, FLAG_RETURN_SELECTED, FLAG_REBUILD (menucommand.h)
    CFileGroup* m_pGroup;
    int m_nTipItem;
    int m_nTipState;          // -1 off, 0 hidden, 1 showing
    POINT m_ptMenu;
    // Screen rectangle the main menu must leave visible: the file line it was asked for. Empty:
    // none (the menu opens at the mouse cursor).
    RECT m_rcExclude;

    CMenuBase(HWND hHostWnd, int x, int y);
    void SetExcludeRect(const RECT* prcExclude);
    ~CMenuBase();

    // The named places of the main menu's layout (CMenuLayout), and the layout as it is now:
    // read from the menu's item count and its default slot at every call.
    static constexpr int TITLE_POSITION = CMenuLayout::TITLE_POSITION;
    static constexpr int DEFAULT_POSITION = CMenuLayout::DEFAULT_POSITION;
    CMenuLayout Layout();
    // Whether the default slot holds an editor: position 2 is then its separator.
    bool HasDefaultEditor();
    int FirstListedPosition();
    int LastEditorPosition();
    int OtherProgramPosition();

    // Building and structure (menubase.cpp). LoadMainMenu gives 0, and leaves no main menu, when
    // an item could not be made.
    int LoadMainMenu();
    int UpdateMainMenu();
    // The title for the group, PATH_CCH units, and whether it can be chosen (the files' type has
    // a program).
    int GetMenuTitle(CFileGroup* pGroup, WCHAR* pszTitle, int* pbEnable);
    // 1 appended; 0 nothing to list (an empty default slot, or a gap: a record with neither name
    // nor path); -1 the record's item could not be made, so the menu lacks it. nIndex is below
    // the store's count.
    int AddEditorItem(int nIndex);
    int AppendMenuItem(UINT nId, CMenuItem* pMenuItem);
    bool IsSeparator(int nIndex);
    CMenuItem* GetItemAt(int nIndex);
    int SetItemAt(int nIndex, CMenuItem* pMenuItem);
    // SetItemAt with the given record index for the command id; CopyItemAt puts the item at
    // nFrom, with its id, also at nTo.
    int PutItemAt(int nIndex, CMenuItem* pMenuItem, int nEditorIndex);
    void CopyItemAt(int nTo, int nFrom);
    // The record index that the item's command id names (meaningless for other items).
    int ItemIndexAt(int nPosition);
    // Editor items carry their record's index in their command id (ID_EDITOR_BASE + index):
    // records that are not listed (gaps) leave no item, so positions alone do not tell it.
    int GetEditorIndex(int nPosition);
    int GetMenuIndex(int nIndex);
    int UpdateItemIds(int nPosition);
    int MoveMenuItem(int nFrom, int nTo);
    // The store's target index (CIniConfig::MoveItem) for moving the editor item at position
    // nFrom to position nTo as MoveMenuItem moves it.
    int MoveTargetIndex(int nFrom, int nTo);
    // Renumbers every editor item's command id as the store renumbers its records after
    // RemoveItem(nRemoved) (nRemoved >= 0) or else MoveItem(nFrom, nTo).
    void RenumberEditorItems(int nRemoved, int nFrom, int nTo);
    // Removes the item at the position and releases its record: the one place records are freed.
    int DeleteItemAt(int nPosition);
    // Releases every record and destroys the main menu (rebuild and destruction).
    void DestroyMainMenu();

    void RedrawMenuWindow();
    // Moves the open main menu above m_rcExclude when it covers it and there is room above: what
    // TrackPopupMenuEx's exclusion rectangle does on Windows, for platforms that ignore it.
    void KeepLineVisible();
    // Sets m_hMenuWnd to the window that shows the main menu, among this thread's menu windows,
    // unless it holds that window already; false when none shows it.
    bool FindMenuWindow();

    // Commands and the child menu (menucommand.cpp).
    int ShowMainMenu(CFileGroup* pGroup);
    int OnMainCommand(int nId);
    int LoadChildMenu();
    // At the point given (from the keyboard: beside the item), else at the mouse cursor.
    int ShowChildMenu(const POINT* pptAt = NULL);
    int OnChildCommand(int nId);
    int SetOnlyOpen(int nPosition);
    int AssociateAndOpen(int nPosition);
    int SetDefaultEditor(int nPosition);
    int DissociateEditor(int nPosition);
    int ChooseOtherProgram();
    int OpenSettings();
    int ModifyEditor();
    int ShowAbout();
    int OnMenuRButtonUp(int nPosition, HMENU hMenu);
    // The keyboard's way to the child menu. OnContextKey (in the key filter): when the main menu
    // is the innermost open menu and an editor item is highlighted, posts WM_MENU_CONTEXTKEY and
    // gives true (the key is taken). OnMenuContextKey: that message; opens the child menu beside
    // the item when it is still highlighted. 1 shown, else 0.
    bool OnContextKey();
    int OnMenuContextKey(int nPosition, HMENU hMenu);
    bool m_bChildShown;   // the child menu is being tracked
    int RemoveEditorItem(int nPosition);
    void CloseMainMenu();
    // After a move in the open menu: when the default slot changed from a separator to an editor
    // or back (bHadDefault tells what it was), closes the menu to show it again, measured anew.
    void ReshowIfRowsChanged(bool bHadDefault);
    // Saves an edit of the list ("bool edit()", false when the store refuses it) as one change of
    // Zorvel.ini; a failure is shown with the tooltip put away first (menucommand.h).
    template <typename Edit> IniSaveResult SaveEdit(Edit edit);
    // After an edit of the list that Zorvel.ini did not take (the user was told why): the menu is
    // built again from the file and shown again at the same place, so that it never shows a list
    // the file does not hold.
    void OnEditNotSaved();

    // Keyboard (menukeys.cpp).
    LRESULT OnMenuChar(WCHAR ch);

    // Tooltips (menutips.cpp).
    int OnMenuSelect(int nId);
    int ShowTooltip();
    int HideTooltip();
    int GetTipInfo(int nId, RECT* pRect, const WCHAR** ppszText);
};
