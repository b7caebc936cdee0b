// The Settings dialog: the whole editor list in a list view, edited as a working copy (a
// list-view store) and written to the INI file only on OK. Resizable; it remembers its window
// and column widths in section "Settings"; rows are reordered by dragging.
#pragma once
#include "config.h"
#include "dialogbase.h"
#include <commctrl.h>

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

    BOOL OnInitDialog() override;
    void SetTexts(bool bInsertColumns);
    void LoadList();
    INT_PTR OnOptions();
    INT_PTR OnAdd();
    INT_PTR OnModify();
    INT_PTR OnRemove();
    INT_PTR OnOK() override;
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

private:
    HFONT m_hBoldFont;        // row 0's font, made on first use, deleted with the dialog
    bool m_bMaximiseOnShow;   // ShowStyle asked for a maximised window
    void DeleteBoldFont();
};
