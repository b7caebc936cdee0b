// The selection-menu object: the menu logic of CMenuBase plus the OLE drop target. Its owner-drawn
// item records are declared in menuitem.h; this module implements both.
#pragma once
#include <windows.h>
#include <ole2.h>
#include "menubase.h"
#include "menuitem.h"

class CMenuEx : public IDropTarget, public CMenuBase
{
public:
    LONG m_nRefCount;
    BOOL m_bAcceptData;
    int m_nDragIndex;
    int m_nDropIndex;
    HDC m_hMemDC;
    HBITMAP m_hMemBitmap;
    int m_nMenuTop;
    int m_nMenuHeight;
    int m_nMenuWidth;
    int m_nSepHeight;

    CMenuEx(HWND hHostWnd, int x, int y);
    virtual ~CMenuEx();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IDropTarget
    STDMETHODIMP DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    STDMETHODIMP DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    STDMETHODIMP DragLeave() override;
    STDMETHODIMP Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;

    int OnInitMenuPopup();
    int OnMenuDrag(int nPosition);
};
