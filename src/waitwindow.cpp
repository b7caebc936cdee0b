// How Zorvel waits for the editor of a file from the file manager's temporary folder: on its
// process, or until the user presses Done.
#include "waitwindow.h"
#include "language.h"
#include "resource.h"
#include "utility.h"
#include "workarea.h"

CDialogWait::CDialogWait(const WCHAR* pszFile, POINT ptNear, const RECT* prcLine)
    : CDialogBase(IDD_WAIT, NULL), m_pszFile(pszFile), m_ptNear(ptNear)
{
    if (prcLine != NULL)
        m_rcLine = *prcLine;
    else
        SetRectEmpty(&m_rcLine);
}

BOOL CDialogWait::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // The taskbar button and Alt+Tab show the large icon: the window has no owner.
    HICON hBig = (HICON)LoadImageW(g_hInst, MAKEINTRESOURCEW(IDI_ZORVEL), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                   GetSystemMetrics(SM_CYICON), LR_SHARED);
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, (LPARAM)hBig);
    SetWindowTextW(m_hWnd, GetLangString(IDS_WAIT_TITLE));
    WCHAR sText[LOG_CCH];
    SafeFormat(sText, _countof(sText), GetLangString(IDS_WAIT_TEXT), m_pszFile);
    SetDlgItemTextW(m_hWnd, IDC_WAIT_TEXT, sText);
    SetDlgItemTextW(m_hWnd, IDOK, GetLangString(IDS_WAIT_DONE));
    Place();
    // Shown here, so that the dialog's own showing (which activates) does not happen; the focus
    // stays with the editor until the user comes to this window.
    ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    return FALSE;
}

void CDialogWait::Place()
{
    RECT rc;
    GetWindowRect(m_hWnd, &rc);
    int w = rc.right - rc.left;
    int h = rc.bottom - rc.top;
    RECT rcWork;
    GetWorkAreaAt(m_ptNear, &rcWork);
    SetRect(&rc, m_ptNear.x, m_ptNear.y, m_ptNear.x + w, m_ptNear.y + h);
    if (rc.bottom > rcWork.bottom && !IsRectEmpty(&m_rcLine))
        OffsetRect(&rc, 0, m_rcLine.top - h - rc.top);
    FitIntoWorkArea(&rc, &rcWork);
    SetWindowPos(m_hWnd, NULL, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CDialogWait::OnCancel()
{
    return TRUE;
}

INT_PTR CDialogWait::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The close box is as deliberate as the button.
    if (uMsg == WM_CLOSE)
        return OnOK();
    return CDialogBase::DialogProc(hWnd, uMsg, wParam, lParam);
}

// The wait the user ends. Should the window not open, a message box with the same text does.
static int WaitForDone(const WCHAR* pszFile, POINT ptNear, const RECT* prcLine)
{
    CloseDebugLog();   // the user may take hours
    CDialogWait dlg(pszFile, ptNear, prcLine);
    if (dlg.ShowModal() == -1)
    {
        DebugLog(L"The wait window did not open (error %d): a message box waits instead\n", (int)GetLastError());
        MsgBox(NULL, MB_ICONINFORMATION | MB_OK, GetLangString(IDS_WAIT_TEXT), pszFile);
    }
    DebugLog(L"Done pressed: wait complete\n");
    return WAITED_DONE;
}

int WaitForEditor(HANDLE hProcess, int nStarted, const WCHAR* pszFile, POINT ptNear, const RECT* prcLine,
                  DWORD nHandoffMs)
{
    if (nStarted <= 0)
    {
        DebugLog(L"No editor was started: nothing to wait for\n");
        return WAITED_NOTHING;
    }
    if (hProcess == NULL)
    {
        DebugLog(L"The editor gave no process to wait for: waiting for Done\n");
        return WaitForDone(pszFile, ptNear, prcLine);
    }
    DWORD nTick = GetTickCount();
    DWORD nWait = WaitForSingleObject(hProcess, nHandoffMs);
    bool bRanLong = nWait == WAIT_TIMEOUT;
    if (bRanLong)
    {
        DebugLog(L"Waiting for the editor process %d\n", (int)GetProcessId(hProcess));
        CloseDebugLog();   // the editor may stay open for hours
        nWait = WaitForSingleObject(hProcess, INFINITE);
    }
    DWORD nError = nWait == WAIT_FAILED ? GetLastError() : 0;
    DWORD nElapsed = GetTickCount() - nTick;
    CloseHandle(hProcess);
    if (nWait == WAIT_OBJECT_0 && bRanLong)
    {
        DebugLog(L"Wait complete\n");
        return WAITED_PROCESS;
    }
    if (nWait == WAIT_OBJECT_0)
        DebugLog(L"The editor process ended within %d ms: waiting for Done\n", (int)nElapsed);
    else
        DebugLog(L"The wait on the editor process failed (error %d): waiting for Done\n", (int)nError);
    return WaitForDone(pszFile, ptNear, prcLine);
}
