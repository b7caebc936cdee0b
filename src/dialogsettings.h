// The Settings dialog: the whole editor list in a list view, edited as a working copy (a
// list-view store) and written to the INI file only on OK. Resizable; it remembers its window
// and column widths in section "Settings"; rows are reordered by dragging.
#pragma once
#include "configlist.h"
#include "controls.h"
#include "dialogbase.h"
#include <commctrl.h>

// The rows as they stood when a row drag began, so that Esc can put them back.
class CRowSnapshot
{
public:
    CRowSnapshot() : m_pRows(NULL), m_nCount(0) {}
    ~CRowSnapshot() { Clear(); }
    // Copies every row with its selection; false when there is no memory for the copy.
    bool Take(CListConfig* pList, const CListView& list);
    // Puts the copied rows back, as many as there were, and forgets them.
    void Restore(CListConfig* pList, const CListView& list);
    void Clear();

private:
    struct CRowCopy
    {
        CEditorItem item;
        CListRowData row;
        UINT nState;   // LVIS_SELECTED and LVIS_FOCUSED
    };
    CRowCopy* m_pRows;
    int m_nCount;
    CRowSnapshot(const CRowSnapshot&) = delete;
    CRowSnapshot& operator=(const CRowSnapshot&) = delete;
};

class CDialogSettings : public CDialogBase
{
public:
    CListView m_list;
    CListConfig* m_pListConfig;
    bool m_bDragging;
    int m_nDragItem;
    int m_nDragX;

    CDialogSettings(UINT nTemplateID, HWND hParent);
    ~CDialogSettings() override;
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    BOOL OnInitDialog() override;
    void SetTexts(bool bInsertColumns);
    // False when there was no memory for the list.
    bool LoadList();
    INT_PTR OnOptions();
    INT_PTR OnAdd();
    INT_PTR OnModify();
    INT_PTR OnRemove();
    INT_PTR OnOK() override;
    // Esc during a row drag cancels the drag only; otherwise the dialog.
    INT_PTR OnCancel() override;
    LRESULT CustomDrawList(NMLVCUSTOMDRAW* pDraw);
    INT_PTR OnListNotify(NMHDR* pHdr);

    void LoadWindowSettings();
    void SaveWindowSettings();
    INT_PTR OnSize(UINT nType, int cx, int cy);
    POINT MinTrackSize() const;
    INT_PTR OnBeginDrag(NMLISTVIEW* pNotify);
    INT_PTR OnMouseMove(POINT pt);
    int FindDragTarget(POINT pt);
    int FillDefaultPlace(int nDelta);
    bool MoveSelection(int nDelta);
    INT_PTR OnLButtonUp();
    // The capture went elsewhere (another window took it, Alt+Tab): the drag ends where it is.
    INT_PTR OnCaptureChanged();
    // Esc: the rows go back to where the drag found them.
    void CancelDrag();

private:
    HFONT m_hBoldFont;        // row 0's font, made on first use, deleted with the dialog
    bool m_bMaximiseOnShow;   // ShowStyle asked for a maximised window
    CRowSnapshot m_dragStart; // the rows before the current drag
    void DeleteBoldFont();
};
