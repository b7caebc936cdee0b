// The About dialog: program name, version line, and two links opened with the shell.
#include "dialogabout.h"
#include "gdiscope.h"
#include "language.h"
#include "resource.h"
#include "utility.h"
#include "version.h"
#include <shellapi.h>

// Two steps are needed because ## pastes its operand unexpanded: ZWIDEN expands the argument
// first, while ZWIDEN2(__DATE__) alone would produce the token L__DATE__.
#define ZWIDEN2(x) L##x
#define ZWIDEN(x) ZWIDEN2(x)

// GetWindowTextW cuts a link's text to 511 characters; "mailto:" takes 7 of them in the target,
// leaving 504 for an address.
#define LINK_CCH 512

// Both links are statics, so one saved procedure serves both.
static WNDPROC OldStaticProc = NULL;

void FormatVersionLine(WCHAR* pszOut, size_t cchOut)
{
    // __DATE__ is fixed when this source file is compiled, so a build that doesn't recompile it
    // keeps the earlier date.
    SafeFormat(pszOut, cchOut, L"Version %s Unicode (%s)", ZWIDEN(ZORVEL_VERSION_TEXT), ZWIDEN(__DATE__));
}

CDialogAbout::CDialogAbout(UINT nTemplateID, HWND hParent, const WCHAR* pszHomepage, const WCHAR* pszEmail)
    : CDialogBase(nTemplateID, hParent), m_hLinkFont(NULL),
      m_pszHomepage(pszHomepage != NULL ? pszHomepage : ZWIDEN(ZORVEL_HOMEPAGE)),
      m_pszEmail(pszEmail != NULL ? pszEmail : ZWIDEN(ZORVEL_EMAIL))
{
}

CDialogAbout::~CDialogAbout()
{
    // The font is still NULL when the dialog was never shown or its own font could not be read.
    if (m_hLinkFont != NULL)
        DeleteObject(m_hLinkFont);
}

INT_PTR CDialogAbout::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_CTLCOLORSTATIC:
        // The result goes straight back without the base class, because for this message the
        // dialog manager takes the returned value as the brush.
        return OnCtlColorStatic((HDC)wParam, (HWND)lParam);
    case WM_COMMAND:
        if ((LOWORD(wParam) == IDC_ABOUT_HOMEPAGE || LOWORD(wParam) == IDC_ABOUT_EMAIL) && HIWORD(wParam) == STN_CLICKED)
            OpenLink(LOWORD(wParam), (HWND)lParam);
        break;
    }
    return CDialogBase::DialogProc(hWnd, uMsg, wParam, lParam);
}

BOOL CDialogAbout::OnInitDialog()
{
    SetWindowTextW(m_hWnd, GetLangString(IDS_ABOUT_TITLE));
    WCHAR sVersion[128];
    FormatVersionLine(sVersion, _countof(sVersion));
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_VERSION, sVersion);
    SetDlgItemTextW(m_hWnd, IDOK, GetLangString(IDS_OK));
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_NOTICE, GetLangString(IDS_ABOUT_NOTICE));

    HFONT hFont = (HFONT)SendMessageW(m_hWnd, WM_GETFONT, 0, 0);
    LOGFONTW lf;
    if (hFont != NULL && GetObjectW(hFont, sizeof(lf), &lf) == sizeof(lf))
    {
        lf.lfUnderline = TRUE;
        m_hLinkFont = CreateFontIndirectW(&lf);
    }
    // A row without its address goes, and what lies below it moves up by its height.
    int nHidden = SetLinkRow(IDC_ABOUT_HOMEPAGE_LABEL, IDC_ABOUT_HOMEPAGE, m_pszHomepage);
    nHidden += SetLinkRow(IDC_ABOUT_EMAIL_LABEL, IDC_ABOUT_EMAIL, m_pszEmail);
    if (nHidden > 0)
    {
        HWND hOK = GetDlgItem(m_hWnd, IDOK);
        RECT rc;
        if (hOK != NULL && GetWindowRect(hOK, &rc))
        {
            MapWindowPoints(NULL, m_hWnd, (POINT*)&rc, 2);
            SetWindowPos(hOK, NULL, rc.left, rc.top - nHidden, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        if (GetWindowRect(m_hWnd, &rc))
            SetWindowPos(m_hWnd, NULL, 0, 0, rc.right - rc.left, rc.bottom - rc.top - nHidden, SWP_NOMOVE | SWP_NOZORDER);
    }
    return SetDialogIcon();
}

int CDialogAbout::SetLinkRow(int nLabelID, int nLinkID, const WCHAR* pszAddress)
{
    if (pszAddress != NULL && pszAddress[0] != 0)
    {
        SetDlgItemTextW(m_hWnd, nLinkID, pszAddress);
        SetupLink(nLinkID);
        return 0;
    }
    HWND hLabel = GetDlgItem(m_hWnd, nLabelID);
    HWND hLink = GetDlgItem(m_hWnd, nLinkID);
    // The row's height with its share of the gap to the next row (11 dialog units a row).
    RECT rcRow = {0, 0, 0, 11};
    MapDialogRect(m_hWnd, &rcRow);
    if (hLabel != NULL)
        ShowWindow(hLabel, SW_HIDE);
    if (hLink != NULL)
        ShowWindow(hLink, SW_HIDE);
    return rcRow.bottom;
}

void CDialogAbout::SetupLink(int nID)
{
    HWND hLink = GetDlgItem(m_hWnd, nID);
    if (hLink == NULL)
        return;
    WCHAR sText[LINK_CCH];
    int nLen = GetWindowTextW(hLink, sText, _countof(sText));
    SIZE size = {0, 0};
    {
        // The link font stays with the dialog, which deletes it when it goes.
        CWindowDC dc(NULL);
        // The extent depends on the selected font, so it has to be the one the control will draw
        // with. Being declared after dc, this object is destroyed first, while the DC still
        // exists.
        CGdiSelect font(dc, m_hLinkFont != NULL ? (HGDIOBJ)m_hLinkFont : GetStockObject(DEFAULT_GUI_FONT), false);
        GetTextExtentPoint32W(dc, sText, nLen, &size);
    }
    if (m_hLinkFont != NULL)
        SendMessageW(hLink, WM_SETFONT, (WPARAM)m_hLinkFont, TRUE);
    // Only the text itself reacts to the mouse: the control shrinks to it.
    SetWindowPos(hLink, HWND_TOP, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_SHOWWINDOW);
    OldStaticProc = (WNDPROC)SetWindowLongPtrW(hLink, GWLP_WNDPROC, (LONG_PTR)LinkStaticProc);
}

INT_PTR CDialogAbout::OnCtlColorStatic(HDC hDC, HWND hWndCtl)
{
    int nID = GetDlgCtrlID(hWndCtl);
    // Zero leaves the other statics, such as the version line, to the default colours.
    if (nID != IDC_ABOUT_HOMEPAGE && nID != IDC_ABOUT_EMAIL)
        return 0;
    SetTextColor(hDC, RGB(0, 0, 255));
    // Transparent text lets the returned brush show behind the letters. That brush belongs to the
    // system and must not be deleted.
    SetBkMode(hDC, TRANSPARENT);
    return (INT_PTR)GetSysColorBrush(COLOR_BTNFACE);
}

void CDialogAbout::OpenLink(int nID, HWND hWndCtl)
{
    WCHAR sText[LINK_CCH];
    GetWindowTextW(hWndCtl, sText, _countof(sText));
    WCHAR sTarget[LINK_CCH];
    if (nID == IDC_ABOUT_EMAIL)
        SafeFormat(sTarget, _countof(sTarget), L"mailto:%s", sText);
    else
        SafeCopy(sTarget, _countof(sTarget), sText);
    DebugLog(L"DEGUG %s\n", sTarget);
    ShellExecuteW(NULL, L"open", sTarget, NULL, NULL, SW_SHOWNORMAL);
}

LRESULT CALLBACK CDialogAbout::LinkStaticProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_SETCURSOR)
    {
        // Returning TRUE ends the cursor handling here; passed on, the message would let the
        // default procedure put the class cursor back.
        SetCursor(LoadCursorW(NULL, IDC_HAND));
        return TRUE;
    }
    return CallWindowProcW(OldStaticProc, hWnd, uMsg, wParam, lParam);
}
