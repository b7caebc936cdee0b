// Modal dialogs built from the program's templates: one object per run, bound to its dialog
// window on the window's first message through g_pCurrentDialog.
#pragma once
#include <windows.h>
#include "globals.h"   // g_pCurrentDialog, g_hInst

class CDialogBase
{
public:
    WORD m_nTemplateID;   // integer resource name of the template
    HWND m_hParent;
    HWND m_hWnd;          // null until WM_INITDIALOG and again once End has run

    CDialogBase(UINT nTemplateID, HWND hParent);
    virtual ~CDialogBase();
    // Handles what every dialog shares (WM_INITDIALOG binds m_hWnd and calls OnInitDialog; IDOK
    // and IDCANCEL call OnOK and OnCancel); derived dialogs pass on the messages they leave.
    virtual INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // Runs the dialog: what End was given (IDOK, IDCANCEL), -1 when the template cannot be
    // loaded, 0 when this object's dialog is already running.
    INT_PTR ShowModal();
    // Ends the dialog; 0 when its window is gone (the handle is forgotten either way).
    INT_PTR End(INT_PTR nResult);
    // What the dialog does at each step; overrides end with the base's OnOK/OnCancel to close it.
    // The base sets the small icon and ends with the button's result.
    virtual BOOL OnInitDialog();
    virtual INT_PTR OnOK();
    virtual INT_PTR OnCancel();
    // The program's small icon in the title bar; always TRUE.
    BOOL SetDialogIcon();

    static INT_PTR CALLBACK BindDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK RouteDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
};
