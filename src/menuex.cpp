// The menu object as OLE drop target, and the data object and drop source of a menu drag.
#include "menuex.h"
#include "config.h"
#include "gdiscope.h"
#include "handlescope.h"
#include "menucommand.h"
#include "utility.h"

// ---- Drag-and-drop objects ----

CLIPFORMAT GetMenuClipFormat()
{
    // Registered once per process; the system gives every process the same number for the name.
    static CLIPFORMAT s_cfMenuItem = 0;
    if (s_cfMenuItem == 0)
        s_cfMenuItem = (CLIPFORMAT)RegisterClipboardFormatW(L"Zorvel menu item");
    return s_cfMenuItem;
}

void GetMenuDataFormat(DWORD nTymed, FORMATETC* pFormat)
{
    pFormat->cfFormat = GetMenuClipFormat();
    pFormat->ptd = NULL;
    pFormat->dwAspect = DVASPECT_CONTENT;
    pFormat->lindex = -1;
    pFormat->tymed = nTymed;
}

CDataObject::CDataObject(const FORMATETC* pFormat, const STGMEDIUM* pMedium)
    : m_Format(*pFormat), m_Medium(*pMedium)
{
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
    : CMenuBase(hHostWnd, x, y), m_bAcceptData(FALSE), m_nDragIndex(0), m_nDropIndex(-1),
      m_hMemDC(NULL), m_hMemBitmap(NULL), m_nMenuHeight(0), m_nMenuWidth(0)
{
    // OLE starts with the first drag (PrepareDrag): most menus are never dragged in, and starting
    // OLE would be the costliest step of showing the menu, for nothing the user sees.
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
    HRESULT hr = RegisterDragDrop(m_hMenuWnd, static_cast<IDropTarget*>(this));
    DebugLog(L"RegisterDragDrop 0x%08X\n", (unsigned)hr);
    if (FAILED(hr))
    {
        // The system may have registered the menu window itself (it then asks the owner for the
        // target with WM_MENUGETOBJECT): that registration is not ours to revoke.
        CoLockObjectExternal(static_cast<IDropTarget*>(this), FALSE, FALSE);
        return;
    }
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

int CMenuEx::OnInitMenuPopup(HMENU hPopup)
{
    // Only the main menu's window counts (tooltips, item rectangles and drops refer to it); the
    // child menu opening over it changes nothing.
    if (hPopup != m_hMainMenu)
        return 0;
    m_hMenuWnd = NULL;
    FindMenuWindow();
    // A registration of an earlier popup ends here; the first drag in this one registers it.
    RevokeDropTarget();
    return 0;
}

// Windows may register the menu window as drop target itself and ask, at every item the cursor
// enters, for the target of that item: it is this object for every item of the main menu.
LRESULT CMenuEx::OnMenuGetObject(MENUGETOBJECTINFO* pInfo)
{
    if (pInfo == NULL || pInfo->riid == NULL || m_hMainMenu == NULL || pInfo->hmenu != m_hMainMenu ||
        !IsEqualIID(*(const IID*)pInfo->riid, IID_IDropTarget))
        return MNGO_NOINTERFACE;
    FindMenuWindow();
    AddRef();   // for the caller, as for any interface handed out
    pInfo->pvObj = static_cast<IDropTarget*>(this);
    return MNGO_NOERROR;
}

// ---- The drag ----

int CMenuEx::OnMenuDrag(int nPosition)
{
    HideTooltip();
    if (!PrepareDrag(nPosition))
        return 0;
    CComRef<CDataObject> pData(CreateDragData(nPosition));
    CComRef<CDropSource> pSource(new CDropSource);
    if (pData != NULL && pSource != NULL)
    {
        DWORD dwEffect = DROPEFFECT_NONE;
        DoDragDrop(pData, pSource, DROPEFFECT_MOVE, &dwEffect);
    }
    FreeMenuImage();
    return 0;
}

int CMenuEx::PrepareDrag(int nPosition)
{
    RECT rc;
    FindMenuWindow();
    if (m_hMenuWnd == NULL || m_hMainMenu == NULL || !GetWindowRect(m_hMenuWnd, &rc))
        return 0;
    StartOle();
    RegisterDropTarget();
    m_nMenuWidth = rc.right - rc.left;
    m_nMenuHeight = rc.bottom - rc.top;
    FreeMenuImage();   // a drag that did not end cleanly must not leak its picture
    SaveMenuImage();
    m_nDragIndex = nPosition;
    m_nDropIndex = -1;
    return 1;
}

CDataObject* CMenuEx::CreateDragData(int nPosition)
{
    // Only an editor item may be dropped: the title, separators and the fixed tail get a format
    // that no drop target of this menu accepts.
    bool bEditor = Layout().IsEditorPosition(nPosition);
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

// The item under a screen point, with its screen rectangle as shown; -1 none. The platform's hit
// test knows how far a menu taller than the screen is scrolled; an item rectangle may be the one
// of the unscrolled menu, and is then moved to where the hit test finds the item's top.
int CMenuEx::ItemAt(POINT pt, RECT* pRect)
{
    if (m_hMenuWnd == NULL || m_hMainMenu == NULL)
        return -1;
    int nPos = MenuItemFromPoint(m_hMenuWnd, m_hMainMenu, pt);
    if (nPos < 0 || !GetMenuItemRect(m_hMenuWnd, m_hMainMenu, (UINT)nPos, pRect))
        return -1;
    if (!PtInRect(pRect, pt))
    {
        POINT ptTop = pt;
        for (int i = pRect->bottom - pRect->top; i > 0; i--)
        {
            ptTop.y--;
            if (MenuItemFromPoint(m_hMenuWnd, m_hMainMenu, ptTop) != nPos)
                break;
        }
        OffsetRect(pRect, 0, ptTop.y + 1 - pRect->top);
    }
    return nPos;
}

// Line l lies just below position l; -1 none. Over an editor the upper half means the line above
// it and the lower half the line below. Line 0 (into the default slot) covers the lower half of
// the title, the default editor and the upper half of the separator under the default slot; the
// top third of "Other Program..." still means the line above it. Gives the line's y in the menu
// window's client area in *pyLine.
int CMenuEx::LineAt(POINT pt, int* pyLine)
{
    RECT rc;
    int nPos = ItemAt(pt, &rc);
    if (nPos < 0)
        return -1;
    int y = pt.y - rc.top, h = rc.bottom - rc.top;
    CMenuLayout layout = Layout();
    int nSlotSeparator = layout.SlotSeparatorPosition();
    int nLine = -1;
    if (nPos == TITLE_POSITION)
        nLine = y >= h / 2 ? 0 : -1;
    else if (nPos < nSlotSeparator)
        nLine = 0;
    else if (nPos == nSlotSeparator)
        nLine = y < h / 2 ? 0 : nPos;
    else if (nPos <= layout.LastEditorPosition())
        nLine = y < h / 2 ? nPos - 1 : nPos;
    else if (nPos == layout.OtherProgramPosition())
        nLine = y < h / 3 ? nPos - 1 : -1;
    if (nLine >= 0 && pyLine != NULL)
    {
        // Items move together when the menu scrolls: the line's item is as far off its platform
        // rectangle as the item under the point.
        RECT rcLine, rcPlatform;
        POINT ptOrigin = {0, 0};
        ClientToScreen(m_hMenuWnd, &ptOrigin);
        *pyLine = 0;
        if (GetMenuItemRect(m_hMenuWnd, m_hMainMenu, (UINT)nPos, &rcPlatform) &&
            GetMenuItemRect(m_hMenuWnd, m_hMainMenu, (UINT)nLine, &rcLine))
            *pyLine = rcLine.bottom + (rc.top - rcPlatform.top) - ptOrigin.y;
    }
    return nLine;
}

DWORD CMenuEx::GetDropEffect(DWORD grfKeyState, int x, int y, DWORD dwOffered)
{
    // From the middle of the title to the top third of "Other Program...".
    POINT pt = {x, y};
    if (LineAt(pt, NULL) < 0)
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

// The effect at the point, and the insertion line there (drawn when it changed).
DWORD CMenuEx::TrackLine(DWORD grfKeyState, POINTL pt, DWORD dwOffered)
{
    if (!m_bAcceptData)
        return DROPEFFECT_NONE;
    DWORD dwEffect = GetDropEffect(grfKeyState, pt.x, pt.y, dwOffered);
    POINT ptScreen = {pt.x, pt.y};
    int yLine = 0;
    int nLine = dwEffect != DROPEFFECT_NONE ? LineAt(ptScreen, &yLine) : -1;
    if (nLine < 0)
    {
        m_nDropIndex = -1;
        RestoreMenuImage(NULL);
        return DROPEFFECT_NONE;
    }
    if (nLine != m_nDropIndex)
    {
        m_nDropIndex = nLine;
        DrawInsertMark(yLine);
    }
    return dwEffect;
}

// Windows, reaching the menu through WM_MENUGETOBJECT, leaves and enters the target at every
// item boundary: entering must show the line at once, as a move over the menu does.
STDMETHODIMP CMenuEx::DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    m_bAcceptData = HasMenuData(pDataObj) ? TRUE : FALSE;
    DWORD dwEffect = TrackLine(grfKeyState, pt, pdwEffect != NULL ? *pdwEffect : DROPEFFECT_NONE);
    if (pdwEffect != NULL)
        *pdwEffect = dwEffect;
    return S_OK;
}

STDMETHODIMP CMenuEx::DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    if (pdwEffect == NULL)
        return E_INVALIDARG;
    *pdwEffect = TrackLine(grfKeyState, pt, *pdwEffect);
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
        // The line where the button was released: a drop may follow an enter without a move.
        POINT ptScreen = {pt.x, pt.y};
        dwEffect = GetDropEffect(grfKeyState, pt.x, pt.y, pdwEffect != NULL ? *pdwEffect : DROPEFFECT_NONE);
        m_nDropIndex = dwEffect != DROPEFFECT_NONE ? LineAt(ptScreen, NULL) : -1;
        DropMenuItem(pDataObj);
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

    // The editor's index before the move, and the index that MoveMenuItem gives it.
    int nFrom = GetEditorIndex(m_nDragIndex);
    int nTo = MoveTargetIndex(m_nDragIndex, m_nDropIndex);
    DebugLog(L"drag %d drop %d, from %d to %d\n", m_nDragIndex, m_nDropIndex, nFrom, nTo);
    // The store first: it refuses a record without a name as the default editor, and the menu
    // must then stay as the file is; so it must when the file cannot be written.
    IniSaveResult nSaved = SaveEdit([&] { return m_pConfig->MoveItem(nFrom, nTo) != 0; });
    if (nSaved == INI_NOT_SAVED)
        OnEditNotSaved();
    if (nSaved != INI_SAVED)
        return E_FAIL;
    bool bHadDefault = HasDefaultEditor();
    MoveMenuItem(m_nDragIndex, m_nDropIndex);
    // The pressed item keeps no highlight in its new place.
    int nUnhilite = m_nDragIndex == DEFAULT_POSITION ? DEFAULT_POSITION + 1 : m_nDropIndex;
    HiliteMenuItem(m_hMenuWnd, m_hMainMenu, (UINT)nUnhilite, MF_BYPOSITION | MF_UNHILITE);
    // The picture restored over the menu still shows the old order.
    RedrawMenuWindow();
    ReshowIfRowsChanged(bHadDefault);
    return S_OK;
}
