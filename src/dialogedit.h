// The editor dialog: one editor's name, program, parameters, open mode, extensions and default
// flag, added (new mode) or changed (modify mode) in any editor-list store.
#pragma once
#include "config.h"
#include "dialogbase.h"
#include <commctrl.h>

class CDialogEdit : public CDialogBase
{
public:
    CConfig* m_pConfig;                   // not owned
    WCHAR m_sAddExtension[EXTS_CCH];      // without dot, whole; empty when none was given
    int m_nIndex;                         // -1 for a new editor without a place yet
    BOOL m_bNew;

    CDialogEdit(UINT nTemplateID, HWND hParent, CConfig* pConfig, BOOL bNew, int nIndex, const WCHAR* pszAddExtension);
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    BOOL OnInitDialog() override;
    // The program browser; in new mode it offers an editor that already runs the chosen program.
    INT_PTR OnBrowse();
    INT_PTR OnOK() override;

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
