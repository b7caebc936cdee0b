#include "remotelist.h"
#include <commctrl.h>
#include <stddef.h>

namespace zt {

namespace {

// LVITEMW as a process whose pointers are P lays it out.
template <typename P>
struct LvItemLayout
{
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    P pszText;
    int cchTextMax;
    int iImage;
    P lParam;
    int iIndent;
    int iGroupId;
    UINT cColumns;
    P puColumns;
    P piColFmt;
    int iGroup;
};
typedef LvItemLayout<DWORD> LvItem32;
typedef LvItemLayout<ULONGLONG> LvItem64;

// The layouts are the headers' own in the build of their bitness...
typedef LvItemLayout<ULONG_PTR> LvItemNative;
static_assert(sizeof(LvItemNative) == sizeof(LVITEMW), "LVITEMW layout");
static_assert(offsetof(LvItemNative, pszText) == offsetof(LVITEMW, pszText), "LVITEMW layout");
static_assert(offsetof(LvItemNative, lParam) == offsetof(LVITEMW, lParam), "LVITEMW layout");
static_assert(offsetof(LvItemNative, iGroup) == offsetof(LVITEMW, iGroup), "LVITEMW layout");
// ...and in the other build as Windows documents it.
static_assert(sizeof(LvItem32) == 60 && offsetof(LvItem32, pszText) == 20 && offsetof(LvItem32, lParam) == 32,
              "32-bit LVITEMW");
static_assert(sizeof(LvItem64) == 88 && offsetof(LvItem64, pszText) == 24 && offsetof(LvItem64, lParam) == 40,
              "64-bit LVITEMW");

template <typename L, typename I>
L ToLayout(const I& item)
{
    L lvi = {};
    lvi.mask = item.mask;
    lvi.iItem = item.iItem;
    lvi.iSubItem = item.iSubItem;
    lvi.state = item.state;
    lvi.stateMask = item.stateMask;
    lvi.pszText = (decltype(lvi.pszText))item.pszText;
    lvi.cchTextMax = item.cchTextMax;
    lvi.iImage = item.iImage;
    lvi.lParam = (decltype(lvi.lParam))item.lParam;
    return lvi;
}

template <typename L, typename I>
void FromLayout(const L& lvi, I* pItem)
{
    pItem->mask = lvi.mask;
    pItem->iItem = lvi.iItem;
    pItem->iSubItem = lvi.iSubItem;
    pItem->state = lvi.state;
    pItem->stateMask = lvi.stateMask;
    pItem->pszText = lvi.pszText;
    pItem->cchTextMax = lvi.cchTextMax;
    pItem->iImage = lvi.iImage;
    // A 32-bit process's LPARAM is signed, as this one's is.
    pItem->lParam = sizeof(lvi.lParam) == 4 ? (LONGLONG)(LONG)lvi.lParam : (LONGLONG)lvi.lParam;
}

const size_t kTextOffset = 1024;
const int kTextCch = 1024;

} // namespace

bool IsWindowOf32BitProcess(HWND hWnd)
{
    BOOL bOwnWow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &bOwnWow64);
    if (sizeof(void*) == 4 && !bOwnWow64)
        return true;   // 32-bit Windows
    DWORD nPid = 0;
    GetWindowThreadProcessId(hWnd, &nPid);
    HANDLE hProc = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, nPid);
    BOOL bWow64 = FALSE;
    bool bKnown = hProc != NULL && IsWow64Process(hProc, &bWow64);
    if (hProc != NULL)
        CloseHandle(hProc);
    // Unknown: take it for one of this program's bitness.
    return bKnown ? bWow64 != FALSE : sizeof(void*) == 4;
}

RemoteList::RemoteList(HWND hList) : m_hList(hList), m_b32(IsWindowOf32BitProcess(hList))
{
    DWORD nPid = 0;
    GetWindowThreadProcessId(hList, &nPid);
    m_hProc = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, nPid);
    if (m_hProc != NULL)
        m_pMem = (BYTE*)VirtualAllocEx(m_hProc, NULL, 8192, MEM_COMMIT, PAGE_READWRITE);
}

RemoteList::~RemoteList()
{
    if (m_pMem != nullptr)
        VirtualFreeEx(m_hProc, m_pMem, 0, MEM_RELEASE);
    if (m_hProc != NULL)
        CloseHandle(m_hProc);
}

void RemoteList::PutItem(const Item& item) const
{
    if (m_b32)
    {
        LvItem32 lvi = ToLayout<LvItem32>(item);
        WriteProcessMemory(m_hProc, m_pMem, &lvi, sizeof(lvi), NULL);
    }
    else
    {
        LvItem64 lvi = ToLayout<LvItem64>(item);
        WriteProcessMemory(m_hProc, m_pMem, &lvi, sizeof(lvi), NULL);
    }
}

RemoteList::Item RemoteList::GetItem() const
{
    Item item;
    if (m_b32)
    {
        LvItem32 lvi = {};
        ReadProcessMemory(m_hProc, m_pMem, &lvi, sizeof(lvi), NULL);
        FromLayout(lvi, &item);
    }
    else
    {
        LvItem64 lvi = {};
        ReadProcessMemory(m_hProc, m_pMem, &lvi, sizeof(lvi), NULL);
        FromLayout(lvi, &item);
    }
    return item;
}

int RemoteList::Count() const { return (int)SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0); }
int RemoteList::Top() const { return (int)SendMessageW(m_hList, LVM_GETTOPINDEX, 0, 0); }
int RemoteList::PerPage() const { return (int)SendMessageW(m_hList, LVM_GETCOUNTPERPAGE, 0, 0); }
int RemoteList::ColumnWidth(int i) const { return (int)SendMessageW(m_hList, LVM_GETCOLUMNWIDTH, i, 0); }

bool RemoteList::Selected(int nRow) const
{
    return SendMessageW(m_hList, LVM_GETITEMSTATE, nRow, LVIS_SELECTED) != 0;
}

std::wstring RemoteList::Text(int nRow, int nSub) const
{
    Item item;
    item.iSubItem = nSub;
    item.pszText = (ULONGLONG)(ULONG_PTR)(m_pMem + kTextOffset);
    item.cchTextMax = kTextCch;
    PutItem(item);
    // The text is zeroed first, so that a request the list did not answer reads as no text.
    WCHAR s[kTextCch] = {};
    WriteProcessMemory(m_hProc, m_pMem + kTextOffset, s, sizeof(s), NULL);
    SendMessageW(m_hList, LVM_GETITEMTEXTW, nRow, (LPARAM)m_pMem);
    ReadProcessMemory(m_hProc, m_pMem + kTextOffset, s, sizeof(s) - sizeof(WCHAR), NULL);
    return s;
}

int RemoteList::Image(int nRow) const
{
    Item item;
    item.mask = LVIF_IMAGE;
    item.iItem = nRow;
    item.iImage = -2;
    PutItem(item);
    SendMessageW(m_hList, LVM_GETITEMW, 0, (LPARAM)m_pMem);
    return GetItem().iImage;
}

LPARAM RemoteList::Param(int nRow) const
{
    Item item;
    item.mask = LVIF_PARAM;
    item.iItem = nRow;
    PutItem(item);
    SendMessageW(m_hList, LVM_GETITEMW, 0, (LPARAM)m_pMem);
    return (LPARAM)GetItem().lParam;
}

std::wstring RemoteList::Names() const
{
    std::wstring s;
    for (int i = 0; i < Count(); i++)
    {
        std::wstring n = Text(i, 0);
        s += n.empty() ? L"_" : n;
    }
    return s;
}

RECT RemoteList::Row(int nRow) const
{
    RECT rc = {LVIR_BOUNDS, 0, 0, 0};
    WriteProcessMemory(m_hProc, m_pMem, &rc, sizeof(rc), NULL);
    SendMessageW(m_hList, LVM_GETITEMRECT, nRow, (LPARAM)m_pMem);
    ReadProcessMemory(m_hProc, m_pMem, &rc, sizeof(rc), NULL);
    MapWindowPoints(m_hList, NULL, (POINT*)&rc, 2);
    return rc;
}

void RemoteList::Select(const std::vector<int>& rows) const
{
    Item item;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    PutItem(item);
    SendMessageW(m_hList, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)m_pMem);
    for (int r : rows)
    {
        item.state = LVIS_SELECTED | (r == rows.front() ? LVIS_FOCUSED : 0);
        PutItem(item);
        SendMessageW(m_hList, LVM_SETITEMSTATE, r, (LPARAM)m_pMem);
    }
}

} // namespace zt
