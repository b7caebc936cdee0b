// Reordering editors by dragging them in the open menu, in this process: the main menu is tracked
// for real (so the host window registers the menu window as drop target), and the drop target is
// called through its OLE interface with points over the menu's items, as OLE's drag loop calls it.
#include "heldinput.h"
#include "menufixture.h"
#include <functional>

namespace {

using zt::Editor;
using Picture = std::vector<std::wstring>;

using zt::WithFixed;

// Positions: 0 title, 1 D, 2 separator, 3 A, 4 B, 5 C, 6 E, 7 "Other Program...", 8 separator,
// 9 "Settings...", 10 "About Zorvel for TC...".
const std::vector<zt::EditorDef> kFive = {Editor(L"D"), Editor(L"A"), Editor(L"B"), Editor(L"C"), Editor(L"E")};
// Positions: 0 title, 1 separator, 2 A, 3 B, 4 C, 5 E, 6 "Other Program...".
const std::vector<zt::EditorDef> kNoDefault = {Editor(L""), Editor(L"A"), Editor(L"B"), Editor(L"C"), Editor(L"E")};

const UINT kInsideTimer = 0x5A17;
const UINT kScrollTimer = 0x5A18;
std::function<void()>* g_pInside = nullptr;

// Up from no highlight selects the last item; a menu taller than the screen scrolls to it.
void CALLBACK ScrollToTheEnd(HWND hWnd, UINT, UINT_PTR nId, DWORD)
{
    KillTimer(hWnd, nId);
    PostMessageW(hWnd, WM_KEYDOWN, VK_UP, 1);
    PostMessageW(hWnd, WM_KEYUP, VK_UP, 0xC0000001);
}

void CALLBACK RunInside(HWND hWnd, UINT, UINT_PTR nId, DWORD)
{
    KillTimer(hWnd, nId);
    std::function<void()>* pFn = g_pInside;
    g_pInside = nullptr;
    if (pFn != nullptr)
        (*pFn)();
    EndMenu();
    PostMessageW(hWnd, WM_NULL, 0, 0);
}

class DragDropTest : public zt::MenuFixture
{
protected:
    // Runs the function on this thread inside the tracking of the main menu, once its window is
    // open and painted, then ends the menu. Gives whether it ran.
    bool InsideMenu(const std::function<void()>& fn, bool bScrollToEnd = false)
    {
        bool bRan = false;
        std::function<void()> body = [&] {
            if (Menu().m_hMenuWnd == NULL || !IsWindowVisible(Menu().m_hMenuWnd))
                return;
            UpdateWindow(Menu().m_hMenuWnd);
            bRan = true;
            fn();
        };
        g_pInside = &body;
        SetForegroundWindow(g_hHostWnd);
        if (bScrollToEnd)
            SetTimer(g_hHostWnd, kScrollTimer, 100, ScrollToTheEnd);
        SetTimer(g_hHostWnd, kInsideTimer, bScrollToEnd ? 600 : 150, RunInside);
        TrackPopupMenu(Menu().m_hMainMenu, TPM_RETURNCMD | TPM_RECURSE, 200, 150, 0, g_hHostWnd, NULL);
        KillTimer(g_hHostWnd, kInsideTimer);
        KillTimer(g_hHostWnd, kScrollTimer);
        g_pInside = nullptr;
        return bRan;
    }
    RECT ItemRect(int nPosition)
    {
        RECT rc = {};
        EXPECT_TRUE(GetMenuItemRect(Menu().m_hMenuWnd, Menu().m_hMainMenu, (UINT)nPosition, &rc));
        return rc;
    }
    // A screen point at a fraction of the item's height, in the middle of its width.
    POINTL At(int nPosition, double fHeight)
    {
        RECT rc = ItemRect(nPosition);
        return POINTL{(rc.left + rc.right) / 2, rc.top + (LONG)((rc.bottom - rc.top) * fHeight)};
    }
    // The screen rectangle of an item as the open menu shows it, found by the platform's hit test
    // down the middle of the menu window (it knows how far the menu is scrolled); empty when the
    // item is not shown.
    RECT ShownRect(int nPosition)
    {
        RECT rcWindow, rc = {0, 0, 0, 0};
        GetWindowRect(Menu().m_hMenuWnd, &rcWindow);
        POINT pt = {(rcWindow.left + rcWindow.right) / 2, rcWindow.top};
        for (; pt.y < rcWindow.bottom; pt.y++)
        {
            if (MenuItemFromPoint(Menu().m_hMenuWnd, Menu().m_hMainMenu, pt) != nPosition)
                continue;
            if (rc.bottom == 0)
                rc = RECT{rcWindow.left, pt.y, rcWindow.right, pt.y + 1};
            rc.bottom = pt.y + 1;
        }
        return rc;
    }
    POINTL ShownAt(int nPosition, double fHeight)
    {
        RECT rc = ShownRect(nPosition);
        return POINTL{(rc.left + rc.right) / 2, rc.top + (LONG)((rc.bottom - rc.top) * fHeight)};
    }
    // Whether the insertion line is drawn at screen y (or the pixel above) in the menu's middle. Read
    // from the menu window's own picture: this Wine copies it to the screen only later.
    bool LineDrawnAt(int y)
    {
        HWND hMenuWnd = Menu().m_hMenuWnd;
        RECT rcClient;
        GetClientRect(hMenuWnd, &rcClient);
        POINT pt = {0, y};
        ScreenToClient(hMenuWnd, &pt);
        pt.x = rcClient.right / 2;
        HDC hDC = GetDC(hMenuWnd);
        COLORREF crLine = GetSysColor(COLOR_MENUTEXT);
        bool bShown = GetPixel(hDC, pt.x, pt.y) == crLine || GetPixel(hDC, pt.x, pt.y - 1) == crLine;
        ReleaseDC(hMenuWnd, hDC);
        return bShown;
    }
    IDropTarget* Target() { return static_cast<IDropTarget*>(&Menu()); }
    static std::vector<std::wstring> DragLogLines()
    {
        std::vector<std::wstring> lines;
        std::wstring log = zt::ReadLog();
        size_t pos = 0;
        while ((pos = log.find(L"drag ", pos)) != std::wstring::npos)
        {
            size_t end = log.find(L"\r\n", pos);
            lines.push_back(log.substr(pos, end - pos));
            pos = end;
        }
        return lines;
    }
};

// OLE starts, and the menu window becomes a drop target, when a drag starts: a menu that is only
// looked at starts no OLE. A menu shown again has a new window, which its first drag registers.
TEST_F(DragDropTest, TheFirstDragInAMenuWindowRegistersItAsDropTarget)
{
    Load(kFive);
    for (int nShown = 0; nShown < 2; nShown++)
    {
        HWND hMenuWnd = NULL;
        HANDLE hBefore = NULL, hAfter = NULL;
        ASSERT_TRUE(InsideMenu([&] {
            hMenuWnd = Menu().m_hMenuWnd;
            hBefore = GetPropW(hMenuWnd, L"OleDropTargetInterface");
            ASSERT_EQ(1, Menu().PrepareDrag(4));
            hAfter = GetPropW(hMenuWnd, L"OleDropTargetInterface");
            Menu().FreeMenuImage();
        }));
        EXPECT_NE(nullptr, hMenuWnd);
        EXPECT_EQ(nullptr, hBefore) << "a drop target before any drag, showing " << nShown;
        EXPECT_NE(nullptr, hAfter) << "no drop target registered when the drag started, showing " << nShown;
    }
}

// ---- The insertion line and the effect over every row of the menu ----

struct RowCase
{
    const char* pszName;
    bool bDefault;      // kFive, else kNoDefault
    int nPosition;      // the row under the cursor...
    double fHeight;     // ...at this fraction of its height
    int nLine;          // the insertion line expected, -1 none (and no effect)
};
ZT_PRINT_AS_NAME(RowCase)

class DragRowTest : public DragDropTest, public ::testing::WithParamInterface<RowCase> {};

// Ctrl and Shift held change nothing: the drag offers move only.
TEST_P(DragRowTest, LineAndEffectFollowTheCursor)
{
    const RowCase& c = GetParam();
    Load(c.bDefault ? kFive : kNoDefault);
    ASSERT_TRUE(InsideMenu([&] {
        const int nDrag = 4;
        ASSERT_EQ(1, Menu().PrepareDrag(nDrag));
        IDataObject* pData = Menu().CreateDragData(nDrag);
        ASSERT_NE(nullptr, pData);
        DWORD dwEffect = DROPEFFECT_MOVE;
        EXPECT_EQ(S_OK, Target()->DragEnter(pData, MK_LBUTTON, At(nDrag, 0.5), &dwEffect));
        EXPECT_EQ((DWORD)DROPEFFECT_MOVE, dwEffect) << "over the dragged item itself";
        for (DWORD keys : {0ul, (DWORD)MK_CONTROL, (DWORD)MK_SHIFT, (DWORD)(MK_CONTROL | MK_SHIFT)})
        {
            dwEffect = DROPEFFECT_MOVE;
            EXPECT_EQ(S_OK, Target()->DragOver(MK_LBUTTON | keys, At(c.nPosition, c.fHeight), &dwEffect));
            EXPECT_EQ(c.nLine, Menu().m_nDropIndex) << "keys " << keys;
            EXPECT_EQ((DWORD)(c.nLine < 0 ? DROPEFFECT_NONE : DROPEFFECT_MOVE), dwEffect) << "keys " << keys;
        }
        EXPECT_EQ(S_OK, Target()->DragLeave());
        EXPECT_EQ(-1, Menu().m_nDropIndex);
        pData->Release();
        Menu().FreeMenuImage();
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DragRowTest,
    ::testing::Values(RowCase{"TitleUpperHalf", true, 0, 0.2, -1},
                      RowCase{"TitleLowerHalf", true, 0, 0.8, 0},
                      RowCase{"DefaultEditor", true, 1, 0.5, 0},
                      RowCase{"SeparatorUpperHalf", true, 2, 0.2, 0},
                      RowCase{"SeparatorLowerHalf", true, 2, 0.8, 2},
                      RowCase{"OrdinaryUpperHalf", true, 5, 0.25, 4},
                      RowCase{"OrdinaryLowerHalf", true, 5, 0.75, 5},
                      RowCase{"LastEditorLowerHalf", true, 6, 0.75, 6},
                      RowCase{"OtherProgramTopThird", true, 7, 0.15, 6},
                      RowCase{"OtherProgramMiddle", true, 7, 0.5, -1},
                      RowCase{"Settings", true, 9, 0.5, -1},
                      RowCase{"About", true, 10, 0.9, -1},
                      RowCase{"EmptySlotTitleLowerHalf", false, 0, 0.8, 0},
                      RowCase{"EmptySlotSeparatorUpperHalf", false, 1, 0.2, 0},
                      RowCase{"EmptySlotSeparatorLowerHalf", false, 1, 0.8, 1},
                      RowCase{"EmptySlotFirstEditorUpperHalf", false, 2, 0.25, 1},
                      RowCase{"EmptySlotFirstEditorLowerHalf", false, 2, 0.75, 2},
                      RowCase{"EmptySlotOtherProgramTopThird", false, 6, 0.15, 5}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.pszName); });

// ---- Drops: the menu and the INI file ----

enum DataKind { MENU_DATA, FOREIGN_DATA, FOREIGN_TEXT };

struct DropCase
{
    const char* pszName;
    bool bDefault;
    int nDrag;
    DataKind eData;
    int nPosition;
    double fHeight;
    DWORD dwEffect;                 // the effect Drop answers
    Picture expected;               // the menu afterwards (before the fixed tail)
    std::vector<std::wstring> ini;  // the INI file's names afterwards; empty: not written at all
    std::vector<std::wstring> log;  // the log lines of the drop
};
ZT_PRINT_AS_NAME(DropCase)

class DragDropCaseTest : public DragDropTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DragDropCaseTest, DropMovesMenuAndIniAlike)
{
    const DropCase& c = GetParam();
    Load(c.bDefault ? kFive : kNoDefault);
    std::string sIniBefore = zt::ReadBytes(m_ini.Ini());
    zt::ClearLog();
    ASSERT_TRUE(InsideMenu([&] {
        ASSERT_EQ(1, Menu().PrepareDrag(c.nDrag));
        IDataObject* pData = nullptr;
        if (c.eData == MENU_DATA)
            pData = Menu().CreateDragData(c.nDrag);
        else
        {
            // Text of another program: a format that is not the menu's.
            FORMATETC format = {(CLIPFORMAT)(c.eData == FOREIGN_TEXT ? CF_TEXT : CF_UNICODETEXT), NULL,
                                DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            STGMEDIUM medium = {};
            medium.tymed = TYMED_HGLOBAL;
            pData = new CDataObject(&format, &medium);
        }
        ASSERT_NE(nullptr, pData);
        DWORD dwEffect = DROPEFFECT_MOVE;
        Target()->DragEnter(pData, MK_LBUTTON, At(c.nDrag, 0.5), &dwEffect);
        POINTL pt = At(c.nPosition, c.fHeight);
        dwEffect = DROPEFFECT_MOVE;
        Target()->DragOver(MK_LBUTTON, pt, &dwEffect);
        dwEffect = DROPEFFECT_MOVE;
        EXPECT_EQ(S_OK, Target()->Drop(pData, 0, pt, &dwEffect));
        EXPECT_EQ(c.dwEffect, dwEffect);
        pData->Release();
        Menu().FreeMenuImage();
    }));
    EXPECT_EQ(WithFixed(c.expected), Pic());
    if (c.ini.empty())
        EXPECT_EQ(sIniBefore, zt::ReadBytes(m_ini.Ini())) << "nothing is written";
    else
        EXPECT_EQ(c.ini, m_ini.Names());
    EXPECT_EQ(c.log, DragLogLines());
}

const Picture kFiveBefore = {L"T:report.txt", L"100:D*", L"-", L"101:A", L"102:B", L"103:C", L"104:E"};

INSTANTIATE_TEST_SUITE_P(
    Drops, DragDropCaseTest,
    ::testing::Values(
        DropCase{"OntoTheLineBelowThirdPosition", true, 6, MENU_DATA, 3, 0.75, DROPEFFECT_MOVE,
                 {L"T:report.txt", L"100:D*", L"-", L"101:A", L"102:E", L"103:B", L"104:C"},
                 {L"D", L"A", L"E", L"B", L"C"},
                 {L"drag 6 drop 3", L"drag 6 drop 4, from 4 to 2"}},
        DropCase{"OntoTheTitleLowerHalf", true, 5, MENU_DATA, 0, 0.8, DROPEFFECT_MOVE,
                 {L"T:report.txt", L"100:C*", L"-", L"101:D", L"102:A", L"103:B", L"104:E"},
                 {L"C", L"D", L"A", L"B", L"E"},
                 {L"drag 5 drop 0", L"drag 5 drop 1, from 3 to 0"}},
        DropCase{"OntoTheDefaultEditor", true, 5, MENU_DATA, 1, 0.5, DROPEFFECT_MOVE,
                 {L"T:report.txt", L"100:C*", L"-", L"101:D", L"102:A", L"103:B", L"104:E"},
                 {L"C", L"D", L"A", L"B", L"E"},
                 {L"drag 5 drop 0", L"drag 5 drop 1, from 3 to 0"}},
        DropCase{"DefaultDownLeavesTheSlotEmpty", true, 1, MENU_DATA, 4, 0.75, DROPEFFECT_MOVE,
                 {L"T:report.txt", L"-", L"101:A", L"102:B", L"103:D", L"104:C", L"105:E"},
                 {L"", L"A", L"B", L"D", L"C", L"E"},
                 {L"drag 1 drop 4", L"drag 1 drop 4, from 0 to 3"}},
        DropCase{"IntoTheEmptySlot", false, 5, MENU_DATA, 0, 0.8, DROPEFFECT_MOVE,
                 {L"T:report.txt", L"100:E*", L"-", L"101:A", L"102:B", L"103:C"},
                 {L"E", L"A", L"B", L"C"},
                 {L"drag 5 drop 0", L"drag 5 drop 1, from 4 to 0"}},
        DropCase{"EmptySlotOrdinaryDown", false, 2, MENU_DATA, 4, 0.75, DROPEFFECT_MOVE,
                 {L"T:report.txt", L"-", L"101:B", L"102:C", L"103:A", L"104:E"},
                 {L"", L"B", L"C", L"A", L"E"},
                 {L"drag 2 drop 4", L"drag 2 drop 4, from 1 to 3"}},
        DropCase{"TopThirdOfOtherProgramMakesItLast", true, 3, MENU_DATA, 7, 0.15, DROPEFFECT_MOVE,
                 {L"T:report.txt", L"100:D*", L"-", L"101:B", L"102:C", L"103:E", L"104:A"},
                 {L"D", L"B", L"C", L"E", L"A"},
                 {L"drag 3 drop 6", L"drag 3 drop 6, from 1 to 4"}},
        DropCase{"LineJustAboveItself", true, 4, MENU_DATA, 4, 0.25, DROPEFFECT_MOVE, kFiveBefore, {},
                 {L"drag 4 drop 3"}},
        DropCase{"LineJustBelowItself", true, 4, MENU_DATA, 4, 0.75, DROPEFFECT_MOVE, kFiveBefore, {},
                 {L"drag 4 drop 4"}},
        DropCase{"OutsideTheBand", true, 4, MENU_DATA, 9, 0.5, DROPEFFECT_NONE, kFiveBefore, {},
                 {L"drag 4 drop -1"}},
        DropCase{"SettingsCannotBeDragged", true, 9, MENU_DATA, 4, 0.75, DROPEFFECT_NONE, kFiveBefore, {}, {}},
        DropCase{"TitleCannotBeDragged", true, 0, MENU_DATA, 4, 0.75, DROPEFFECT_NONE, kFiveBefore, {}, {}},
        DropCase{"AnotherFormatIsRefused", true, 4, FOREIGN_DATA, 6, 0.75, DROPEFFECT_NONE, kFiveBefore, {}, {}},
        DropCase{"PlainTextIsRefused", true, 4, FOREIGN_TEXT, 6, 0.75, DROPEFFECT_NONE, kFiveBefore, {}, {}}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.pszName); });

// ---- The menu window and the ways Windows reaches the drop target ----

// Another "#32768" window may lie above the menu's own when it opens (another program's menu, or
// one made just then): the menu takes the window that shows its main menu.
HWND g_hDecoy = NULL;

LRESULT CALLBACK MakeDecoyBeforeInitMenuPopup(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* p = (const CWPSTRUCT*)lParam;
    if (nCode == HC_ACTION && p != nullptr && p->message == WM_INITMENUPOPUP && g_hDecoy == NULL)
        g_hDecoy = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"#32768", L"", WS_POPUP, 0, 0, 10, 10, NULL,
                                   NULL, NULL, NULL);
    return CallNextHookEx(NULL, nCode, wParam, lParam);
}

TEST_F(DragDropTest, TheMenuWindowIsTheOneShowingTheMainMenu)
{
    Load(kFive);
    g_hDecoy = NULL;
    HHOOK hHook = SetWindowsHookExW(WH_CALLWNDPROC, MakeDecoyBeforeInitMenuPopup, NULL, GetCurrentThreadId());
    ASSERT_NE(nullptr, hHook);
    HWND hSeen = NULL, hOwn = NULL;
    bool bRan = InsideMenu([&] {
        hSeen = Menu().m_hMenuWnd;
        for (HWND h : zt::FindMenuWindows(GetCurrentProcessId()))
            if ((HMENU)SendMessageW(h, MN_GETHMENU, 0, 0) == Menu().m_hMainMenu)
                hOwn = h;
    });
    UnhookWindowsHookEx(hHook);
    ASSERT_NE(nullptr, g_hDecoy) << "no other menu window could be made";
    DestroyWindow(g_hDecoy);
    EXPECT_TRUE(bRan) << "the menu did not find its open window";
    EXPECT_NE(nullptr, hOwn);
    EXPECT_EQ(hOwn, hSeen);
    EXPECT_NE(g_hDecoy, hSeen);
    g_hDecoy = NULL;
}

// A drop target of its own, standing for the one the system may register on the menu window.
class OtherDropTarget : public IDropTarget
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget))
        {
            *ppv = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)++m_nRefs; }
    STDMETHODIMP_(ULONG) Release() override { return (ULONG)--m_nRefs; }
    STDMETHODIMP DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    STDMETHODIMP DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    STDMETHODIMP DragLeave() override { return S_OK; }
    STDMETHODIMP Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    int m_nRefs = 1;
};

// Windows' menu may register its window as drop target itself. The menu's own registration then
// fails: the result is logged, and the system's registration is never revoked by the menu.
TEST_F(DragDropTest, ARegistrationOfTheSystemIsLoggedAndLeftAlone)
{
    Load(kFive);
    zt::ClearLog();
    ASSERT_TRUE(SUCCEEDED(OleInitialize(NULL)));
    OtherDropTarget other;
    HANDLE hOther = NULL, hAfterDrag = NULL, hAfterReopen = NULL;
    ASSERT_TRUE(InsideMenu([&] {
        HWND hMenuWnd = Menu().m_hMenuWnd;
        ASSERT_EQ(S_OK, RegisterDragDrop(hMenuWnd, &other));
        hOther = GetPropW(hMenuWnd, L"OleDropTargetInterface");
        ASSERT_EQ(1, Menu().PrepareDrag(4));
        Menu().FreeMenuImage();
        hAfterDrag = GetPropW(hMenuWnd, L"OleDropTargetInterface");
        // What the menu registered ends when its popup opens again.
        SendMessageW(g_hHostWnd, WM_INITMENUPOPUP, (WPARAM)Menu().m_hMainMenu, 0);
        hAfterReopen = GetPropW(hMenuWnd, L"OleDropTargetInterface");
        RevokeDragDrop(hMenuWnd);
    }));
    OleUninitialize();
    EXPECT_NE(nullptr, hOther);
    EXPECT_EQ(hOther, hAfterDrag);
    EXPECT_EQ(hOther, hAfterReopen) << "the menu revoked a registration that was not its own";
    EXPECT_NE(std::wstring::npos, zt::ReadLog().find(L"RegisterDragDrop 0x80040101")) << zt::ToUtf8(zt::ReadLog());
}

// Windows asks the owner with WM_MENUGETOBJECT for the drop target of the item under the cursor,
// then leaves and enters that target at every item boundary, and may drop right after entering.
// This Wine never asks: the test asks as Windows does and drives the target it is given. Eps
// (position 6) dropped on the lower half of Alpha (3) lands at position 4.
TEST_F(DragDropTest, TheTargetGivenForEachItemShowsTheLineAndTakesTheDrop)
{
    Load(kFive);
    Menu().LoadChildMenu();
    zt::ClearLog();
    ASSERT_TRUE(InsideMenu([&] {
        auto Ask = [&](UINT nPos, HMENU hMenu, const IID& iid, IDropTarget** ppTarget) {
            MENUGETOBJECTINFO info = {};
            info.dwFlags = MNGOF_BOTTOMGAP;
            info.uPos = nPos;
            info.hmenu = hMenu;
            info.riid = (PVOID)&iid;
            LRESULT nResult = SendMessageW(g_hHostWnd, WM_MENUGETOBJECT, 0, (LPARAM)&info);
            *ppTarget = (IDropTarget*)info.pvObj;
            return nResult;
        };
        IDropTarget* pTarget = nullptr;
        EXPECT_EQ(MNGO_NOINTERFACE, Ask(3, Menu().m_hMainMenu, IID_IDataObject, &pTarget));
        EXPECT_EQ(MNGO_NOINTERFACE, Ask(3, Menu().m_hChildMenu, IID_IDropTarget, &pTarget));
        ASSERT_EQ(1, Menu().PrepareDrag(6));
        LONG nRefsBefore = Menu().m_nRefCount;
        IDataObject* pData = Menu().CreateDragData(6);
        ASSERT_NE(nullptr, pData);
        for (int nPos : {5, 4, 3})
        {
            ASSERT_EQ(MNGO_NOERROR, Ask((UINT)nPos, Menu().m_hMainMenu, IID_IDropTarget, &pTarget)) << nPos;
            ASSERT_EQ(Target(), pTarget);
            DWORD dwEffect = DROPEFFECT_MOVE;
            EXPECT_EQ(S_OK, pTarget->DragEnter(pData, MK_LBUTTON, At(nPos, 0.75), &dwEffect));
            EXPECT_EQ((DWORD)DROPEFFECT_MOVE, dwEffect);
            EXPECT_EQ(nPos, Menu().m_nDropIndex) << "no line after entering at position " << nPos;
            if (nPos != 3)
                EXPECT_EQ(S_OK, pTarget->DragLeave());
            else
            {
                dwEffect = DROPEFFECT_MOVE;
                EXPECT_EQ(S_OK, pTarget->Drop(pData, 0, At(nPos, 0.75), &dwEffect));
                EXPECT_EQ((DWORD)DROPEFFECT_MOVE, dwEffect);
            }
            pTarget->Release();
        }
        pData->Release();
        Menu().FreeMenuImage();
        EXPECT_EQ(nRefsBefore, Menu().m_nRefCount) << "a reference handed out did not come back";
    }));
    EXPECT_EQ(WithFixed({L"T:report.txt", L"100:D*", L"-", L"101:A", L"102:E", L"103:B", L"104:C"}), Pic());
    EXPECT_EQ((std::vector<std::wstring>{L"D", L"A", L"E", L"B", L"C"}), m_ini.Names());
}

// ---- A menu that scrolls ----

// More editors than the screen holds: the platform scrolls the menu, and the line and the drop
// follow the items as shown. 60 editors on the 800-pixel screen, scrolled to the end; E<k> stands
// at position k + 2 (E0, the default editor, at 1). E56 dropped on the lower half of E50 lands
// below it.
TEST_F(DragDropTest, ScrolledMenuDropsWhereTheLineShows)
{
    ASSERT_LE(GetSystemMetrics(SM_CYSCREEN), 800) << "the menu must be taller than the screen";
    std::vector<zt::EditorDef> editors;
    std::vector<std::wstring> names;
    for (int k = 0; k < 60; k++)
    {
        editors.push_back(Editor(L"E" + std::to_wstring(k)));
        names.push_back(L"E" + std::to_wstring(k));
    }
    Load(editors);
    zt::ClearLog();
    bool bFirstShown = true, bLineShown = false;
    ASSERT_TRUE(InsideMenu(
        [&] {
            bFirstShown = ShownRect(3).bottom > 0;
            ASSERT_EQ(1, Menu().PrepareDrag(58));
            IDataObject* pData = Menu().CreateDragData(58);
            ASSERT_NE(nullptr, pData);
            DWORD dwEffect = DROPEFFECT_MOVE;
            Target()->DragEnter(pData, MK_LBUTTON, ShownAt(58, 0.5), &dwEffect);
            dwEffect = DROPEFFECT_MOVE;
            POINTL pt = ShownAt(52, 0.75);
            Target()->DragOver(MK_LBUTTON, pt, &dwEffect);
            EXPECT_EQ(52, Menu().m_nDropIndex) << "the line below E50";
            EXPECT_EQ((DWORD)DROPEFFECT_MOVE, dwEffect);
            bLineShown = LineDrawnAt(ShownRect(52).bottom);
            dwEffect = DROPEFFECT_MOVE;
            EXPECT_EQ(S_OK, Target()->Drop(pData, 0, pt, &dwEffect));
            pData->Release();
            Menu().FreeMenuImage();
        },
        true));
    EXPECT_FALSE(bFirstShown) << "the menu is not scrolled: E1 is still shown";
    EXPECT_TRUE(bLineShown) << "the line is not drawn below E50 as shown";
    names.erase(names.begin() + 56);
    names.insert(names.begin() + 51, L"E56");
    EXPECT_EQ(names, m_ini.Names());
    EXPECT_EQ(L"151:E56", Pic()[53]);
    EXPECT_EQ((std::vector<std::wstring>{L"drag 58 drop 52", L"drag 58 drop 53, from 56 to 51"}), DragLogLines());
}

} // namespace

// ---- A whole drag with the mouse ----

// The drag as the menu runs it (OnMenuDrag, inside the menu's tracking), driven by real mouse input
// from another thread: the saved picture of the menu is gone when the drag ends. (This Wine does
// not count a process's GDI objects, so the pens cannot be counted here.)
TEST_F(DragDropTest, WholeDragWithTheMouseFreesTheMenuPicture)
{
    Load(kFive);
    HDC hSavedDC = NULL;
    HBITMAP hSavedBitmap = NULL;
    bool bLineSeen = false;
    ASSERT_TRUE(InsideMenu([&] {
        POINTL ptFrom = At(6, 0.5), ptTo = At(3, 0.75);
        zt::MoveMouse(ptFrom.x, ptFrom.y);
        zt::LeftButtonDown();
        zt::Helper hand([&] {
            for (int i = 1; i <= 10; i++)
                zt::MoveMouse(ptFrom.x, ptFrom.y + (ptTo.y - ptFrom.y) * i / 10);
            // The drag loop has taken the picture and drawn the line below Alpha.
            bLineSeen = zt::WaitUntil(5000, [&] { return Menu().m_nDropIndex == 3; });
            hSavedDC = Menu().m_hMemDC;
            hSavedBitmap = Menu().m_hMemBitmap;
            zt::LeftButtonUp();
        });
        EXPECT_EQ(0, Menu().OnMenuDrag(6));
    }));
    EXPECT_TRUE(bLineSeen) << "the drag never showed the line below Alpha";
    EXPECT_NE(nullptr, hSavedBitmap) << "the menu's picture was saved for the drag";
    EXPECT_EQ(0u, GetObjectType(hSavedBitmap)) << "the saved picture is deleted";
    EXPECT_EQ(0u, GetObjectType(hSavedDC));
    EXPECT_EQ(nullptr, Menu().m_hMemDC);
    EXPECT_EQ(nullptr, Menu().m_hMemBitmap);
    EXPECT_EQ((std::vector<std::wstring>{L"D", L"A", L"E", L"B", L"C"}), m_ini.Names());
}

class DragOutOfMemoryTest : public DragDropTest, public ::testing::WithParamInterface<int> {};

// The drag's data object (the first block it takes) or its drop source (the second) cannot be
// made: no drag runs, nothing moves, and the menu picture is freed all the same.
TEST_P(DragOutOfMemoryTest, NoDragAndNothingLeft)
{
    Load(kFive);
    std::string sIniBefore = zt::ReadBytes(m_ini.Ini());
    bool bFailed = false;
    ASSERT_TRUE(InsideMenu([&] {
        zt::FailAllocation fail(GetParam());
        EXPECT_EQ(0, Menu().OnMenuDrag(6));
        bFailed = fail.Failed();
    }));
    EXPECT_TRUE(bFailed);
    EXPECT_EQ(nullptr, Menu().m_hMemDC);
    EXPECT_EQ(nullptr, Menu().m_hMemBitmap);
    EXPECT_EQ(WithFixed(kFiveBefore), Pic());
    EXPECT_EQ(sIniBefore, zt::ReadBytes(m_ini.Ini()));
}

INSTANTIATE_TEST_SUITE_P(OutOfMemory, DragOutOfMemoryTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "DataObject" : "DropSource");
                         });

// ---- The data object and the drop source ----

// Counts its deletions, so that a test sees the object delete itself at the last Release.
class CountedDataObject : public CDataObject
{
public:
    CountedDataObject(const FORMATETC* pFormat, const STGMEDIUM* pMedium, int* pnDeleted)
        : CDataObject(pFormat, pMedium), m_pnDeleted(pnDeleted) {}
protected:
    ~CountedDataObject() override { (*m_pnDeleted)++; }
private:
    int* m_pnDeleted;
};

class CountedDropSource : public CDropSource
{
public:
    explicit CountedDropSource(int* pnDeleted) : m_pnDeleted(pnDeleted) {}
protected:
    ~CountedDropSource() override { (*m_pnDeleted)++; }
private:
    int* m_pnDeleted;
};

TEST(DragObjects, DeleteThemselvesAtTheLastRelease)
{
    int nDeleted = 0;
    FORMATETC format;
    GetMenuDataFormat(TYMED_HGLOBAL, &format);
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    IDataObject* pData = new CountedDataObject(&format, &medium, &nDeleted);
    IUnknown* pUnknown = nullptr;
    ASSERT_EQ(S_OK, pData->QueryInterface(IID_IUnknown, (void**)&pUnknown));
    void* pOther = pData;
    EXPECT_EQ(E_NOINTERFACE, pData->QueryInterface(IID_IDropTarget, &pOther));
    EXPECT_EQ(nullptr, pOther);
    EXPECT_EQ(1u, pUnknown->Release());
    EXPECT_EQ(0, nDeleted);
    EXPECT_EQ(0u, pData->Release());
    EXPECT_EQ(1, nDeleted);

    IDropSource* pSource = new CountedDropSource(&nDeleted);
    IDropSource* pSame = nullptr;
    ASSERT_EQ(S_OK, pSource->QueryInterface(IID_IDropSource, (void**)&pSame));
    EXPECT_EQ(1u, pSame->Release());
    EXPECT_EQ(0u, pSource->Release());
    EXPECT_EQ(2, nDeleted);
}

struct FetchCase
{
    const char* pszName;
    DWORD nStoredTymed;
    CLIPFORMAT cfRequested;   // 0: the menu's own format
    DWORD nRequestedAspect;
    DWORD nRequestedTymed;
    HRESULT hr;   // of QueryGetData and GetData alike
};
ZT_PRINT_AS_NAME(FetchCase)

class DataObjectFetchTest : public ::testing::TestWithParam<FetchCase> {};

TEST_P(DataObjectFetchTest, OffersOnlyTheMenuFormat)
{
    const FetchCase& c = GetParam();
    FORMATETC stored;
    GetMenuDataFormat(c.nStoredTymed, &stored);
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    CDataObject* pData = new CDataObject(&stored, &medium);
    FORMATETC request = {c.cfRequested != 0 ? c.cfRequested : stored.cfFormat, NULL, c.nRequestedAspect, -1,
                         c.nRequestedTymed};
    EXPECT_EQ(c.hr, pData->QueryGetData(&request));
    STGMEDIUM out;
    memset(&out, 0xAB, sizeof(out));
    EXPECT_EQ(c.hr, pData->GetData(&request, &out));
    if (c.hr == S_OK)
    {
        EXPECT_EQ((DWORD)TYMED_HGLOBAL, out.tymed);
        EXPECT_EQ(nullptr, out.hGlobal) << "no payload";
        EXPECT_EQ(nullptr, out.pUnkForRelease);
        ReleaseStgMedium(&out);
    }
    pData->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Fetches, DataObjectFetchTest,
    ::testing::Values(FetchCase{"MenuFormat", TYMED_HGLOBAL, 0, DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
                      FetchCase{"AnyOfSeveralMedia", TYMED_HGLOBAL, 0, DVASPECT_CONTENT,
                                TYMED_HGLOBAL | TYMED_ISTREAM, S_OK},
                      FetchCase{"OtherMedium", TYMED_HGLOBAL, 0, DVASPECT_CONTENT, TYMED_ISTREAM, DV_E_FORMATETC},
                      FetchCase{"Text", TYMED_HGLOBAL, CF_TEXT, DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_FORMATETC},
                      FetchCase{"UnicodeText", TYMED_HGLOBAL, CF_UNICODETEXT, DVASPECT_CONTENT, TYMED_HGLOBAL,
                                DV_E_FORMATETC},
                      FetchCase{"OtherAspect", TYMED_HGLOBAL, 0, DVASPECT_ICON, TYMED_HGLOBAL, DV_E_FORMATETC},
                      FetchCase{"NotAnEditorItem", TYMED_NULL, 0, DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_FORMATETC}),
    [](const ::testing::TestParamInfo<FetchCase>& info) { return std::string(info.param.pszName); });

// The drag's data is no text that another program could take (and read nothing from): its format
// is one registered for the menu, the same at every request.
TEST(DragObjects, TheMenuFormatIsRegisteredAndNotText)
{
    FORMATETC format, again;
    GetMenuDataFormat(TYMED_HGLOBAL, &format);
    GetMenuDataFormat(TYMED_HGLOBAL, &again);
    EXPECT_EQ(format.cfFormat, again.cfFormat);
    EXPECT_GE(format.cfFormat, 0xC000) << "not a registered format";
    for (CLIPFORMAT cf : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT, CF_HDROP})
        EXPECT_NE(cf, format.cfFormat);
    WCHAR sName[64] = L"";
    EXPECT_GT(GetClipboardFormatNameW(format.cfFormat, sName, 64), 0);
}

struct ContinueCase
{
    const char* pszName;
    BOOL fEscape;
    DWORD grfKeyState;
    HRESULT hr;
};
ZT_PRINT_AS_NAME(ContinueCase)

class DropSourceTest : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(DropSourceTest, ButtonHeldContinuesReleaseDropsEscCancels)
{
    CDropSource* pSource = new CDropSource;
    EXPECT_EQ(GetParam().hr, pSource->QueryContinueDrag(GetParam().fEscape, GetParam().grfKeyState));
    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, pSource->GiveFeedback(DROPEFFECT_MOVE));
    pSource->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Continue, DropSourceTest,
    ::testing::Values(ContinueCase{"ButtonHeld", FALSE, MK_LBUTTON, S_OK},
                      ContinueCase{"ButtonHeldWithCtrl", FALSE, MK_LBUTTON | MK_CONTROL, S_OK},
                      ContinueCase{"ButtonReleased", FALSE, 0, DRAGDROP_S_DROP},
                      ContinueCase{"OnlyTheRightButton", FALSE, MK_RBUTTON, DRAGDROP_S_DROP},
                      ContinueCase{"Escape", TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL}),
    [](const ::testing::TestParamInfo<ContinueCase>& info) { return std::string(info.param.pszName); });
