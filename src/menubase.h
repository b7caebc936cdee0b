// The selection menu's logic: building the main menu for a file group, mapping menu
// positions to editor indexes, its commands and child menu, keyboard and tooltips.
#pragma once
#include <windows.h>

class CIniConfig;
class CIniUpdate;
class CFileGroup;
class CMenuItem;

#define FLAG_SHOW_AGAIN      1
#define FLAG_RETURN_SELECTED 2
#define FLAG_REBUILD         4   // an editor changed while the menu was open: rebuild before showing again

// Command ids of the main menu and the child menu.
#define ID_OTHER_PROGRAM 10
#define ID_SETTINGS      11
#define ID_ABOUT         12
#define ID_TITLE         99
#define ID_EDITOR_BASE   100
// The dialog commands (ID_OTHER_PROGRAM to ID_ABOUT) lie in this range; after any id in it the
// main menu is shown again.
#define ID_DIALOG_FIRST  1
#define ID_DIALOG_LAST   19
#define ID_CHILD_ASSOCIATE_OPEN 20
#define ID_CHILD_ONLY_OPEN      21
#define ID_CHILD_SET_DEFAULT    22
#define ID_CHILD_DISSOCIATE     23
#define ID_CHILD_REMOVE         24
#define ID_CHILD_MODIFY         25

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
    int m_nFlags;             // FLAG_SHOW_AGAIN, FLAG_RETURN_SELECTED
    CFileGroup* m_pGroup;
    int m_nTipItem;
    int m_nTipState;          // -1 off, 0 hidden, 1 showing
    POINT m_ptMenu;

    CMenuBase(HWND hHostWnd, int x, int y);
    ~CMenuBase();

    // Named places of the main menu's layout, top to bottom: the title, the default slot (the
    // default editor, or the separator when the slot is empty), the listed editors (index 1 on),
    // and a fixed tail of TAIL_COUNT items: "Other Program...", a separator, "Settings...",
    // "About Zorvel for TC...". The editor band runs from the default slot to the last editor.
    static const int TITLE_POSITION = 0;
    static const int DEFAULT_POSITION = 1;
    static const int TAIL_COUNT = 4;
    // Whether the default slot holds an editor: position 2 is then its separator.
    bool HasDefaultEditor();
    // Position of editor index 1, the first listed editor (past the default slot and separator).
    int FirstListedPosition();
    // Last position of the editor band; below DEFAULT_POSITION's separator when no editor is listed.
    int LastEditorPosition();
    int OtherProgramPosition();

    // Building and structure. LoadMainMenu gives 0, and leaves no main menu, when an item could
    // not be made.
    int LoadMainMenu();
    int UpdateMainMenu();
    int GetMenuTitle(CFileGroup* pgroup, WCHAR* title, int* pbEnable);
    // 1 appended; 0 the default slot is empty (nothing appended); -1 the record's item could not
    // be made, so the menu lacks it. nIndex is below the store's count.
    int AddEditorItem(int nIndex);
    int AppendMenuItem(UINT nId, CMenuItem* pMenuItem);
    bool IsSeparator(int nIndex);
    CMenuItem* GetItemAt(int nIndex);
    int SetItemAt(int nIndex, CMenuItem* pMenuItem);
    int GetEditorIndex(int nPosition);
    int GetMenuIndex(int nIndex);
    int UpdateItemIds(int nPosition);
    int MoveMenuItem(int nFrom, int nTo);
    int RemoveEditorItem(int nPosition);
    // Removes the item at the position and releases its record: the one place records are freed.
    int DeleteItemAt(int nPosition);
    // Releases every record and destroys the main menu (rebuild and destruction).
    void DestroyMainMenu();

    // Commands.
    int ShowMainMenu(CFileGroup* pgroup);
    int OnMainCommand(int nId);
    int LoadChildMenu();
    int ShowChildMenu();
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
    void CloseMainMenu();
    void RedrawMenuWindow();
    // Sets m_hMenuWnd to the window that shows the main menu, among this thread's menu windows,
    // unless it holds that window already; false when none shows it.
    bool FindMenuWindow();
    // After a move in the open menu: when the default slot changed from a separator to an editor
    // or back (bHadDefault tells what it was), closes the menu to show it again, measured anew.
    void ReshowIfRowsChanged(bool bHadDefault);
    // An edit of the list that Zorvel.ini did not take: the user is told why, and the menu is
    // built again from the file and shown again at the same place, so that it never shows a list
    // the file does not hold.
    void OnEditNotSaved(const CIniUpdate& update);

    // Keyboard and tooltips.
    LRESULT OnMenuChar(WCHAR ch);
    int OnMenuSelect(int nId);
    int ShowTooltip();
    int HideTooltip();
    int GetTipInfo(int nId, RECT* pRect, const WCHAR** ppszText);
};
