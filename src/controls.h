// Thin wrappers over the messages of a list view and a combo box: one line each, returning what
// the message returns, so that a dialog reads as what it does. They own no window.
#pragma once
#include <windows.h>
#include <commctrl.h>

class CListView
{
public:
    explicit CListView(HWND hWnd = NULL) : m_hWnd(hWnd) {}
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    operator HWND() const { return m_hWnd; }

    int GetItemCount() const { return (int)Send(LVM_GETITEMCOUNT, 0, 0); }
    int GetSelectedCount() const { return (int)Send(LVM_GETSELECTEDCOUNT, 0, 0); }
    int GetTopIndex() const { return (int)Send(LVM_GETTOPINDEX, 0, 0); }
    int GetCountPerPage() const { return (int)Send(LVM_GETCOUNTPERPAGE, 0, 0); }
    // The next row after nStart (-1: from the top) with the LVNI_ flags; -1 when there is none.
    int GetNextItem(int nStart, UINT nFlags) const { return (int)Send(LVM_GETNEXTITEM, (WPARAM)nStart, nFlags); }

    BOOL GetItem(LVITEMW* pItem) const { return (BOOL)Send(LVM_GETITEMW, 0, (LPARAM)pItem); }
    BOOL SetItem(const LVITEMW* pItem) const { return (BOOL)Send(LVM_SETITEMW, 0, (LPARAM)pItem); }
    // The new row's index, -1 when it could not be inserted.
    int InsertItem(const LVITEMW* pItem) const { return (int)Send(LVM_INSERTITEMW, 0, (LPARAM)pItem); }
    BOOL DeleteItem(int nRow) const { return (BOOL)Send(LVM_DELETEITEM, (WPARAM)nRow, 0); }

    // The cell's text cut to the buffer and always terminated: empty for a row or cell that is not
    // there (the list leaves the buffer alone then). Gives the length copied.
    int GetItemText(int nRow, int nSub, WCHAR* pszText, int cchText) const
    {
        if (cchText <= 0)
            return 0;
        pszText[0] = 0;
        LVITEMW lvi = {};
        lvi.iSubItem = nSub;
        lvi.pszText = pszText;
        lvi.cchTextMax = cchText;
        return (int)Send(LVM_GETITEMTEXTW, (WPARAM)nRow, (LPARAM)&lvi);
    }
    BOOL SetItemText(int nRow, int nSub, const WCHAR* pszText) const
    {
        LVITEMW lvi = {};
        lvi.iSubItem = nSub;
        lvi.pszText = (LPWSTR)pszText;
        return (BOOL)Send(LVM_SETITEMTEXTW, (WPARAM)nRow, (LPARAM)&lvi);
    }

    UINT GetItemState(int nRow, UINT nMask) const { return (UINT)Send(LVM_GETITEMSTATE, (WPARAM)nRow, nMask); }
    // nRow -1 sets the state of every row.
    BOOL SetItemState(int nRow, UINT nState, UINT nMask) const
    {
        LVITEMW lvi = {};
        lvi.state = nState;
        lvi.stateMask = nMask;
        return (BOOL)Send(LVM_SETITEMSTATE, (WPARAM)nRow, (LPARAM)&lvi);
    }
    BOOL EnsureVisible(int nRow, BOOL bPartialOk) const
    {
        return (BOOL)Send(LVM_ENSUREVISIBLE, (WPARAM)nRow, bPartialOk);
    }
    // The row under pInfo->pt, -1 when none.
    int HitTest(LVHITTESTINFO* pInfo) const { return (int)Send(LVM_HITTEST, 0, (LPARAM)pInfo); }

    // The new column's index, -1 when it could not be inserted.
    int InsertColumn(int nColumn, const LVCOLUMNW* pColumn) const
    {
        return (int)Send(LVM_INSERTCOLUMNW, (WPARAM)nColumn, (LPARAM)pColumn);
    }
    BOOL SetColumn(int nColumn, const LVCOLUMNW* pColumn) const
    {
        return (BOOL)Send(LVM_SETCOLUMNW, (WPARAM)nColumn, (LPARAM)pColumn);
    }
    int GetColumnWidth(int nColumn) const { return (int)Send(LVM_GETCOLUMNWIDTH, (WPARAM)nColumn, 0); }
    // nWidth may be LVSCW_AUTOSIZE or LVSCW_AUTOSIZE_USEHEADER.
    BOOL SetColumnWidth(int nColumn, int nWidth) const
    {
        return (BOOL)Send(LVM_SETCOLUMNWIDTH, (WPARAM)nColumn, (LPARAM)nWidth);
    }

    HIMAGELIST GetImageList(int nKind) const { return (HIMAGELIST)Send(LVM_GETIMAGELIST, (WPARAM)nKind, 0); }
    // Gives the image list it replaces.
    HIMAGELIST SetImageList(HIMAGELIST hImages, int nKind) const
    {
        return (HIMAGELIST)Send(LVM_SETIMAGELIST, (WPARAM)nKind, (LPARAM)hImages);
    }
    // Gives the extended styles as they were.
    DWORD SetExtendedStyle(DWORD nMask, DWORD nStyle) const
    {
        return (DWORD)Send(LVM_SETEXTENDEDLISTVIEWSTYLE, nMask, nStyle);
    }
    void SetRedraw(BOOL bRedraw) const { Send(WM_SETREDRAW, (WPARAM)bRedraw, 0); }

private:
    LRESULT Send(UINT uMsg, WPARAM wParam, LPARAM lParam) const { return SendMessageW(m_hWnd, uMsg, wParam, lParam); }
    HWND m_hWnd;
};

// A drop-down list's messages. Every index is -1 (CB_ERR) when there is no such entry.
class CComboBox
{
public:
    explicit CComboBox(HWND hWnd = NULL) : m_hWnd(hWnd) {}
    CComboBox(HWND hDlg, int nId) : m_hWnd(GetDlgItem(hDlg, nId)) {}
    operator HWND() const { return m_hWnd; }

    // The new entry's index; negative (CB_ERR, CB_ERRSPACE) when it could not be added.
    int AddString(const WCHAR* pszText) const { return (int)Send(CB_ADDSTRING, 0, (LPARAM)pszText); }
    int GetCount() const { return (int)Send(CB_GETCOUNT, 0, 0); }
    int GetCurSel() const { return (int)Send(CB_GETCURSEL, 0, 0); }
    // nIndex -1 clears the selection, and then gives -1 too.
    int SetCurSel(int nIndex) const { return (int)Send(CB_SETCURSEL, (WPARAM)nIndex, 0); }
    int FindString(int nStart, const WCHAR* pszPrefix) const
    {
        return (int)Send(CB_FINDSTRING, (WPARAM)nStart, (LPARAM)pszPrefix);
    }
    int FindStringExact(int nStart, const WCHAR* pszText) const
    {
        return (int)Send(CB_FINDSTRINGEXACT, (WPARAM)nStart, (LPARAM)pszText);
    }
    int GetLBTextLen(int nIndex) const { return (int)Send(CB_GETLBTEXTLEN, (WPARAM)nIndex, 0); }
    // The entry's length, or CB_ERR (and an empty buffer) when there is no such entry or it does
    // not fit the buffer with its terminator: the message itself knows no buffer size.
    int GetLBText(int nIndex, WCHAR* pszText, int cchText) const
    {
        int nLen = GetLBTextLen(nIndex);
        if (cchText > 0)
            pszText[0] = 0;
        if (nLen < 0 || nLen >= cchText)
            return CB_ERR;
        return (int)Send(CB_GETLBTEXT, (WPARAM)nIndex, (LPARAM)pszText);
    }
    // CB_ERR for an index that is not there, which a stored value can be too.
    LRESULT GetItemData(int nIndex) const { return Send(CB_GETITEMDATA, (WPARAM)nIndex, 0); }
    int SetItemData(int nIndex, LPARAM nData) const { return (int)Send(CB_SETITEMDATA, (WPARAM)nIndex, nData); }

private:
    LRESULT Send(UINT uMsg, WPARAM wParam, LPARAM lParam) const { return SendMessageW(m_hWnd, uMsg, wParam, lParam); }
    HWND m_hWnd;
};
