// The Settings dialog: the editor list in a list view, its window settings, layout and row
// dragging. The rows are a working copy; the INI file is written only on OK.
#include "dialogsettings.h"
#include "dialogedit.h"
#include "controls.h"
#include "dialogoption.h"
#include "globals.h"
#include "inisave.h"
#include "language.h"
#include "options.h"
#include "resource.h"
#include "workarea.h"
#include <commctrl.h>
#include <stdlib.h>

// The smallest window, in pixels; a larger dialog font asks for more (MinTrackSize).
#define MIN_TRACK_CX  520
#define MIN_TRACK_CY  280

// The layout, in dialog units: it grows with the dialog font and the DPI as the controls of the
// template do. With the standard font at 96 DPI (a unit is 1.5 by 1.625 pixels) these are the
// pixels 6, 5, 28, 7 and 84, and the smallest client area is 504 by 241 pixels.
static const struct
{
    int nMarginX;      // left and right of the list and the button row
    int nTop;          // above the list
    int nRowFromBottom;// from the client area's bottom up to the button row's top
    int nRowGap;       // between the list and the button row
    int nButtonStep;   // from one right-hand button to the next (a button is 52 wide)
    int nMinCx, nMinCy;// the smallest client area: Options and the five buttons side by side
} s_layout = {4, 3, 17, 4, 56, 336, 148};

// The narrowest columns of a list without editors, in dialog units (at 96 DPI with the standard
// font 96, 204, 78, 42 and 96 pixels): fitted to their titles alone they would be saved that
// narrow on OK and keep every later path cut. Together they fill the template's list.
static const int s_aMinColumnDu[COLUMN_COUNT] = {64, 136, 52, 28, 64};

// The right-hand buttons, counted in steps from the right edge.
static const struct { int nId; int nSteps; } s_aRightButtons[] = {
    {IDC_SETTINGS_ADD, 5}, {IDC_SETTINGS_MODIFY, 4}, {IDC_SETTINGS_REMOVE, 3}, {IDOK, 2}, {IDCANCEL, 1}};

static int AtLeast(int n, int nMin)
{
    return n < nMin ? nMin : n;
}

// Dialog units as pixels of this dialog (MapDialogRect rounds as MulDiv does).
static POINT DialogUnits(HWND hDlg, int x, int y)
{
    RECT rc = {0, 0, x, y};
    MapDialogRect(hDlg, &rc);
    POINT pt = {rc.right, rc.bottom};
    return pt;
}
static bool IsPlaceholderRow(const CListView& list, int nRow);

// Posted to itself once the modal loop has shown the dialog: a maximise waits for it (WM_SHOWWINDOW).
#define WM_SETTINGS_SHOWN (WM_APP + 1)

CDialogSettings::CDialogSettings(UINT nTemplateID, HWND hParent)
    : CDialogBase(nTemplateID, hParent), m_pListConfig(NULL), m_bDragging(false),
      m_nDragItem(0), m_nDragX(0), m_hBoldFont(NULL), m_bMaximiseOnShow(false)
{
}

CDialogSettings::~CDialogSettings()
{
    delete m_pListConfig;
    m_pListConfig = NULL;
    DeleteBoldFont();
}

void CDialogSettings::DeleteBoldFont()
{
    if (m_hBoldFont != NULL)
    {
        DeleteObject(m_hBoldFont);
        m_hBoldFont = NULL;
    }
}

INT_PTR CDialogSettings::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDC_SETTINGS_ADD: return OnAdd();
        case IDC_SETTINGS_MODIFY: return OnModify();
        case IDC_SETTINGS_OPTIONS: return OnOptions();
        case IDC_SETTINGS_REMOVE: return OnRemove();
        }
        break;
    case WM_NOTIFY:
        if (LOWORD(wParam) == IDC_SETTINGS_LIST && lParam != 0)
            return OnListNotify((NMHDR*)lParam);
        break;
    case WM_SIZE:
        return OnSize((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
    case WM_GETMINMAXINFO:
    {
        MINMAXINFO* pInfo = (MINMAXINFO*)lParam;
        pInfo->ptMinTrackSize = MinTrackSize();
        break;
    }
    case WM_MOUSEMOVE:
    {
        POINT pt = {(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)};
        return OnMouseMove(pt);
    }
    case WM_LBUTTONUP:
        return OnLButtonUp();
    case WM_CAPTURECHANGED:
        return OnCaptureChanged();
    case WM_SHOWWINDOW:
        // Maximise only once the dialog is shown: the modal loop may show a dialog in its normal
        // state the first time its queue is empty, which would undo a maximise made earlier.
        if (wParam && m_bMaximiseOnShow)
            PostMessageW(hWnd, WM_SETTINGS_SHOWN, 0, 0);
        break;
    case WM_SETTINGS_SHOWN:
        if (m_bMaximiseOnShow)
        {
            m_bMaximiseOnShow = false;
            ShowWindow(hWnd, SW_SHOWMAXIMIZED);
        }
        return TRUE;
    case WM_DESTROY:
        DeleteBoldFont();
        break;
    }
    return CDialogBase::DialogProc(hWnd, uMsg, wParam, lParam);
}

// The list's notifications: a row drag starts, rows are drawn, a double click modifies.
INT_PTR CDialogSettings::OnListNotify(NMHDR* pHdr)
{
    if (pHdr->code == LVN_BEGINDRAG)
        return OnBeginDrag((NMLISTVIEW*)pHdr);
    if (pHdr->code == NM_CUSTOMDRAW)
    {
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, (LONG_PTR)CustomDrawList((NMLVCUSTOMDRAW*)pHdr));
        return TRUE;
    }
    if (pHdr->code == NM_DBLCLK)
        return OnModify();
    return 0;
}

BOOL CDialogSettings::OnInitDialog()
{
    m_list.Attach(GetDlgItem(m_hWnd, IDC_SETTINGS_LIST));
    delete m_pListConfig;
    m_pListConfig = new CListConfig(m_list);
    if (m_pListConfig == NULL)
    {
        // Without its working copy the dialog could neither show nor keep the list.
        DebugLog(L"No memory for the editor list\n");
        End(IDCANCEL);
        return TRUE;
    }
    SetTexts(true);
    if (!LoadList())
    {
        DebugLog(L"No memory for the editor list\n");
        End(IDCANCEL);
        return TRUE;
    }
    LoadWindowSettings();
    // Its own taskbar button: the owner is a hidden tool window. Added to the styles the window
    // has (the dialog's keyboard handling and frame among them), not in their place.
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    return SetDialogIcon();
}

void CDialogSettings::SetTexts(bool bInsertColumns)
{
    for (int i = 0; i < COLUMN_COUNT; i++)
    {
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT;
        col.pszText = (LPWSTR)GetLangString(IDS_COLUMN_NAME + i);
        if (bInsertColumns)
            m_list.InsertColumn(i, &col);
        else
            m_list.SetColumn(i, &col);
    }
    SetWindowTextW(m_hWnd, GetLangString(IDS_SETTINGS_TITLE));
    SetDlgItemTextW(m_hWnd, IDC_SETTINGS_OPTIONS, GetLangString(IDS_SETTINGS_OPTIONS));
    SetDlgItemTextW(m_hWnd, IDC_SETTINGS_ADD, GetLangString(IDS_SETTINGS_ADD));
    SetDlgItemTextW(m_hWnd, IDC_SETTINGS_MODIFY, GetLangString(IDS_SETTINGS_MODIFY));
    SetDlgItemTextW(m_hWnd, IDC_SETTINGS_REMOVE, GetLangString(IDS_SETTINGS_REMOVE));
    SetDlgItemTextW(m_hWnd, IDOK, GetLangString(IDS_OK));
    SetDlgItemTextW(m_hWnd, IDCANCEL, GetLangString(IDS_CANCEL));
}

bool CDialogSettings::LoadList()
{
    CIniConfig ini;
    int nCount = ini.GetCount();
    m_list.SetImageList(CreateListImages(nCount), LVSIL_SMALL);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    if (!m_pListConfig->LoadFromIni(&ini))
        return false;
    m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    bool bNoEditor = m_list.GetItemCount() == 0 || (m_list.GetItemCount() == 1 && IsPlaceholderRow(m_list, 0));
    for (int i = 0; i < COLUMN_COUNT; i++)
    {
        m_list.SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
        int nMin = DialogUnits(m_hWnd, s_aMinColumnDu[i], 0).x;
        if (bNoEditor && m_list.GetColumnWidth(i) < nMin)
            m_list.SetColumnWidth(i, nMin);
    }
    return true;
}

INT_PTR CDialogSettings::OnOptions()
{
    CDialogOption dlg(IDD_OPTIONS, m_hWnd);
    if (dlg.ShowModal() == IDOK)
        SetTexts(false);   // the language may have changed
    return TRUE;
}

INT_PTR CDialogSettings::OnAdd()
{
    m_pListConfig->SetName(L"");
    m_pListConfig->SetPath(L"");
    m_pListConfig->SetParam(L"");
    m_pListConfig->SetExtensions(L"");
    m_pListConfig->SetMode(0);
    CDialogEdit dlg(IDD_EDIT, m_hWnd, m_pListConfig, TRUE, -1, NULL);
    dlg.ShowModal();
    return TRUE;
}

INT_PTR CDialogSettings::OnModify()
{
    int nRow = m_list.GetNextItem(-1, LVNI_FOCUSED);
    if (nRow < 0)
    {
        MsgBox(m_hWnd, MB_ICONINFORMATION, L"%s", GetLangString(IDS_MSG_SELECT_ITEM));
        return 0;
    }
    CDialogEdit dlg(IDD_EDIT, m_hWnd, m_pListConfig, FALSE, nRow, NULL);
    dlg.ShowModal();
    return TRUE;
}

INT_PTR CDialogSettings::OnRemove()
{
    int nSelected = m_list.GetSelectedCount();
    if (nSelected == 0)
    {
        MsgBox(m_hWnd, MB_ICONINFORMATION, L"%s", GetLangString(IDS_MSG_SELECT_ITEM));
        return 0;
    }
    int nAnswer = (nSelected == 1) ? MsgBox(m_hWnd, MB_ICONQUESTION | MB_OKCANCEL, L"%s", GetLangString(IDS_MSG_DELETE_ITEM))
                                   : MsgBox(m_hWnd, MB_ICONQUESTION | MB_OKCANCEL, GetLangString(IDS_MSG_DELETE_ITEMS), nSelected);
    if (nAnswer != IDOK)
        return 0;
    // Row 0 is emptied and deselected instead of deleted, so each pass finds the next one.
    for (int i = 0; i < nSelected; i++)
    {
        int nRow = m_list.GetNextItem(-1, LVNI_SELECTED);
        if (nRow < 0)
            break;
        m_pListConfig->RemoveItem(nRow);
    }
    return TRUE;
}

// The list and the window settings are written whole or not at all. A file that cannot be written
// is named with the system's reason, and the dialog stays open with the user's edits, to try again
// or cancel.
INT_PTR CDialogSettings::OnOK()
{
    auto edit = [this]() {
        CIniConfig ini;
        m_pListConfig->WriteTo(&ini);
        SaveWindowSettings();
        return true;
    };
    if (SaveToIni(m_hWnd, edit) != INI_SAVED)
        return TRUE;
    return CDialogBase::OnOK();
}

LRESULT CDialogSettings::CustomDrawList(NMLVCUSTOMDRAW* pDraw)
{
    if (pDraw->nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (pDraw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && pDraw->nmcd.dwItemSpec == 0)
    {
        // The default editor's row: bold on the light background, whatever it holds.
        if (m_hBoldFont == NULL)
        {
            LOGFONTW lf;
            HGDIOBJ hFont = GetCurrentObject(pDraw->nmcd.hdc, OBJ_FONT);
            if (hFont != NULL && GetObjectW(hFont, sizeof(lf), &lf) == sizeof(lf))
            {
                lf.lfWeight = FW_BOLD;
                m_hBoldFont = CreateFontIndirectW(&lf);
            }
        }
        if (m_hBoldFont != NULL)
            SelectObject(pDraw->nmcd.hdc, m_hBoldFont);
        pDraw->clrTextBk = GetSysColor(COLOR_3DLIGHT);
        return CDRF_NEWFONT;
    }
    return CDRF_DODEFAULT;
}

// ---- window settings and layout ----

void CDialogSettings::LoadWindowSettings()
{
    CIniConfig ini;
    COptions options;
    LoadOptions(&ini, &options);
    int nPos = options.nWinPos;
    int nSize = options.nWinSize;
    int nShow = options.nShowStyle;
    const WCHAR* pszColumns = options.sColumns;

    if (nSize != 0)
    {
        // Position halves are signed; size halves are plain 16-bit values.
        int x = (SHORT)(nPos & 0xFFFF);
        int y = (SHORT)((nPos >> 16) & 0xFFFF);
        RECT rc = {x, y, x + (nSize & 0xFFFF), y + ((nSize >> 16) & 0xFFFF)};
        // A size saved with a smaller font or DPI would crowd the buttons; a monitor may be gone.
        POINT ptMin = MinTrackSize();
        rc.right = AtLeast(rc.right, rc.left + ptMin.x);
        rc.bottom = AtLeast(rc.bottom, rc.top + ptMin.y);
        if (KeepOnAMonitor(&rc))
            DebugLog(L"Settings moved onto a monitor [%d,%d]\n", rc.left, rc.top);
        MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    }

    const WCHAR* p = pszColumns;
    for (int i = 0; i < COLUMN_COUNT; i++)
    {
        int nWidth = _wtoi(p);
        if (nWidth == 0)
            break;
        m_list.SetColumnWidth(i, nWidth & 0xFFFF);
        p = wcschr(p, L',');
        if (p == NULL)
            break;
        p++;
    }

    if (nShow != 0)
        m_bMaximiseOnShow = true;
}

void CDialogSettings::SaveWindowSettings()
{
    COptions options = {};
    UINT nKeys = OPTION_BIT(OPT_SHOW_STYLE) | OPTION_BIT(OPT_COLUMNS);
    BOOL bZoomed = IsZoomed(m_hWnd);
    options.nShowStyle = bZoomed ? 1 : 0;
    if (!bZoomed && !IsIconic(m_hWnd))
    {
        // A maximised or minimised window keeps the place it was restored to.
        RECT rc;
        GetWindowRect(m_hWnd, &rc);
        options.nWinPos = (int)(((DWORD)(rc.top & 0xFFFF) << 16) | (DWORD)(rc.left & 0xFFFF));
        options.nWinSize =
            (int)(((DWORD)((rc.bottom - rc.top) & 0xFFFF) << 16) | (DWORD)((rc.right - rc.left) & 0xFFFF));
        nKeys |= OPTION_BIT(OPT_WIN_POS) | OPTION_BIT(OPT_WIN_SIZE);
    }
    int nLen = 0;
    for (int i = 0; i < COLUMN_COUNT; i++)
    {
        int nWidth = m_list.GetColumnWidth(i);
        nLen += SafeFormat(options.sColumns + nLen, _countof(options.sColumns) - nLen, L"%d,", nWidth);
    }
    CIniConfig ini;
    SaveOptions(&ini, &options, nKeys);
}

INT_PTR CDialogSettings::OnSize(UINT nType, int cx, int cy)
{
    if (nType == SIZE_MINIMIZED)
        return TRUE;
    POINT ptMargin = DialogUnits(m_hWnd, s_layout.nMarginX, s_layout.nTop);
    POINT ptRow = DialogUnits(m_hWnd, s_layout.nButtonStep, s_layout.nRowFromBottom);
    POINT ptGap = DialogUnits(m_hWnd, 0, s_layout.nRowGap);
    int y = cy - ptRow.y;
    const UINT nFlags = SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW;
    SetWindowPos(GetDlgItem(m_hWnd, IDC_SETTINGS_OPTIONS), NULL, ptMargin.x, y, 0, 0, nFlags);
    SetWindowPos(m_list, NULL, ptMargin.x, ptMargin.y, cx - 2 * ptMargin.x, y - ptGap.y - ptMargin.y,
                 SWP_NOZORDER | SWP_SHOWWINDOW);
    for (int i = 0; i < (int)_countof(s_aRightButtons); i++)
    {
        int x = cx - s_aRightButtons[i].nSteps * ptRow.x;
        SetWindowPos(GetDlgItem(m_hWnd, s_aRightButtons[i].nId), NULL, x, y, 0, 0, nFlags);
    }
    InvalidateRect(m_hWnd, NULL, FALSE);
    return TRUE;
}

// The design's smallest window, or more where the dialog font needs more room for the buttons.
POINT CDialogSettings::MinTrackSize() const
{
    POINT ptClient = DialogUnits(m_hWnd, s_layout.nMinCx, s_layout.nMinCy);
    RECT rcWindow, rcClient;
    GetWindowRect(m_hWnd, &rcWindow);
    GetClientRect(m_hWnd, &rcClient);
    int cxFrame = (rcWindow.right - rcWindow.left) - rcClient.right;
    int cyFrame = (rcWindow.bottom - rcWindow.top) - rcClient.bottom;
    POINT pt = {AtLeast(ptClient.x + cxFrame, MIN_TRACK_CX), AtLeast(ptClient.y + cyFrame, MIN_TRACK_CY)};
    return pt;
}

// ---- row dragging ----

INT_PTR CDialogSettings::OnBeginDrag(NMLISTVIEW* pNotify)
{
    // Ctrl+click can clear the only selection: a drag of no rows moves nothing.
    if (m_list.GetSelectedCount() == 0)
    {
        DebugLog(L"Row drag without a selected row\n");
        return TRUE;
    }
    if (!m_dragStart.Take(m_pListConfig, m_list))
    {
        // Without the copy Esc could not put the rows back.
        DebugLog(L"No memory for the rows of a drag\n");
        return TRUE;
    }
    m_bDragging = true;
    m_nDragItem = pNotify->iItem;
    m_nDragX = pNotify->ptAction.x;
    SetCapture(m_hWnd);
    return TRUE;
}

INT_PTR CDialogSettings::OnLButtonUp()
{
    if (m_bDragging)
    {
        m_bDragging = false;
        m_dragStart.Clear();
        ReleaseCapture();
    }
    return TRUE;
}

INT_PTR CDialogSettings::OnCaptureChanged()
{
    if (m_bDragging)
    {
        m_bDragging = false;
        m_dragStart.Clear();
    }
    return TRUE;
}

void CDialogSettings::CancelDrag()
{
    m_bDragging = false;
    ReleaseCapture();
    m_list.SetRedraw(FALSE);
    m_dragStart.Restore(m_pListConfig, m_list);
    m_list.SetRedraw(TRUE);
}

INT_PTR CDialogSettings::OnCancel()
{
    if (m_bDragging)
    {
        CancelDrag();
        return TRUE;
    }
    return CDialogBase::OnCancel();
}

// Only a row with neither a name nor a program holds the empty default place; a default editor
// with a name and no program is an editor like any other.
static bool IsPlaceholderRow(const CListView& list, int nRow)
{
    static const int s_aCells[] = {SUB_NAME, SUB_PATH};
    for (int nSub : s_aCells)
    {
        WCHAR sText[PATH_CCH];
        list.GetItemText(nRow, nSub, sText, _countof(sText));
        if (sText[0] != 0)
            return false;
    }
    return true;
}

// The row the dragged block moves to under the pointer (in dialog coordinates), or -1 when the
// pointer is beside the list and no row lies that way.
int CDialogSettings::FindDragTarget(POINT pt)
{
    // A fixed horizontal position lets the pointer wander sideways without losing the row.
    MapWindowPoints(m_hWnd, m_list, &pt, 1);
    LVHITTESTINFO hit = {};
    hit.pt.x = m_nDragX;
    hit.pt.y = pt.y;
    int nTarget = m_list.HitTest(&hit);
    if (nTarget >= 0)
        return nTarget;
    RECT rc;
    GetClientRect(m_list, &rc);
    int nTop = m_list.GetTopIndex();
    int nLast = nTop + m_list.GetCountPerPage();
    if (pt.y >= rc.bottom)
        return nLast;
    if (pt.y < rc.top && nTop > 0)
        return nTop - 1;
    return -1;
}

// Row 0 is the default editor's place: a block that reaches it fills an empty one, and a default
// editor dragged down leaves an empty one behind. Gives the steps the block still has to move.
int CDialogSettings::FillDefaultPlace(int nDelta)
{
    int nFirst = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (nFirst < 0)
        return 0;   // no block to move
    if (nFirst + nDelta == 0 && IsPlaceholderRow(m_list, 0))
    {
        // The block fills the empty default place: the placeholder goes.
        m_list.DeleteItem(0);
        nDelta++;
    }
    nFirst = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (nFirst == 0 && nDelta > 0)
    {
        if (!IsPlaceholderRow(m_list, 0))
        {
            // The default editor moves down and leaves an empty default place behind.
            CEditorItem empty;
            m_pListConfig->InsertItem(0, &empty);
            nDelta--;
        }
        else
        {
            m_list.SetItemState(0, 0, LVIS_SELECTED);
        }
    }
    return nDelta;
}

// Moves every selected row nDelta places, keeping them selected and in view; false when there was
// no memory for the list of rows (nothing moved).
bool CDialogSettings::MoveSelection(int nDelta)
{
    int nTotal = m_list.GetItemCount();
    int* pRows = new int[nTotal > 0 ? nTotal : 1];
    if (pRows == NULL)
        return false;
    int nRows = 0;
    for (int r = m_list.GetNextItem(-1, LVNI_SELECTED); r >= 0 && nRows < nTotal;
         r = m_list.GetNextItem(r, LVNI_SELECTED))
        pRows[nRows++] = r;
    for (int k = 0; k < nRows; k++)
    {
        int r = (nDelta > 0) ? pRows[nRows - 1 - k] : pRows[k];
        int t = r + nDelta;
        if (t < 0 || t >= nTotal)
            break;
        m_list.SetItemState(r, 0, LVIS_SELECTED);
        m_pListConfig->MoveItem(r, t);
        m_list.SetItemState(t, LVIS_SELECTED, LVIS_SELECTED);
        // Fully visible: a row already half in view would otherwise scroll nothing, and the
        // drag past the edge would stop.
        m_list.EnsureVisible(t, FALSE);
    }
    delete[] pRows;
    return true;
}

INT_PTR CDialogSettings::OnMouseMove(POINT pt)
{
    if (!m_bDragging)
        return TRUE;
    int nTarget = FindDragTarget(pt);
    if (nTarget < 0 || nTarget == m_nDragItem)
        return TRUE;
    m_list.SetRedraw(FALSE);
    bool bMoved = MoveSelection(FillDefaultPlace(nTarget - m_nDragItem));
    m_list.SetRedraw(TRUE);
    if (bMoved)
        m_nDragItem = nTarget;
    return TRUE;
}

// ---- the rows before a drag ----

bool CRowSnapshot::Take(CListConfig* pList, const CListView& list)
{
    Clear();
    int nCount = list.GetItemCount();
    m_pRows = new CRowCopy[nCount > 0 ? nCount : 1];
    if (m_pRows == NULL)
        return false;
    for (int i = 0; i < nCount; i++)
    {
        pList->GetRow(i, &m_pRows[i].item, &m_pRows[i].row);
        m_pRows[i].nState = list.GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_nCount = nCount;
    return true;
}

void CRowSnapshot::Restore(CListConfig* pList, const CListView& list)
{
    if (m_pRows == NULL)
        return;
    // The drag may have taken the empty default place away or added one: as many rows first.
    CEditorItem empty;
    while (list.GetItemCount() > m_nCount)
        list.DeleteItem(m_nCount);
    for (int n = list.GetItemCount(); n < m_nCount; n++)
        pList->WriteRow(n, &empty, true);
    int nFocused = -1;
    for (int i = 0; i < m_nCount; i++)
    {
        pList->SetRow(i, &m_pRows[i].item, &m_pRows[i].row);
        list.SetItemState(i, m_pRows[i].nState, LVIS_SELECTED | LVIS_FOCUSED);
        if (nFocused < 0 && (m_pRows[i].nState & LVIS_FOCUSED) != 0)
            nFocused = i;
    }
    if (nFocused >= 0)
        list.EnsureVisible(nFocused, FALSE);
    Clear();
}

void CRowSnapshot::Clear()
{
    delete[] m_pRows;
    m_pRows = NULL;
    m_nCount = 0;
}
