// Scope holders for kernel handles and COM interface pointers: what a holder has is closed or
// released when it goes, on every path out of the scope, unless it was given up (Detach).
#pragma once
#include <windows.h>
#include "utility.h"

// A kernel handle closed with CloseHandle: a process, a thread, a mutex, a file. NULL and
// INVALID_HANDLE_VALUE (what CreateFile gives on failure, and the current process's pseudo
// handle) both count as none and are never closed. The holder keeps the value it was given, so
// that a CreateFile result still compares with INVALID_HANDLE_VALUE; once closed or detached it
// holds NULL.
class CHandle
{
public:
    explicit CHandle(HANDLE h = NULL) : m_h(h) {}
    ~CHandle() { Close(); }
    operator HANDLE() const { return m_h; }
    bool IsValid() const { return m_h != NULL && m_h != INVALID_HANDLE_VALUE; }
    void Close()
    {
        if (IsValid())
            CloseHandle(m_h);
        m_h = NULL;
    }
    // Closes the handle it held, then holds h.
    void Attach(HANDLE h)
    {
        if (h != m_h)
            Close();
        m_h = h;
    }
    // Gives the handle to the caller, who closes it.
    HANDLE Detach()
    {
        HANDLE h = m_h;
        m_h = NULL;
        return h;
    }
private:
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    HANDLE m_h;
};

// One reference to a COM object, released when the holder goes. The holder takes over the
// reference it is given (a new object's first one, or an out parameter's).
template <class T>
class CComRef
{
public:
    explicit CComRef(T* p = NULL) : m_p(p) {}
    ~CComRef() { Reset(); }
    operator T*() const { return m_p; }
    // Releases the reference now.
    void Reset()
    {
        T* p = m_p;
        m_p = NULL;
        if (p != NULL)
            p->Release();
    }
    // Gives the reference to the caller, who releases it.
    T* Detach()
    {
        T* p = m_p;
        m_p = NULL;
        return p;
    }
    // For an out parameter. A holder that still has a reference would lose it: it is released
    // first, and reported.
    T** operator&()
    {
        if (!ZASSERT(m_p == NULL))
            Reset();
        return &m_p;
    }
private:
    CComRef(const CComRef&) = delete;
    CComRef& operator=(const CComRef&) = delete;
    T* m_p;
};
