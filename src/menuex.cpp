// STUB
#include "menuex.h"
void OnMeasureItem(MEASUREITEMSTRUCT*) {}
void OnDrawItem(DRAWITEMSTRUCT*) {}
CMenuEx::CMenuEx(HWND, int, int) : CMenuBase(NULL, 0, 0) {}
CMenuEx::~CMenuEx() {}
CMenuBase::CMenuBase(HWND, int, int) {}
CMenuBase::~CMenuBase() {}
STDMETHODIMP CMenuEx::QueryInterface(REFIID, void**) { return E_NOINTERFACE; }
STDMETHODIMP_(ULONG) CMenuEx::AddRef() { return 1; }
STDMETHODIMP_(ULONG) CMenuEx::Release() { return 1; }
STDMETHODIMP CMenuEx::DragEnter(IDataObject*, DWORD, POINTL, DWORD*) { return S_OK; }
STDMETHODIMP CMenuEx::DragOver(DWORD, POINTL, DWORD*) { return S_OK; }
STDMETHODIMP CMenuEx::DragLeave() { return S_OK; }
STDMETHODIMP CMenuEx::Drop(IDataObject*, DWORD, POINTL, DWORD*) { return S_OK; }
int CMenuEx::OnInitMenuPopup() { return 0; }
int CMenuEx::OnMenuDrag(int) { return 0; }
