// The IUnknown part of the program's small COM objects: the reference count, and an interface
// table of one interface besides IUnknown.
#pragma once
#include <windows.h>
#include <unknwn.h>

// I is the interface the object implements and piid its id. The object starts with one reference,
// the creator's, and only Release deletes it (derived destructors stay protected where they can).
template <class I, const IID* piid>
class CComObject : public I
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *piid))
        {
            *ppv = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)InterlockedIncrement(&m_nRefCount); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG nCount = InterlockedDecrement(&m_nRefCount);
        if (nCount == 0)
            delete this;
        return (ULONG)nCount;
    }

    LONG m_nRefCount;

protected:
    CComObject() : m_nRefCount(1) {}
    virtual ~CComObject() {}
};
