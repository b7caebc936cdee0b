// How Zorvel waits for the editor of a file from the file manager's temporary folder: on the
// editor's process while it runs, or, when there is no process to wait for or it ended at once
// (an editor that hands the file to a copy already running), until the user presses Done in a
// small window beside the file line.
#pragma once
#include <windows.h>
#include "dialogbase.h"

// An editor process that ends within this time of the wait's start handed its file on, as far
// as Zorvel can tell.
#define EDITOR_HANDOFF_MS 5000

enum
{
    WAITED_NOTHING = 0,   // no editor was started
    WAITED_PROCESS = 1,   // the editor's process ran past EDITOR_HANDOFF_MS and has ended
    WAITED_DONE = 2,      // the user pressed Done
};

// The window with the file's name and the Done button, placed at the menu point (below the
// file line), or above the line where it does not fit below; shown without taking the focus.
class CDialogWait : public CDialogBase
{
public:
    CDialogWait(const WCHAR* pszFile, POINT ptNear, const RECT* prcLine);
    virtual INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnInitDialog();
    // Esc alone does not end the wait: a key meant for the editor must not let the file go.
    virtual INT_PTR OnCancel();
    void Place();

    const WCHAR* m_pszFile;
    POINT m_ptNear;
    RECT m_rcLine;
};

// Waits as the header says; nStarted and hProcess as ExecuteAll gives them (the handle is closed
// here). nHandoffMs is EDITOR_HANDOFF_MS but for tests. Gives the WAITED_ value.
int WaitForEditor(HANDLE hProcess, int nStarted, const WCHAR* pszFile, POINT ptNear, const RECT* prcLine,
                  DWORD nHandoffMs = EDITOR_HANDOFF_MS);
