// The list-view store: the Settings dialog's editor table, one row per editor record.
#include "configlist.h"
#include "controls.h"
#include "globals.h"
#include "pathutil.h"
#include <commctrl.h>
#include <shellapi.h>
#include <stdlib.h>

// The last list view given to a constructor; there is one such list at a time.
HWND g_hConfigList = NULL;

// The list of the last constructor, as its wrapper.
static CListView List()
{
    return CListView(g_hConfigList);
}

static int GetRowImage(int nRow)
{
    LVITEMW lvi = {};
    lvi.mask = LVIF_IMAGE;
    lvi.iItem = nRow;
    if (!List().GetItem(&lvi))
        return 0;
    return lvi.iImage;
}

// The low 16 bits of the Mode cell's number, sign-extended; an empty cell gives 0.
static SHORT ReadModeCell(int nRow)
{
    WCHAR sMode[MODE_TEXT_CCH];
    List().GetItemText(nRow, SUB_MODE, sMode, _countof(sMode));
    return (SHORT)(_wtoi(sMode) & 0xFFFF);
}

// The small icon that the shell shows for a program without one of its own; LoadImageW's shared
// one where the shell has no stock icons. The caller destroys it when *pbOwned.
static HICON LoadProgramStockIcon(int cx, int cy, bool* pbOwned)
{
    SHSTOCKICONINFO info = {};
    info.cbSize = sizeof(info);
    if (SUCCEEDED(SHGetStockIconInfo(SIID_APPLICATION, SHGSI_ICON | SHGSI_SMALLICON, &info)) && info.hIcon != NULL)
    {
        *pbOwned = true;
        return info.hIcon;
    }
    *pbOwned = false;
    return (HICON)LoadImageW(NULL, IDI_APPLICATION, IMAGE_ICON, cx, cy, LR_SHARED);
}

HIMAGELIST CreateListImages(int nPrograms)
{
    int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    // 32-bit colour: only with the alpha channel do icons keep their soft edges.
    HIMAGELIST hImages = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, (nPrograms > 0 ? nPrograms : 0) + LIST_IMAGE_OWN, 2);
    if (hImages == NULL)
        return NULL;
    ImageList_SetBkColor(hImages, GetSysColor(COLOR_WINDOW));
    HICON hError = LoadIconW(NULL, IDI_ERROR);
    ImageList_AddIcon(hImages, hError);
    bool bOwned = false;
    HICON hProgram = LoadProgramStockIcon(cx, cy, &bOwned);
    // The own icons start at LIST_IMAGE_OWN whatever happens: without a program icon the slot
    // shows the error icon too.
    if (hProgram == NULL || ImageList_AddIcon(hImages, hProgram) != LIST_IMAGE_PROGRAM)
        ImageList_AddIcon(hImages, hError);
    if (bOwned)
        DestroyIcon(hProgram);
    return hImages;
}

// The image-list slot of the program's small icon: a new slot when bNewSlot, else the row's
// slot nCurrent is replaced. A shared image when the program is missing (LIST_IMAGE_MISSING,
// also when the list has no image list) or has no icon (LIST_IMAGE_PROGRAM).
static int ProgramImage(const WCHAR* pszPath, bool bNewSlot, int nCurrent)
{
    WCHAR sFull[PATH_CCH];
    if (SearchProgram(pszPath, sFull) == 0)
        return LIST_IMAGE_MISSING;
    HIMAGELIST hImages = List().GetImageList(LVSIL_SMALL);
    HICON hSmall = ExtractSmallIcon(sFull);
    if (hSmall == NULL)
        return LIST_IMAGE_PROGRAM;
    int nImage = -1;
    if (hImages != NULL)
        nImage = ImageList_ReplaceIcon(hImages, bNewSlot ? -1 : nCurrent, hSmall);
    DestroyIcon(hSmall);
    return nImage < 0 ? LIST_IMAGE_MISSING : nImage;
}

// Steps shared by WriteRow and SetRow: the row itself with its name and image, then the cells.
static void WriteCells(int nRow, const CEditorItem* pItem, int nImage, bool bInsert)
{
    LVITEMW lvi = {};
    lvi.mask = LVIF_TEXT | LVIF_IMAGE;
    lvi.iItem = nRow;
    lvi.pszText = (LPWSTR)pItem->m_sName;
    lvi.iImage = nImage;
    if (bInsert)
        List().InsertItem(&lvi);
    else
        List().SetItem(&lvi);
    List().SetItemText(nRow, SUB_PATH, pItem->m_sPath);
    List().SetItemText(nRow, SUB_PARAM, pItem->m_sParam);
}

// ---- the store ----

CListConfig::CListConfig(HWND hList) : m_pLoaded(NULL), m_nLoaded(0)
{
    g_hConfigList = hList;
}

CListConfig::~CListConfig()
{
    delete[] m_pLoaded;
}

int CListConfig::RowOrigin(int nIndex)
{
    LVITEMW lvi = {};
    lvi.mask = LVIF_PARAM;
    lvi.iItem = nIndex;
    if (nIndex < 0 || !List().GetItem(&lvi))
        return -1;
    return (int)lvi.lParam - 1;
}

void CListConfig::SetRowOrigin(int nIndex, LPARAM nOrigin)
{
    LVITEMW lvi = {};
    lvi.mask = LVIF_PARAM;
    lvi.iItem = nIndex;
    lvi.lParam = nOrigin;
    List().SetItem(&lvi);
}

const CEditorItem* CListConfig::LoadedRecord(int nSection) const
{
    return nSection >= 0 && nSection < m_nLoaded ? &m_pLoaded[nSection] : NULL;
}

int CListConfig::WriteTo(CIniConfig* pIni)
{
    if (!ZASSERT(pIni != 0))
        return 0;
    int nRows = List().GetItemCount();
    CEditorRow* pRows = (CEditorRow*)AllocBlock((size_t)(nRows > 0 ? nRows : 1) * sizeof(CEditorRow));
    if (pRows == NULL)
    {
        CIniUpdate::CollectFailure(ERROR_NOT_ENOUGH_MEMORY);
        DebugLog(L"Out of memory: %s\n", L"the editor list not written");
        return 0;
    }
    for (int i = 0; i < nRows; i++)
    {
        pRows[i].item.Clear();
        GetItem(i, &pRows[i].item);
        pRows[i].nOrigin = RowOrigin(i);
        pRows[i].pLoaded = LoadedRecord(pRows[i].nOrigin);
    }
    int nResult = pIni->WriteList(pRows, nRows);
    FreeBlock(pRows);
    return nResult;
}

// A record the INI store cannot read as a whole (no name or no path) is shown with what it has,
// so that OK writes it back instead of a copy of its neighbour.
static void ReadPartialRecord(CIniConfig* pIni, int nIndex, CEditorItem* pItem)
{
    pItem->m_bDefault = (nIndex == 0) ? 1 : 0;
    SafeCopy(pItem->m_sName, NAME_CCH, pIni->GetName(nIndex));
    SafeCopy(pItem->m_sPath, PATH_CCH, pIni->GetPath(nIndex));
    SafeCopy(pItem->m_sParam, PATH_CCH, pIni->GetParam(nIndex));
    pItem->m_nMode = (SHORT)pIni->GetMode(nIndex);
    SafeCopy(pItem->m_sExtensions, EXTS_CCH, pIni->GetExtensions(nIndex));
}

int CListConfig::LoadFromIni(CIniConfig* pIni)
{
    int nCount = pIni->GetCount();
    delete[] m_pLoaded;
    m_nLoaded = 0;
    m_pLoaded = new CEditorItem[nCount > 0 ? nCount : 1];
    if (m_pLoaded == NULL)
        return 0;
    CEditorItem item;
    for (int i = 0; i < nCount; i++)
    {
        if (!pIni->GetItem(i, &item))
            ReadPartialRecord(pIni, i, &item);
        AddItem(&item);
        int nRow = List().GetItemCount() - 1;
        if (item.m_sName[0] == 0 && item.m_nMode != 0)
        {
            // The store leaves the Mode cell of a nameless row alone; this row has a mode to keep.
            WCHAR sMode[MODE_TEXT_CCH];
            SafeFormat(sMode, _countof(sMode), L"%d", (int)item.m_nMode);
            List().SetItemText(nRow, SUB_MODE, sMode);
        }
        SetRowOrigin(nRow, (LPARAM)i + 1);
        // As the row gives it back, so that an untouched row never reads as changed.
        GetItem(nRow, &m_pLoaded[i]);
    }
    m_nLoaded = nCount;
    return 1;
}

WCHAR* CListConfig::GetName(int nIndex)
{
    if (nIndex >= 0)
        List().GetItemText(nIndex, SUB_NAME, m_Item.m_sName, _countof(m_Item.m_sName));
    return m_Item.m_sName;
}

WCHAR* CListConfig::GetPath(int nIndex)
{
    if (nIndex >= 0)
        List().GetItemText(nIndex, SUB_PATH, m_Item.m_sPath, _countof(m_Item.m_sPath));
    return m_Item.m_sPath;
}

WCHAR* CListConfig::GetParam(int nIndex)
{
    if (nIndex >= 0)
        List().GetItemText(nIndex, SUB_PARAM, m_Item.m_sParam, _countof(m_Item.m_sParam));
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
        List().GetItemText(nIndex, SUB_EXTS, m_Item.m_sExtensions, _countof(m_Item.m_sExtensions));
    return m_Item.m_sExtensions;
}

int CListConfig::GetCount()
{
    return List().GetItemCount();
}

int CListConfig::GetItem(int nIndex, CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    pItem->m_bDefault = (nIndex == 0) ? 1 : 0;
    List().GetItemText(nIndex, SUB_NAME, pItem->m_sName, _countof(pItem->m_sName));
    List().GetItemText(nIndex, SUB_PATH, pItem->m_sPath, _countof(pItem->m_sPath));
    List().GetItemText(nIndex, SUB_PARAM, pItem->m_sParam, _countof(pItem->m_sParam));
    pItem->m_nMode = ReadModeCell(nIndex);
    List().GetItemText(nIndex, SUB_EXTS, pItem->m_sExtensions, _countof(pItem->m_sExtensions));
    return 1;
}

int CListConfig::SetItem(int nIndex, const CEditorItem* pItem)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    int nResult = 0;
    // A record modified across the default place is still the record it was.
    LPARAM nOrigin = (LPARAM)RowOrigin(nIndex) + 1;
    if (SetAcrossDefaultSlot(nIndex, pItem, &nResult))
    {
        SetRowOrigin(pItem->m_bDefault == 1 ? 0 : 1, nOrigin);
        return nResult;
    }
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
    if (nIndex >= 0 && nIndex < List().GetItemCount() && GetName(nIndex)[0] == 0)
    {
        // The new record takes the placeholder's row, not its section.
        SetRowOrigin(nIndex, 0);
        return SetItem(nIndex, pItem);
    }
    return WriteRow(nIndex, pItem, true);
}

int CListConfig::RemoveItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= List().GetItemCount())
        return 1;
    if (nIndex == 0)
    {
        List().SetItemState(0, 0, LVIS_SELECTED);
        CEditorItem empty;
        empty.m_bDefault = 1;
        SetItem(0, &empty);
        // The placeholder is no record of the file: the removed editor's keys go with it.
        SetRowOrigin(0, 0);
        return 1;
    }
    // The deleted row's image stays in the image list.
    List().DeleteItem(nIndex);
    return 1;
}

int CListConfig::WriteRow(int nIndex, const CEditorItem* pItem, bool bInsert)
{
    if (!ZASSERT(pItem != 0))
        return 0;
    int nCount = List().GetItemCount();
    if (nIndex >= nCount || nIndex < 0)
    {
        nIndex = nCount;
        bInsert = true;
    }
    // A row that keeps a found program reuses its slot; a row that gains one gets a new slot.
    int nCurrent = bInsert ? 0 : GetRowImage(nIndex);
    int nImage = ProgramImage(pItem->m_sPath, bInsert || nCurrent < LIST_IMAGE_OWN, nCurrent);
    WriteCells(nIndex, pItem, nImage, bInsert);
    // A record without a name is a placeholder: its Mode cell is left as it was.
    if (pItem->m_sName[0] != 0)
    {
        WCHAR sMode[MODE_TEXT_CCH];
        SafeFormat(sMode, _countof(sMode), L"%d", (int)pItem->m_nMode);
        List().SetItemText(nIndex, SUB_MODE, sMode);
    }
    List().SetItemText(nIndex, SUB_EXTS, pItem->m_sExtensions);
    return 1;
}

void CListConfig::GetRow(int nIndex, CEditorItem* pItem, CListRowData* pRow)
{
    LVITEMW lvi = {};
    lvi.mask = LVIF_IMAGE | LVIF_PARAM;
    lvi.iItem = nIndex;
    List().GetItem(&lvi);
    pRow->nImage = lvi.iImage;
    pRow->lParam = lvi.lParam;
    List().GetItemText(nIndex, SUB_MODE, pRow->sMode, _countof(pRow->sMode));
    GetItem(nIndex, pItem);
}

void CListConfig::SetRow(int nIndex, const CEditorItem* pItem, const CListRowData* pRow)
{
    WriteCells(nIndex, pItem, pRow->nImage, false);
    // The Mode cell travels as text, so a nameless row keeps the mode it had.
    List().SetItemText(nIndex, SUB_MODE, pRow->sMode);
    List().SetItemText(nIndex, SUB_EXTS, pItem->m_sExtensions);
    LVITEMW lvi = {};
    lvi.mask = LVIF_IMAGE | LVIF_PARAM;
    lvi.iItem = nIndex;
    lvi.iImage = pRow->nImage;
    lvi.lParam = pRow->lParam;
    List().SetItem(&lvi);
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
