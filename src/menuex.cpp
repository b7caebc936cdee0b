// Owner-drawn menu item records and their drawing; the menu object as OLE drop target.
#include "menuex.h"
#include "extlist.h"
#include "gdiscope.h"
#include "pathutil.h"
#include "utility.h"
#include <stddef.h>
#include <wchar.h>

// ---- Program icons ----

// While a menu is built, a program that several editors name is read for its icon once: the
// later records get copies of the icon of the first record of that program. Entries point into
// records of the menu being built, which live until the build ends; a record destroyed before
// that takes its entry away.
#define SHARED_ICON_MAX 256

struct SharedIcon
{
    const WCHAR* pszPath;   // the record's m_sFullPath
    HICON hIcon;            // the record's own icon; null when the program has none
};

static SharedIcon s_aShared[SHARED_ICON_MAX];
static int s_nShared = -1;   // -1: no menu is being built

void BeginIconSharing()
{
    s_nShared = 0;
}

void EndIconSharing()
{
    s_nShared = -1;
}

// A copy of the icon of an earlier record of the program (null when it has none); false when no
// earlier record of this build names it.
static bool CopySharedIcon(const WCHAR* pszPath, HICON* phIcon)
{
    for (int i = 0; i < s_nShared; i++)
    {
        if (wcscmp(s_aShared[i].pszPath, pszPath) != 0)
            continue;
        *phIcon = s_aShared[i].hIcon != NULL ? CopyIcon(s_aShared[i].hIcon) : NULL;
        return s_aShared[i].hIcon == NULL || *phIcon != NULL;
    }
    return false;
}

static void ShareIcon(const WCHAR* pszPath, HICON hIcon)
{
    if (s_nShared >= 0 && s_nShared < SHARED_ICON_MAX)
        s_aShared[s_nShared++] = {pszPath, hIcon};
}

static void ForgetSharedIcon(const WCHAR* pszPath)
{
    for (int i = 0; i < s_nShared; i++)
    {
        if (s_aShared[i].pszPath == pszPath)
            s_aShared[i--] = s_aShared[--s_nShared];
    }
}

// ---- Item records ----

CMenuItem::CMenuItem(const CEditorItem* pItem, const WCHAR* pszExtension)
    : CEditorItem(*pItem), m_hIcon(NULL), m_bEnable(0), m_nMatch(0), m_bTitle(0), m_bOwnIcon(false)
{
    m_sFullPath[0] = 0;
    // A result that does not fit the buffer leaves no usable path in it: treat it as not found.
    int nFound;
    {
        ZPROFILE_SPAN(PROFILE_SEARCH);
        nFound = SearchProgram(m_sPath, m_sFullPath);
    }
    if (nFound > 0 && nFound < (int)_countof(m_sFullPath))
    {
        m_bEnable = 1;
        HICON hSmall = NULL;
        ZPROFILE_SPAN(PROFILE_ICON);
        if (!CopySharedIcon(m_sFullPath, &hSmall))
        {
            // The out handle is undefined when nothing was extracted: trust it only with a count.
            UINT nIcons = ExtractIconExW(m_sFullPath, 0, NULL, &hSmall, 1);
            if (nIcons == (UINT)-1 || nIcons == 0)
                hSmall = NULL;
            ShareIcon(m_sFullPath, hSmall);
        }
        if (hSmall != NULL)
        {
            m_hIcon = hSmall;
            m_bOwnIcon = true;
        }
    }
    else
    {
        m_bEnable = 0;
        m_hIcon = LoadIconW(NULL, IDI_ERROR);
        m_sFullPath[0] = 0;
    }
    m_nMatch = MatchExtList(m_sExtensions, pszExtension);
}

CMenuItem::CMenuItem(const WCHAR* pszName, HICON hIcon, int bEnable, int nMatch, int bTitle)
    : m_hIcon(hIcon), m_bEnable(bEnable), m_nMatch(nMatch), m_bTitle(bTitle), m_bOwnIcon(false)
{
    m_sFullPath[0] = 0;
    SafeCopy(m_sName, _countof(m_sName) - 1, pszName);
}

CMenuItem::~CMenuItem()
{
    ForgetSharedIcon(m_sFullPath);
    // Stock icons (IDI_ERROR, IDI_WARNING) are shared by the system and must stay.
    if (m_bOwnIcon && m_hIcon != NULL)
        DestroyIcon(m_hIcon);
}

int CMenuItem::SetTitle(const WCHAR* pszTitle, int bEnable)
{
    SafeCopy(m_sName, _countof(m_sName), pszTitle);
    m_bEnable = bEnable;
    return 1;
}

int CMenuItem::UpdateMatch(const WCHAR* pszExtension)
{
    m_nMatch = MatchExtList(m_sExtensions, pszExtension);
    return m_nMatch;
}

// ---- Drawing ----

// Space that DrawItemText leaves around the name besides the icon column: 12 pixels each side.
#define TEXT_MARGIN  12
#define TEXT_MARGINS (2 * TEXT_MARGIN)

HFONT CreateMenuFont(int nWeight)
{
    NONCLIENTMETRICSW ncm = {};
    // The size without iPaddedBorderWidth (500 bytes) is accepted by every system version.
    ncm.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0))
        return NULL;
    ncm.lfMenuFont.lfWeight = nWeight;
    return CreateFontIndirectW(&ncm.lfMenuFont);
}

int GetMenuWidthLimit()
{
    int nLimit = GetSystemMetrics(SM_CXSCREEN) / 3;
    return nLimit < 320 ? 320 : nLimit;
}

int g_nItemHeight = 0;

int ItemHeight()
{
    if (g_nItemHeight == 0)
        g_nItemHeight = GetSystemMetrics(SM_CYMENU) + 1;
    return g_nItemHeight;
}

void OnMeasureItem(MEASUREITEMSTRUCT* lpMIS)
{
    if (lpMIS == NULL || lpMIS->CtlType != ODT_MENU)
        return;
    CMenuItem* lpItem = (CMenuItem*)lpMIS->itemData;
    if (!ZASSERT(lpItem != 0) || !ZASSERT(lpMIS->itemID != 0))
        return;
    ZPROFILE_SPAN(PROFILE_DRAW);

    CWindowDC dc(NULL);
    CGdiSelect font(dc, CreateMenuFont(lpItem->m_nMatch != 0 ? FW_BOLD : FW_NORMAL));

    SIZE size = {};
    GetTextExtentPointW(dc, lpItem->m_sName, (int)wcslen(lpItem->m_sName), &size);
    // DrawItemText keeps SM_CXSMICON + 12 pixels left and 12 right of the name: without these
    // margins in the width the widest name would always end in an ellipsis.
    int nWidth = size.cx + GetSystemMetrics(SM_CXSMICON) + TEXT_MARGINS;
    int nLimit = GetMenuWidthLimit();
    lpMIS->itemWidth = (UINT)(nWidth < nLimit ? nWidth : nLimit);
    lpMIS->itemHeight = (UINT)ItemHeight();
}

void OnDrawItem(DRAWITEMSTRUCT* lpDIS)
{
    if (lpDIS == NULL || lpDIS->CtlType != ODT_MENU || lpDIS->itemData == 0)
        return;
    CMenuItem* pItem = (CMenuItem*)lpDIS->itemData;
    ZPROFILE_SPAN(PROFILE_DRAW);
    bool bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    bool bDisabled = (lpDIS->itemState & ODS_GRAYED) != 0;
    DrawItemBackground(lpDIS->hDC, &lpDIS->rcItem, bSelected);
    DrawItemIcon(lpDIS->hDC, &lpDIS->rcItem, pItem->m_hIcon, bSelected, bDisabled);
    bool bBold = pItem->m_bDefault != 0 || pItem->m_nMatch != 0;
    DrawItemText(lpDIS->hDC, &lpDIS->rcItem, pItem->m_sName, bBold, bSelected, bDisabled, pItem->m_bTitle != 0);
}

void DrawItemBackground(HDC hDC, const RECT* pRect, bool bSelected)
{
    FillRect(hDC, pRect, GetSysColorBrush(bSelected ? COLOR_HIGHLIGHT : COLOR_MENU));
}

void DrawItemIcon(HDC hDC, const RECT* pRect, HICON hIcon, bool bSelected, bool bDisabled)
{
    if (hIcon == NULL)
        return;
    int x = pRect->left + 2, y = pRect->top + 2;
    int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    if (!bDisabled)
    {
        DrawIconEx(hDC, x, y, hIcon, cx, cy, 0, NULL, DI_NORMAL);
        return;
    }
    int nColor = bSelected ? COLOR_HIGHLIGHT : COLOR_MENU;
    CMemoryDC memDC(hDC);
    CGdiSelect bitmap(memDC, CreateCompatibleBitmap(hDC, cx, cy));
    if (memDC != NULL && bitmap.Get() != NULL)
    {
        // The background brush makes the icon's transparent parts the item's colour, which
        // DrawGrayIcon then leaves unwritten.
        DrawIconEx(memDC, 0, 0, hIcon, cx, cy, 0, GetSysColorBrush(nColor), DI_NORMAL);
        DrawGrayIcon(hDC, memDC, x, y, cx, cy, GetSysColor(nColor));
    }
}

void DrawGrayIcon(HDC hDestDC, HDC hSrcDC, int x, int y, int nWidth, int nHeight, COLORREF crBackground)
{
    // On a display with fewer colours the background is stored as its nearest colour.
    COLORREF crStored = GetNearestColor(hSrcDC, crBackground);
    for (int j = 0; j < nHeight; j++)
    {
        for (int i = 0; i < nWidth; i++)
        {
            COLORREF cr = GetPixel(hSrcDC, i, j);
            if (cr == crBackground || cr == crStored || cr == CLR_INVALID)
                continue;
            // ITU-R BT.601 luma weights in 16-bit fixed point (they sum to 65536).
            UINT nGray = (19595u * GetRValue(cr) + 38469u * GetGValue(cr) + 7472u * GetBValue(cr)) >> 16;
            SetPixel(hDestDC, x + i, y + j, RGB(nGray, nGray, nGray));
        }
    }
}

UINT ShortenTitle(HDC hDC, const RECT* pRect, const WCHAR* pszText, WCHAR* pszOut, RECT* prcDraw)
{
    const UINT nBase = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
    *prcDraw = *pRect;
    RECT rcCalc = *pRect;
    SafeCopy(pszOut, NAME_CCH, pszText);
    int nLen = (int)wcslen(pszOut);

    DRAWTEXTPARAMS dtp = {};
    dtp.cbSize = sizeof(dtp);
    DrawTextExW(hDC, pszOut, nLen, &rcCalc, nBase | DT_END_ELLIPSIS | DT_CALCRECT, &dtp);
    if ((int)dtp.uiLengthDrawn >= nLen)
        return nBase;

    int nHalf = (int)dtp.uiLengthDrawn / 2;
    SIZE size = {};
    if (nHalf > 0)
        GetTextExtentPoint32W(hDC, pszOut + nLen - nHalf, nHalf, &size);
    int nKeep = size.cx > 0 ? (int)(((pRect->right - pRect->left) * nHalf) / (2 * size.cx)) - 1 : 0;
    // Fewer than two characters fit (no width to divide by), or no end part to keep: a plain
    // end ellipsis is all that can be shown.
    if (nKeep <= 0 || nKeep >= nLen)
        return nBase | DT_END_ELLIPSIS;

    WCHAR chSaved = pszOut[nLen - nKeep];
    pszOut[nLen - nKeep] = L'\\';
    DrawTextW(hDC, pszOut, -1, &rcCalc, nBase | DT_MODIFYSTRING | DT_PATH_ELLIPSIS | DT_CALCRECT);
    int nNewLen = (int)wcslen(pszOut);
    if (nNewLen >= nKeep)
        pszOut[nNewLen - nKeep] = chSaved;
    prcDraw->right += 12;
    return nBase;
}

void DrawItemText(HDC hDC, const RECT* pRect, const WCHAR* pszText, bool bBold, bool bSelected,
                  bool bDisabled, bool bTitle)
{
    int nOldMode = SetBkMode(hDC, TRANSPARENT);
    int nColor = bDisabled ? COLOR_GRAYTEXT : (bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    COLORREF crOld = SetTextColor(hDC, GetSysColor(nColor));

    RECT rc = *pRect;
    rc.left += GetSystemMetrics(SM_CXSMICON) + TEXT_MARGIN;
    rc.right -= TEXT_MARGIN;
    const UINT nFlags = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;

    if (!bBold)
        DrawTextW(hDC, pszText, -1, &rc, nFlags);
    else
    {
        LOGFONTW lf = {};
        GetObjectW(GetCurrentObject(hDC, OBJ_FONT), sizeof(lf), &lf);
        lf.lfWeight = FW_BOLD;
        CGdiSelect bold(hDC, CreateFontIndirectW(&lf));
        if (bTitle)
        {
            WCHAR sShort[TITLE_CCH];
            RECT rcDraw;
            UINT nTitleFlags = ShortenTitle(hDC, &rc, pszText, sShort, &rcDraw);
            DrawTextW(hDC, sShort, -1, &rcDraw, nTitleFlags);
        }
        else
            DrawTextW(hDC, pszText, -1, &rc, nFlags);
    }
    SetTextColor(hDC, crOld);
    SetBkMode(hDC, nOldMode);
}

// ---- Drag-and-drop objects ----

void GetMenuDataFormat(DWORD nTymed, FORMATETC* pFormat)
{
    pFormat->cfFormat = CF_TEXT;
    pFormat->ptd = NULL;
    pFormat->dwAspect = DVASPECT_CONTENT;
    pFormat->lindex = -1;
    pFormat->tymed = nTymed;
}

CDataObject::CDataObject(const FORMATETC* pFormat, const STGMEDIUM* pMedium)
    : m_nRefCount(1), m_Format(*pFormat), m_Medium(*pMedium)
{
}

STDMETHODIMP CDataObject::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject))
    {
        *ppv = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = NULL;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CDataObject::AddRef()
{
    return (ULONG)InterlockedIncrement(&m_nRefCount);
}

STDMETHODIMP_(ULONG) CDataObject::Release()
{
    LONG nCount = InterlockedDecrement(&m_nRefCount);
    if (nCount == 0)
        delete this;
    return (ULONG)nCount;
}

bool CDataObject::Offers(const FORMATETC* pFormat) const
{
    return pFormat != NULL && (pFormat->tymed & m_Format.tymed) != 0 && pFormat->cfFormat == m_Format.cfFormat &&
           pFormat->dwAspect == m_Format.dwAspect;
}

STDMETHODIMP CDataObject::GetData(FORMATETC* pFormat, STGMEDIUM* pMedium)
{
    if (!Offers(pFormat) || pMedium == NULL)
        return DV_E_FORMATETC;
    pMedium->tymed = m_Format.tymed;
    pMedium->pUnkForRelease = NULL;
    if (m_Format.tymed != TYMED_HGLOBAL)
        return DV_E_FORMATETC;
    pMedium->hGlobal = NULL;
    return S_OK;
}

STDMETHODIMP CDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return DV_E_FORMATETC;
}

STDMETHODIMP CDataObject::QueryGetData(FORMATETC* pFormat)
{
    return Offers(pFormat) ? S_OK : DV_E_FORMATETC;
}

STDMETHODIMP CDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pFormatOut)
{
    if (pFormatOut != NULL)
        pFormatOut->ptd = NULL;
    return E_NOTIMPL;
}

STDMETHODIMP CDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC**)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP CDataObject::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP CDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP CDropSource::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource))
    {
        *ppv = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = NULL;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CDropSource::AddRef()
{
    return (ULONG)InterlockedIncrement(&m_nRefCount);
}

STDMETHODIMP_(ULONG) CDropSource::Release()
{
    LONG nCount = InterlockedDecrement(&m_nRefCount);
    if (nCount == 0)
        delete this;
    return (ULONG)nCount;
}

STDMETHODIMP CDropSource::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState)
{
    if (fEscapePressed == TRUE)
        return DRAGDROP_S_CANCEL;
    if ((grfKeyState & MK_LBUTTON) != 0)
        return S_OK;
    return DRAGDROP_S_DROP;
}

STDMETHODIMP CDropSource::GiveFeedback(DWORD)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---- The menu object ----

CMenuEx::CMenuEx(HWND hHostWnd, int x, int y)
    : CMenuBase(hHostWnd, x, y), m_nRefCount(1), m_bAcceptData(FALSE), m_nDragIndex(0), m_nDropIndex(-1),
      m_hMemDC(NULL), m_hMemBitmap(NULL), m_nMenuTop(0), m_nMenuHeight(0), m_nMenuWidth(0), m_nSepHeight(0)
{
    // OLE starts when a drag starts (PrepareDrag), not here: most menus are never dragged in, and
    // starting OLE was the costliest step of showing the menu that the user does not see.
}

CMenuEx::~CMenuEx()
{
    RevokeDropTarget();
    StopOle();
}

void CMenuEx::StartOle()
{
    if (m_bOleStarted)
        return;
    ZPROFILE(L"ole init start");
    m_bOleStarted = SUCCEEDED(OleInitialize(NULL));
    ZPROFILE(L"ole init done");
}

void CMenuEx::StopOle()
{
    if (m_bOleStarted)
        OleUninitialize();
    m_bOleStarted = false;
}

// At the first drag in a popup (OnInitMenuPopup revokes what an earlier popup registered).
void CMenuEx::RegisterDropTarget()
{
    if (m_hDropWnd == m_hMenuWnd)
        return;
    RevokeDropTarget();
    // The external lock keeps the object alive for OLE for as long as it is registered.
    CoLockObjectExternal(static_cast<IDropTarget*>(this), TRUE, FALSE);
    RegisterDragDrop(m_hMenuWnd, static_cast<IDropTarget*>(this));
    m_hDropWnd = m_hMenuWnd;
}

void CMenuEx::RevokeDropTarget()
{
    if (m_hDropWnd == NULL)
        return;
    RevokeDragDrop(m_hDropWnd);
    // The creator's reference still counts while the destructor runs, so the releases that
    // revoking and unlocking make never reach 0 and delete the object a second time.
    CoLockObjectExternal(static_cast<IDropTarget*>(this), FALSE, TRUE);
    m_hDropWnd = NULL;
}

STDMETHODIMP CMenuEx::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget))
    {
        *ppv = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = NULL;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMenuEx::AddRef()
{
    return (ULONG)InterlockedIncrement(&m_nRefCount);
}

STDMETHODIMP_(ULONG) CMenuEx::Release()
{
    LONG nCount = InterlockedDecrement(&m_nRefCount);
    if (nCount == 0)
        delete this;
    return (ULONG)nCount;
}

int CMenuEx::OnInitMenuPopup()
{
    // The menu window of the popup being opened; tooltips, item rectangles and drops refer to it.
    m_hMenuWnd = FindWindowW(L"#32768", NULL);
    // A registration of an earlier popup ends here; the first drag in this one registers it.
    RevokeDropTarget();
    return 0;
}

// ---- The drag ----

int CMenuEx::OnMenuDrag(int nPosition)
{
    HideTooltip();
    if (!PrepareDrag(nPosition))
        return 0;
    CDataObject* pData = CreateDragData(nPosition);
    CDropSource* pSource = new CDropSource;
    if (pData != NULL && pSource != NULL)
    {
        DWORD dwEffect = DROPEFFECT_NONE;
        DoDragDrop(pData, pSource, DROPEFFECT_MOVE, &dwEffect);
    }
    if (pData != NULL)
        pData->Release();
    if (pSource != NULL)
        pSource->Release();
    FreeMenuImage();
    return 0;
}

int CMenuEx::PrepareDrag(int nPosition)
{
    RECT rc;
    if (m_hMenuWnd == NULL || m_hMainMenu == NULL || !GetWindowRect(m_hMenuWnd, &rc))
        return 0;
    StartOle();
    RegisterDropTarget();
    m_nMenuTop = rc.top;
    m_nMenuWidth = rc.right - rc.left;
    m_nMenuHeight = rc.bottom - rc.top;
    FreeMenuImage();   // a drag that did not end cleanly must not leak its picture
    SaveMenuImage();
    m_nDragIndex = nPosition;
    m_nDropIndex = -1;
    RECT rcSep;
    if (GetMenuItemRect(m_hMenuWnd, m_hMainMenu, (UINT)(OtherProgramPosition() + 1), &rcSep))
        m_nSepHeight = rcSep.bottom - rcSep.top;
    return 1;
}

CDataObject* CMenuEx::CreateDragData(int nPosition)
{
    // Only an editor item may be dropped: the title, separators and the fixed tail get a format
    // that no drop target of this menu accepts.
    bool bEditor = nPosition > 0 && nPosition < OtherProgramPosition() && !IsSeparator(nPosition);
    FORMATETC format;
    GetMenuDataFormat(bEditor ? TYMED_HGLOBAL : TYMED_NULL, &format);
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = NULL;
    medium.pUnkForRelease = NULL;
    return new CDataObject(&format, &medium);
}

int CMenuEx::SaveMenuImage()
{
    CWindowDC dc(m_hMenuWnd);
    if (dc == NULL)
        return 0;
    // The memory context and its bitmap live until FreeMenuImage, after the drag.
    m_hMemDC = CreateCompatibleDC(dc);
    m_hMemBitmap = CreateCompatibleBitmap(dc, m_nMenuWidth, m_nMenuHeight);
    if (m_hMemDC == NULL || m_hMemBitmap == NULL)
        return 0;
    SelectObject(m_hMemDC, m_hMemBitmap);
    BitBlt(m_hMemDC, 0, 0, m_nMenuWidth, m_nMenuHeight, dc, 0, 0, SRCCOPY);
    return 1;
}

void CMenuEx::RestoreMenuImage(HDC hDC)
{
    if (m_hMemDC == NULL || m_hMemBitmap == NULL)
        return;
    if (hDC != NULL)
    {
        BitBlt(hDC, 0, 0, m_nMenuWidth, m_nMenuHeight, m_hMemDC, 0, 0, SRCCOPY);
        return;
    }
    CWindowDC dc(m_hMenuWnd);
    if (dc != NULL)
        BitBlt(dc, 0, 0, m_nMenuWidth, m_nMenuHeight, m_hMemDC, 0, 0, SRCCOPY);
}

void CMenuEx::FreeMenuImage()
{
    // Deleting the memory context first frees the bitmap from it.
    if (m_hMemDC != NULL)
        DeleteDC(m_hMemDC);
    if (m_hMemBitmap != NULL)
        DeleteObject(m_hMemBitmap);
    m_hMemDC = NULL;
    m_hMemBitmap = NULL;
}

static void DrawStroke(HDC hDC, int x1, int y1, int x2, int y2)
{
    MoveToEx(hDC, x1, y1, NULL);
    LineTo(hDC, x2, y2);
}

void CMenuEx::DrawInsertMark(int y)
{
    CWindowDC dc(m_hMenuWnd);
    if (dc == NULL)
        return;
    RestoreMenuImage(dc);
    int w = m_nMenuWidth;
    // Short ticks at both ends with the default pen, then the line itself.
    DrawStroke(dc, 0, y - 3, 0, y + 3);
    DrawStroke(dc, 1, y - 2, 1, y + 2);
    DrawStroke(dc, w - 7, y - 3, w - 7, y + 3);
    DrawStroke(dc, w - 8, y - 2, w - 8, y + 2);
    CGdiSelect pen(dc, CreatePen(PS_SOLID, 2, GetSysColor(COLOR_MENUTEXT)));
    DrawStroke(dc, 1, y, w - 8, y);
}

// ---- The drop target ----

bool CMenuEx::HasMenuData(IDataObject* pDataObj)
{
    if (pDataObj == NULL)
        return false;
    FORMATETC format;
    GetMenuDataFormat(TYMED_HGLOBAL, &format);
    return pDataObj->QueryGetData(&format) == S_OK;
}

DWORD CMenuEx::GetDropEffect(DWORD grfKeyState, int, int y, DWORD dwOffered)
{
    int h = ItemHeight(), e = GetSystemMetrics(SM_CXEDGE), s = m_nSepHeight;
    int yMenu = y - m_nMenuTop;
    // From the middle of the title to the top third of "Other Program...".
    if (yMenu < h / 2 + e || yMenu > m_nMenuHeight - (3 * h + s + e) + h / 3 - 1)
        return DROPEFFECT_NONE;
    DWORD dwEffect;
    if ((grfKeyState & MK_CONTROL) != 0)
        dwEffect = dwOffered & DROPEFFECT_COPY;
    else if ((grfKeyState & MK_SHIFT) != 0)
        dwEffect = dwOffered & DROPEFFECT_MOVE;
    else
        dwEffect = DROPEFFECT_NONE;
    if (dwEffect == DROPEFFECT_NONE)
    {
        if ((dwOffered & DROPEFFECT_COPY) != 0)
            dwEffect = DROPEFFECT_COPY;
        if ((dwOffered & DROPEFFECT_MOVE) != 0)
            dwEffect = DROPEFFECT_MOVE;
    }
    return dwEffect;
}

STDMETHODIMP CMenuEx::DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    m_bAcceptData = HasMenuData(pDataObj) ? TRUE : FALSE;
    if (pdwEffect != NULL)
        *pdwEffect = m_bAcceptData ? GetDropEffect(grfKeyState, pt.x, pt.y, *pdwEffect) : DROPEFFECT_NONE;
    return S_OK;
}

STDMETHODIMP CMenuEx::DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    if (pdwEffect == NULL)
        return E_INVALIDARG;
    if (!m_bAcceptData)
    {
        *pdwEffect = DROPEFFECT_NONE;
        return S_OK;
    }
    *pdwEffect = GetDropEffect(grfKeyState, pt.x, pt.y, *pdwEffect);
    if (*pdwEffect == DROPEFFECT_NONE)
    {
        m_nDropIndex = -1;
        RestoreMenuImage(NULL);
        return S_OK;
    }
    // Line l lies just below position l. Every line but line 0 lies below the separator under
    // the default slot; above the middle of that separator everything counts as line 0.
    int h = ItemHeight(), e = GetSystemMetrics(SM_CXEDGE), s = m_nSepHeight;
    int yMenu = pt.y - m_nMenuTop;
    int k = FirstListedPosition() - 1;
    int nLine = 0, yLine = h;
    if (yMenu >= e + k * h + s / 2)
    {
        nLine = (yMenu - e - s + h / 2) / h;
        yLine = nLine * h + s;
    }
    if (nLine != m_nDropIndex)
    {
        m_nDropIndex = nLine;
        DrawInsertMark(yLine);
    }
    return S_OK;
}

STDMETHODIMP CMenuEx::DragLeave()
{
    RestoreMenuImage(NULL);
    // The erased line must be drawn again when the cursor comes back to the same place.
    m_nDropIndex = -1;
    return S_OK;
}

STDMETHODIMP CMenuEx::Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    RestoreMenuImage(NULL);
    DWORD dwEffect = DROPEFFECT_NONE;
    if (m_bAcceptData)
    {
        DropMenuItem(pDataObj);
        dwEffect = GetDropEffect(grfKeyState, pt.x, pt.y, pdwEffect != NULL ? *pdwEffect : DROPEFFECT_NONE);
    }
    if (pdwEffect != NULL)
        *pdwEffect = dwEffect;
    return S_OK;
}

HRESULT CMenuEx::DropMenuItem(IDataObject* pDataObj)
{
    if (pDataObj == NULL)
        return E_INVALIDARG;
    FORMATETC format;
    GetMenuDataFormat(TYMED_HGLOBAL, &format);
    HRESULT hr = pDataObj->QueryGetData(&format);
    if (hr != S_OK)
        return hr;
    STGMEDIUM medium = {};
    hr = pDataObj->GetData(&format, &medium);
    if (hr != S_OK)
        return hr;
    DebugLog(L"drag %d drop %d\n", m_nDragIndex, m_nDropIndex);
    ReleaseStgMedium(&medium);

    if (m_nDropIndex == -1)
        return S_OK;
    // The line above the dragged item puts it below the line; a line below it puts it at the
    // line's position, because the items between move up.
    if (m_nDropIndex < m_nDragIndex)
        m_nDropIndex++;
    if (m_nDropIndex == m_nDragIndex)
        return S_OK;

    // The editor's index before the move, and the index of the position where MoveMenuItem leaves
    // it: in the default slot it is index 0; the default editor moved down empties the slot, so
    // the positions below it then map to one index more than with a filled slot.
    int nFrom = GetEditorIndex(m_nDragIndex);
    int nTo = m_nDropIndex - DEFAULT_POSITION;
    if (HasDefaultEditor() && m_nDropIndex != DEFAULT_POSITION && nFrom != 0)
        nTo--;
    DebugLog(L"drag %d drop %d, from %d to %d\n", m_nDragIndex, m_nDropIndex, nFrom, nTo);
    // The store first: it refuses a record without a name as the default editor, and the menu
    // must then stay as the file is.
    if (!m_pConfig->MoveItem(nFrom, nTo))
        return E_FAIL;
    MoveMenuItem(m_nDragIndex, m_nDropIndex);
    // The pressed item keeps no highlight in its new place.
    int nUnhilite = m_nDragIndex == DEFAULT_POSITION ? DEFAULT_POSITION + 1 : m_nDropIndex;
    HiliteMenuItem(m_hMenuWnd, m_hMainMenu, (UINT)nUnhilite, MF_BYPOSITION | MF_UNHILITE);
    // The picture restored over the menu still shows the old order.
    RedrawMenuWindow();
    return S_OK;
}
