// The list-view store: the Settings dialog's editor table, one row per editor record.
#include "config.h"
#include "globals.h"
#include "pathutil.h"
#include <commctrl.h>
#include <stdlib.h>

// The last list view given to a constructor; there is one such list at a time.
HWND g_hConfigList = NULL;

// ---- thin helpers over the list view's messages ----

static int RowCount()
{
    return (int)SendMessageW(g_hConfigList, LVM_GETITEMCOUNT, 0, 0);
}

static void GetCell(int nRow, int nSub, WCHAR* pszText, int cchText)
{
    LVITEMW lvi = {};
    lvi.iSubItem = nSub;
    lvi.pszText = pszText;
    lvi.cchTextMax = cchText;
    SendMessageW(g_hConfigList, LVM_GETITEMTEXTW, (WPARAM)nRow, (LPARAM)&lvi);
}

static void SetCell(int nRow, int nSub, const WCHAR* pszText)
{
    LVITEMW lvi = {};
    lvi.iSubItem = nSub;
    lvi.pszText = (LPWSTR)pszText;
    SendMessageW(g_hConfigList, LVM_SETITEMTEXTW, (WPARAM)nRow, (LPARAM)&lvi);
}

static int GetRowImage(int nRow)
{
    LVITEMW lvi = {};
    lvi.mask = LVIF_IMAGE;
    lvi.iItem = nRow;
    if (!SendMessageW(g_hConfigList, LVM_GETITEMW, 0, (LPARAM)&lvi))
        return 0;
    return lvi.iImage;
}

// The low 16 bits of the Mode cell's number, sign-extended; an empty cell gives 0.
static SHORT ReadModeCell(int nRow)
{
    WCHAR sMode[MODE_TEXT_CCH];
    sMode[0] = 0;
    GetCell(nRow, SUB_MODE, sMode, _countof(sMode));
    return (SHORT)(_wtoi(sMode) & 0xFFFF);
}

// The image-list slot of the program's small icon: a new slot when bNewSlot, else the row's
// slot nCurrent is replaced. 0 (the error icon) when the program is missing, has no icon, or
// the list has no image list.
static int ProgramImage(const WCHAR* pszPath, bool bNewSlot, int nCurrent)
{
    WCHAR sFull[PATH_CCH];
    if (SearchProgram(pszPath, sFull) == 0)
        return 0;
    HIMAGELIST hImages = (HIMAGELIST)SendMessageW(g_hConfigList, LVM_GETIMAGELIST, LVSIL_SMALL, 0);
    HICON hSmall = ExtractSmallIcon(sFull);
    if (hSmall == NULL)
        return 0;
    int nImage = -1;
    if (hImages != NULL)
        nImage = ImageList_ReplaceIcon(hImages, bNewSlot ? -1 : nCurrent, hSmall);
    DestroyIcon(hSmall);
    return nImage < 0 ? 0 : nImage;
}

// Steps shared by WriteRow and SetRow: the row itself with its name and image, then the cells.
static void WriteCells(int nRow, const CEditorItem* pItem, int nImage, bool bInsert)
{
    LVITEMW lvi = {};
    lvi.mask = LVIF_TEXT | LVIF_IMAGE;
    lvi.iItem = nRow;
    lvi.pszText = (LPWSTR)pItem->m_sName;
    lvi.iImage = nImage;
    SendMessageW(g_hConfigList, bInsert ? LVM_INSERTITEMW : LVM_SETITEMW, 0, (LPARAM)&lvi);
    SetCell(nRow, SUB_PATH, pItem->m_sPath);
    SetCell(nRow, SUB_PARAM, pItem->m_sParam);
}

// ---- the store ----

CListConfig::CListConfig(HWND hList)
{
    g_hConfigList = hList;
}

WCHAR* CListConfig::GetName(int nIndex)
{
    if (nIndex >= 0)
        GetCell(nIndex, SUB_NAME, m_Item.m_sName, _countof(m_Item.m_sName));
    return m_Item.m_sName;
}

WCHAR* CListConfig::GetPath(int nIndex)
{
    if (nIndex >= 0)
        GetCell(nIndex, SUB_PATH, m_Item.m_sPath, _countof(m_Item.m_sPath));
    return m_Item.m_sPath;
}

WCHAR* CListConfig::GetParam(int nIndex)
{
    if (nIndex >= 0)
        GetCell(nIndex, SUB_PARAM, m_Item.m_sParam, _countof(m_Item.m_sParam));
    return m_Item.m_sParam;
}

int CListConfig::GetMode(int nIndex)
{
    if (nIndex >= 0)
        m_Item.m_nMode = ReadModeCell(nIndex);
    return m_Item.m_nMode;
}

WCHAR* CListConfig::GetExtensions(int nIndex)
{
    if (nIndex >= 0)
        GetCell(nIndex, SUB_EXTS, m_Item.m_sExtensions, _countof(m_Item.m_sExtensions));
    return m_Item.m_sExtensions;
}

int CListConfig::GetCount()
{
    return RowCount();
}

int CListConfig::GetItem(int nIndex, CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    pItem->m_bDefault = (nIndex == 0) ? 1 : 0;
    GetCell(nIndex, SUB_NAME, pItem->m_sName, _countof(pItem->m_sName));
    GetCell(nIndex, SUB_PATH, pItem->m_sPath, _countof(pItem->m_sPath));
    GetCell(nIndex, SUB_PARAM, pItem->m_sParam, _countof(pItem->m_sParam));
    pItem->m_nMode = ReadModeCell(nIndex);
    GetCell(nIndex, SUB_EXTS, pItem->m_sExtensions, _countof(pItem->m_sExtensions));
    return 1;
}

int CListConfig::SetItem(int nIndex, const CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    int nResult = 0;
    if (SetAcrossDefaultSlot(nIndex, pItem, &nResult))
        return nResult;
    return WriteRow(nIndex, pItem, false);
}

int CListConfig::AddItem(const CEditorItem* pItem)
{
    return InsertItem(-1, pItem);
}

int CListConfig::InsertItem(int nIndex, const CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    if (pItem->m_bDefault == 1)
        nIndex = 0;
    if (nIndex >= 0 && nIndex < RowCount() && GetName(nIndex)[0] == 0)
        return SetItem(nIndex, pItem);
    return WriteRow(nIndex, pItem, true);
}

int CListConfig::RemoveItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= RowCount())
        return 1;
    if (nIndex == 0)
    {
        LVITEMW lvi = {};
        lvi.stateMask = LVIS_SELECTED;
        SendMessageW(g_hConfigList, LVM_SETITEMSTATE, 0, (LPARAM)&lvi);
        CEditorItem empty;
        empty.m_bDefault = 1;
        return SetItem(0, &empty);
    }
    // The deleted row's image stays in the image list.
    SendMessageW(g_hConfigList, LVM_DELETEITEM, (WPARAM)nIndex, 0);
    return 1;
}

int CListConfig::WriteRow(int nIndex, const CEditorItem* pItem, bool bInsert)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    int nCount = RowCount();
    if (nIndex >= nCount || nIndex < 0)
    {
        nIndex = nCount;
        bInsert = true;
    }
    // A row that keeps a found program reuses its slot; a row that gains one gets a new slot.
    int nCurrent = bInsert ? 0 : GetRowImage(nIndex);
    int nImage = ProgramImage(pItem->m_sPath, bInsert || nCurrent == 0, nCurrent);
    WriteCells(nIndex, pItem, nImage, bInsert);
    // A record without a name is a placeholder: its Mode cell is left as it was.
    if (pItem->m_sName[0] != 0)
    {
        WCHAR sMode[MODE_TEXT_CCH];
        SafeFormat(sMode, _countof(sMode), L"%d", (int)pItem->m_nMode);
        SetCell(nIndex, SUB_MODE, sMode);
    }
    SetCell(nIndex, SUB_EXTS, pItem->m_sExtensions);
    return 1;
}

void CListConfig::GetRow(int nIndex, CEditorItem* pItem, CListRowData* pRow)
{
    LVITEMW lvi = {};
    lvi.mask = LVIF_IMAGE | LVIF_PARAM;
    lvi.iItem = nIndex;
    SendMessageW(g_hConfigList, LVM_GETITEMW, 0, (LPARAM)&lvi);
    pRow->nImage = lvi.iImage;
    pRow->lParam = lvi.lParam;
    pRow->sMode[0] = 0;
    GetCell(nIndex, SUB_MODE, pRow->sMode, _countof(pRow->sMode));
    GetItem(nIndex, pItem);
}

void CListConfig::SetRow(int nIndex, const CEditorItem* pItem, const CListRowData* pRow)
{
    WriteCells(nIndex, pItem, pRow->nImage, false);
    // The Mode cell travels as text, so a nameless row keeps the mode it had.
    SetCell(nIndex, SUB_MODE, pRow->sMode);
    SetCell(nIndex, SUB_EXTS, pItem->m_sExtensions);
    LVITEMW lvi = {};
    lvi.mask = LVIF_IMAGE | LVIF_PARAM;
    lvi.iItem = nIndex;
    lvi.iImage = pRow->nImage;
    lvi.lParam = pRow->lParam;
    SendMessageW(g_hConfigList, LVM_SETITEMW, 0, (LPARAM)&lvi);
}

int CListConfig::MoveItem(int nFrom, int nTo)
{
    if (nFrom == nTo)
        return 1;
    CEditorItem moving;
    CListRowData movingRow;
    GetRow(nFrom, &moving, &movingRow);
    CEditorItem item;
    CListRowData row;
    if (nFrom > nTo)
    {
        for (int k = nFrom; k > nTo; k--)
        {
            GetRow(k - 1, &item, &row);
            SetRow(k, &item, &row);
        }
    }
    else
    {
        for (int k = nFrom; k < nTo; k++)
        {
            GetRow(k + 1, &item, &row);
            SetRow(k, &item, &row);
        }
    }
    SetRow(nTo, &moving, &movingRow);
    return 1;
}
