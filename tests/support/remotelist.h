// The list view of another process, read and set with LVM_ messages whose structures lie in
// that process's memory, laid out as that process lays them out: a 64-bit test program may
// drive the 32-bit Zorvel.exe, whose LVITEMW has 4-byte pointers (implemented in remotelist.cpp).
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace zt {

// Whether the process that owns the window is a 32-bit one (on 32-bit Windows every one is).
bool IsWindowOf32BitProcess(HWND hWnd);

class RemoteList
{
public:
    explicit RemoteList(HWND hList);
    ~RemoteList();
    RemoteList(const RemoteList&) = delete;
    RemoteList& operator=(const RemoteList&) = delete;

    bool Ok() const { return m_pMem != nullptr; }
    bool Is32Bit() const { return m_b32; }
    int Count() const;
    int Top() const;
    int PerPage() const;
    bool Selected(int nRow) const;
    std::wstring Text(int nRow, int nSub) const;
    int Image(int nRow) const;
    LPARAM Param(int nRow) const;
    // Row names, "_" for an empty one.
    std::wstring Names() const;
    // Screen rectangle of a row.
    RECT Row(int nRow) const;
    // Only these rows selected; the first of them focused.
    void Select(const std::vector<int>& rows) const;
    int ColumnWidth(int i) const;

private:
    // One LVITEMW in the target's layout: the fields these requests use.
    struct Item
    {
        UINT mask = 0;
        int iItem = 0, iSubItem = 0;
        UINT state = 0, stateMask = 0;
        ULONGLONG pszText = 0;   // an address in the target
        int cchTextMax = 0;
        int iImage = 0;
        LONGLONG lParam = 0;
    };
    void PutItem(const Item& item) const;
    Item GetItem() const;

    HWND m_hList;
    HANDLE m_hProc = NULL;
    BYTE* m_pMem = nullptr;
    bool m_b32 = false;
};

} // namespace zt
