// Scope holders for GDI: a device context, and an object selected into one, are given back when
// the holder goes, in the reverse order of their making, on every path out of the scope.
#pragma once
#include <windows.h>

// A window's device context (GetDC, ReleaseDC); hWnd null gives the screen's.
class CWindowDC
{
public:
    explicit CWindowDC(HWND hWnd) : m_hWnd(hWnd), m_hDC(GetDC(hWnd)) {}
    ~CWindowDC() { if (m_hDC != NULL) ReleaseDC(m_hWnd, m_hDC); }
    operator HDC() const { return m_hDC; }
private:
    CWindowDC(const CWindowDC&) = delete;
    CWindowDC& operator=(const CWindowDC&) = delete;
    HWND m_hWnd;
    HDC m_hDC;
};

// A memory device context compatible with another (CreateCompatibleDC, DeleteDC); may be null.
class CMemoryDC
{
public:
    explicit CMemoryDC(HDC hDC) : m_hDC(CreateCompatibleDC(hDC)) {}
    ~CMemoryDC() { if (m_hDC != NULL) DeleteDC(m_hDC); }
    operator HDC() const { return m_hDC; }
private:
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;
    HDC m_hDC;
};

// Keeps a GDI object (font, bitmap, pen) selected into a device context: selects it on
// construction and puts the previous object back on destruction. It owns the object, and then
// deletes it after restoring (even when it could not be selected), unless bOwn is false, as for a
// stock object or one that a window keeps. A null object, or a null context, is not selected.
class CGdiSelect
{
public:
    CGdiSelect(HDC hDC, HGDIOBJ hObject, bool bOwn = true)
        : m_hDC(hDC), m_hObject(hObject), m_bOwn(bOwn),
          m_hOld(hDC != NULL && hObject != NULL ? SelectObject(hDC, hObject) : NULL) {}
    ~CGdiSelect()
    {
        if (m_hOld != NULL)
            SelectObject(m_hDC, m_hOld);
        if (m_bOwn && m_hObject != NULL)
            DeleteObject(m_hObject);
    }
    HGDIOBJ Get() const { return m_hObject; }
private:
    CGdiSelect(const CGdiSelect&) = delete;
    CGdiSelect& operator=(const CGdiSelect&) = delete;
    HDC m_hDC;
    HGDIOBJ m_hObject;
    bool m_bOwn;
    HGDIOBJ m_hOld;
};
