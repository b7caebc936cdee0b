// The menu object as OLE drop target, and the data object and drop source of a menu drag.
#include "menuex.h"
#include "gdiscope.h"
#include "utility.h"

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
