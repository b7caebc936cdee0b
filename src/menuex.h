// The selection-menu object: the menu logic of CMenuBase plus the OLE drop target, and the data
// object and drop source of a menu drag. Its owner-drawn item records are in menuitem.h.
#pragma once
#include <windows.h>
#include <ole2.h>
#include "comobject.h"
#include "menubase.h"
#include "menuitem.h"

// The data of a menu drag. It carries no payload: its format only tells a drag of an editor item
// of this menu from anything else (the drop target knows the dragged position itself).
class CDataObject : public CComObject<IDataObject, &IID_IDataObject>
{
public:
    CDataObject(const FORMATETC* pFormat, const STGMEDIUM* pMedium);

    // IDataObject
    STDMETHODIMP GetData(FORMATETC* pFormat, STGMEDIUM* pMedium) override;
    STDMETHODIMP GetDataHere(FORMATETC* pFormat, STGMEDIUM* pMedium) override;
    STDMETHODIMP QueryGetData(FORMATETC* pFormat) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* pFormatIn, FORMATETC* pFormatOut) override;
    STDMETHODIMP SetData(FORMATETC* pFormat, STGMEDIUM* pMedium, BOOL fRelease) override;
    STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum) override;
    STDMETHODIMP DAdvise(FORMATETC* pFormat, DWORD advf, IAdviseSink* pSink, DWORD* pdwConnection) override;
    STDMETHODIMP DUnadvise(DWORD dwConnection) override;
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** ppEnum) override;

protected:
    ~CDataObject() override {}   // only Release deletes

private:
    bool Offers(const FORMATETC* pFormat) const;
    FORMATETC m_Format;   // owned copies of the descriptions given
    STGMEDIUM m_Medium;
};

// The drag source of a menu drag: left button down continues, up drops, Esc cancels.
class CDropSource : public CComObject<IDropSource, &IID_IDropSource>
{
public:
    // IDropSource
    STDMETHODIMP QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override;
    STDMETHODIMP GiveFeedback(DWORD dwEffect) override;

protected:
    ~CDropSource() override {}   // only Release deletes
};

// The clipboard format of a menu drag, registered for Zorvel alone ("Zorvel menu item"): no other
// program's drop target takes a menu drag for text, and no other program's data is dropped here.
CLIPFORMAT GetMenuClipFormat();
// The format of a menu drag: the menu's own clipboard format for the content, with the medium type
// given (TYMED_HGLOBAL for an editor item, TYMED_NULL for anything that must not be dropped).
void GetMenuDataFormat(DWORD nTymed, FORMATETC* pFormat);

class CMenuEx : public CComObject<IDropTarget, &IID_IDropTarget>, public CMenuBase
{
public:
    BOOL m_bAcceptData;
    int m_nDragIndex;
    int m_nDropIndex;
    HDC m_hMemDC;
    HBITMAP m_hMemBitmap;
    int m_nMenuHeight;
    int m_nMenuWidth;

    CMenuEx(HWND hHostWnd, int x, int y);
    ~CMenuEx() override;

    // IDropTarget
    STDMETHODIMP DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    STDMETHODIMP DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    STDMETHODIMP DragLeave() override;
    STDMETHODIMP Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;

    // A popup menu opens: for the main menu, find its window and end the drop-target
    // registration of an earlier window.
    int OnInitMenuPopup(HMENU hPopup);
    // WM_MENUGETOBJECT: this object as the drop target of every item of the main menu
    // (MNGO_NOERROR, with a reference for the caller); MNGO_NOINTERFACE for anything else.
    LRESULT OnMenuGetObject(MENUGETOBJECTINFO* pInfo);
    // Runs the whole drag of the item at the position, inside the menu's tracking; gives 0.
    int OnMenuDrag(int nPosition);
    // The drag's first steps: starts OLE and registers the open menu window as drop target (at
    // the first drag in that window), measures the window, saves its picture and resets the
    // indexes. Gives 0 when no menu window is open.
    int PrepareDrag(int nPosition);
    // The data object of a drag of the item at the position, with one reference for the caller.
    CDataObject* CreateDragData(int nPosition);

    int SaveMenuImage();
    void RestoreMenuImage(HDC hDC);
    void FreeMenuImage();
    void DrawInsertMark(int y);
    bool HasMenuData(IDataObject* pDataObj);
    DWORD GetDropEffect(DWORD grfKeyState, int x, int y, DWORD dwOffered);
    int ItemAt(POINT pt, RECT* pRect);
    int LineAt(POINT pt, int* pyLine);
    DWORD TrackLine(DWORD grfKeyState, POINTL pt, DWORD dwOffered);
    HRESULT DropMenuItem(IDataObject* pDataObj);

private:
    // OLE for this thread, and the drop-target registration on the open menu window: kept apart
    // so that when OLE starts can change without touching the drag.
    void StartOle();
    void StopOle();
    void RegisterDropTarget();
    void RevokeDropTarget();

    bool m_bOleStarted = false;   // OleInitialize succeeded on this thread
    HWND m_hDropWnd = NULL;       // the menu window registered as drop target, or null
};
