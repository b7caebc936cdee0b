// Modal dialogs built from the program's templates: one object per run, bound to its dialog
// window on the window's first message through g_pCurrentDialog.
#include "dialogbase.h"
#include "resource.h"
#include <commctrl.h>

CDialogBase* g_pCurrentDialog = NULL;

CDialogBase::CDialogBase(UINT nTemplateID, HWND hParent)
    : m_nTemplateID((WORD)(nTemplateID & 0xFFFF)), m_hParent(hParent), m_hWnd(NULL)
{
    g_pCurrentDialog = this;
    InitCommonControls();
}

CDialogBase::~CDialogBase()
{
    if (m_hWnd != NULL)
        EndDialog(m_hWnd, 0);
    g_pCurrentDialog = NULL;
}

INT_PTR CDialogBase::ShowModal()
{
    if (m_hWnd != NULL && IsWindow(m_hWnd))
        return 0;
    return DialogBoxParamW(g_hInst, MAKEINTRESOURCEW(m_nTemplateID), m_hParent, BindDialogProc, 0);
}

INT_PTR CDialogBase::End(INT_PTR nResult)
{
    if (m_hWnd == NULL || !IsWindow(m_hWnd))
    {
        m_hWnd = NULL;
        return 0;
    }
    BOOL bDone = EndDialog(m_hWnd, nResult);
    m_hWnd = NULL;
    return bDone;
}

BOOL CDialogBase::OnInitDialog()
{
    return SetDialogIcon();
}

INT_PTR CDialogBase::OnOK()
{
    return End(IDOK);
}

INT_PTR CDialogBase::OnCancel()
{
    return End(IDCANCEL);
}

BOOL CDialogBase::SetDialogIcon()
{
    // Shared: the system owns the icon, so no dialog has to destroy it.
    HICON hIcon = (HICON)LoadImageW(g_hInst, MAKEINTRESOURCEW(IDI_ZORVEL), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, (LPARAM)hIcon);
    return TRUE;
}

INT_PTR CDialogBase::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM)
{
    switch (uMsg)
    {
    case WM_INITDIALOG:
        m_hWnd = hWnd;
        return OnInitDialog();
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            return OnOK();
        if (LOWORD(wParam) == IDCANCEL)
            return OnCancel();
        return 0;
    }
    return 0;
}

// The first message of a new dialog window, whatever it is, binds the object constructed last;
// from then on the window's own user data names its object, so a nested dialog that replaces
// g_pCurrentDialog leaves the outer one bound.
INT_PTR CALLBACK CDialogBase::BindDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, (LONG_PTR)g_pCurrentDialog);
    SetWindowLongPtrW(hWnd, DWLP_DLGPROC, (LONG_PTR)RouteDialogProc);
    return RouteDialogProc(hWnd, uMsg, wParam, lParam);
}

INT_PTR CALLBACK CDialogBase::RouteDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CDialogBase* pDialog = (CDialogBase*)GetWindowLongPtrW(hWnd, GWLP_USERDATA);
    if (pDialog == NULL)
        return 0;   // shown without an object: the platform's defaults apply
    return pDialog->DialogProc(hWnd, uMsg, wParam, lParam);
}
