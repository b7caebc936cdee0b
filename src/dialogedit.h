// The editor dialog: one editor's name, program, parameters, open mode, extensions and default
// flag, added (new mode) or changed (modify mode) in any editor-list store.
#pragma once
#include "config.h"
#include "dialogbase.h"
#include <commctrl.h>

// Extension to add: at most 14 characters, so that "%s," fits 15.
#define ADD_EXT_CCH 16

class CDialogEdit : public CDialogBase
{
public:
    CConfig* m_pConfig;                   // not owned
    WCHAR m_sAddExtension[ADD_EXT_CCH];   // without dot; empty when none was given
    int m_nIndex;                         // -1 for a new editor without a place yet
    BOOL m_bNew;

    CDialogEdit(UINT nTemplateID, HWND hParent, CConfig* pConfig, BOOL bNew, int nIndex, const WCHAR* pszAddExtension);
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    BOOL OnInitDialog();
    // The program browser; in new mode it offers an editor that already runs the chosen program.
    INT_PTR OnBrowse();
    INT_PTR OnOK();

private:
    // Name, path, parameters, mode, extensions and the default box from the editor at nIndex.
    void FillFromStore(int nIndex, const WCHAR* pszExtensions);
    // Gives the index of the first editor whose program resolves to sPath, -1 when none does.
    int FindSameProgram(const WCHAR* pszPath);
};

// The program's FileDescription through its first translation; 0 when it has none (pszName then
// holds an empty text).
int GetProgramDescription(const WCHAR* pszPath, WCHAR* pszName, size_t cchName);
// The file name of the path without its directory and its last extension.
void GetProgramTitle(const WCHAR* pszPath, WCHAR* pszName, size_t cchName);
// Open-file dialog for a program; not 0 when the user chose one (full path in pszFile).
int BrowseProgram(HWND hOwner, WCHAR* pszFile, int nSize);

// The Settings dialog: the whole editor list in a list view, edited as a working copy (a
// list-view store) and written to the INI file only on OK. Resizable; it remembers its window
// and column widths in section "Settings"; rows are reordered by dragging.
class CDialogSettings : public CDialogBase
{
public:
    HWND m_hList;
    CListConfig* m_pListConfig;
    bool m_bDragging;
    int m_nDragItem;
    int m_nDragX;

    CDialogSettings(UINT nTemplateID, HWND hParent);
    ~CDialogSettings() override;
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    BOOL OnInitDialog();
    void SetTexts(bool bInsertColumns);
    void LoadList();
    INT_PTR OnOptions();
    INT_PTR OnAdd();
    INT_PTR OnModify();
    INT_PTR OnRemove();
    INT_PTR OnOK();
    LRESULT CustomDrawList(NMLVCUSTOMDRAW* pDraw);

    void LoadWindowSettings();
    void SaveWindowSettings();
    INT_PTR OnSize(UINT nType, int cx, int cy);
    INT_PTR OnBeginDrag(NMLISTVIEW* pNotify);
    INT_PTR OnMouseMove(POINT pt);
    INT_PTR OnLButtonUp();

private:
    HFONT m_hBoldFont;        // row 0's font, made on first use, deleted with the dialog
    bool m_bMaximiseOnShow;   // ShowStyle asked for a maximised window
    void DeleteBoldFont();
};
