// The file manager's selection: reading its focused list, file groups by extension,
// choosing each group's editor and launching the editors.
#pragma once
#include <windows.h>
#include "filegroup.h"

// ExecuteAll's result when there are no groups: no process handle, so the entry's wait on it
// returns at once.
#define NO_GROUPS_HANDLE ((HANDLE)1)

class CCommander
{
public:
    CFileGroup* m_pFirstGroup;   // owned
    WCHAR m_sDir[LONG_PATH_CCH];
    POINT m_ptMenu;
    RECT m_rcLine;   // the current line on the screen, for the menu to leave visible; may be empty
    HWND m_hListBox;
    int m_nAutoSelected;
    // The file manager's System32 paths name the native folder, which this (32-bit) Zorvel
    // reaches only through the Sysnative alias.
    bool m_bNativeSystemPaths;

    explicit CCommander(const WCHAR* pszDir);
    ~CCommander();

    // *pbNativeSystemPaths (when given): whether the file manager is a 64-bit process and this
    // Zorvel a 32-bit one on 64-bit Windows.
    static HWND GetFocusedListBox(bool* pbNativeSystemPaths = NULL);
    // pszFile: take exactly this file; null: the selected lines of the list. pszCommandFile: the
    // file of the command line, taken alone when the list's current line cannot be read or is
    // not that file's line. Either file is taken alone when another window of the file manager
    // is in front.
    int ReadSelection(const WCHAR* pszFile, const WCHAR* pszCommandFile = NULL);
    // Parts of ReadSelection: the current line and the number of selected lines, the selecting of
    // the current line when none is selected, the menu point, and the list's lines as files (0
    // when the user declined the too-many-files question). AddListLines takes the current line's
    // text when it was read already (it frees it), else null.
    static int GetCurrentLine(HWND hList, int* pnSelCount);
    void SelectCurrentLine(HWND hList, int nSelCount, int nCurrent);
    void PlaceMenu(HWND hList, int nCurrent);
    int AddListLines(HWND hList, int nSelCount, int nCurrent, WCHAR* pszCurrent);
    int AddSelectedLines(HWND hList, int nSelCount, LONG_PTR nStyle);
    static WCHAR* FetchFileName(WCHAR* pszText, LONG_PTR nStyle);
    // Whether the command line's file (in m_sDir, the command line's folder) is the current
    // line's: both full paths in long form, compared without case, the line's after the folder
    // adjustment. A line that names no file counts as the file's unless the file does not exist
    // (a new file is on no line); so does a line whose folder prefix gives no base folder.
    bool IsCommandFileOnLine(const WCHAR* pszCurrent, LONG_PTR nStyle, const WCHAR* pszCommandFile);
    // No file list of the foreground file-manager window has the focus: the given file alone
    // when another window of the file manager is in front, nothing (quietly) when another
    // Zorvel's menu or dialog is, else the F4 hint.
    int ReadWithoutList(const WCHAR* pszGiven);
    // The command line's file alone; one that does not exist yet is taken when its folder
    // exists (the editor makes it).
    void AddGivenFile(const WCHAR* pszFile);
    void AddFile(WCHAR* pszFile);
    void AddToGroup(const WCHAR* pszFile);
    int MergeSameEditor(CFileGroup* pGroup);
    void DumpGroups();
    int Dispatch(bool bForeground);
    int RunBackground();
    int RunForeground();
    int RunGroups(bool bForeground);
    void EnsureMenu();
    // The handle of the last editor started that gave one, null when none did, or
    // NO_GROUPS_HANDLE without groups. *pnStarted (when given): the
    // programs started, with a handle or without.
    HANDLE ExecuteAll(int* pnStarted = NULL);

    // Fits m_sDir to the form of the list lines, given the current line.
    void AdjustDir(const WCHAR* pszCurrent);
};
