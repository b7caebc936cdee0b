// Reordering editors by dragging them in the open menu, end to end: the real mouse presses an
// editor item, the test posts WM_MENUDRAG as Windows would send it (this Wine never does), and the
// held mouse moves over the menu and releases. The INI file, the open menu and the next menu
// show the new order.
#include "heldinput.h"
#include "menue2e.h"

namespace {

using zt::Layout;

class DragE2ETest : public zt::MenuE2ETest
{
protected:
    // Def, Alpha, Beta, Gamma, Eps at positions 1, 3, 4, 5, 6.
    void StartWithFiveEditors()
    {
        WriteIni({Ed(L"Def", L"-d"), Ed(L"Alpha", L"-a"), Ed(L"Beta", L"-b"), Ed(L"Gamma", L"-g"), Ed(L"Eps", L"-e")});
        StartPanel({L"note.txt"});
        StartZorvel(L"note.txt");
    }
    // With the button held over an item, moves a little and delivers WM_MENUDRAG with the item's
    // position and the menu handle, as Windows does when an item of an MNS_DRAGDROP menu is
    // dragged. The drag then runs inside the menu's tracking until the button is released.
    bool BeginDrag(HWND hMenu, POINT pt, int nPosition)
    {
        HWND hHost = zt::FindHostWindow(m_zorvel.Pid());
        if (hHost == NULL)
            return false;
        zt::MoveMouse(pt.x, pt.y + 3);
        return PostMessageW(hHost, WM_MENUDRAG, (WPARAM)nPosition, (LPARAM)zt::MenuHandleOf(hMenu)) != FALSE;
    }
    // Moves the held mouse in small steps, as a hand does.
    static void Glide(POINT from, POINT to)
    {
        int nSteps = 12;
        for (int i = 1; i <= nSteps; i++)
            zt::MoveMouse(from.x + (to.x - from.x) * i / nSteps, from.y + (to.y - from.y) * i / nSteps);
    }
    static int ClientY(HWND hMenu, int yScreen)
    {
        POINT pt = {0, yScreen};
        ScreenToClient(hMenu, &pt);
        return pt.y;
    }
    // Whether the insertion line is on the screen at client y of the menu window.
    static bool LineShown(HWND hMenu, int y)
    {
        RECT rc;
        GetClientRect(hMenu, &rc);
        POINT pt = {(rc.left + rc.right) / 2, y};
        ClientToScreen(hMenu, &pt);
        HDC hScreen = GetDC(NULL);
        COLORREF crLine = GetSysColor(COLOR_MENUTEXT);
        bool bShown = GetPixel(hScreen, pt.x, pt.y) == crLine || GetPixel(hScreen, pt.x, pt.y - 1) == crLine;
        ReleaseDC(NULL, hScreen);
        return bShown;
    }
};

struct HeldKeyCase
{
    const char* pszName;
    std::wstring sKeysym;   // held at the X server during the drag; empty for none
};
ZT_PRINT_AS_NAME(HeldKeyCase)

class DragKeyE2ETest : public DragE2ETest, public ::testing::WithParamInterface<HeldKeyCase> {};

// Eps (position 6) dropped onto the line below Alpha (position 3) lands at position 4; Ctrl or
// Shift held change nothing.
TEST_P(DragKeyE2ETest, DropReordersTheMenuAndTheIniFile)
{
    StartWithFiveEditors();
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    std::vector<bool> layout = Layout(true, 4);
    std::vector<RECT> rects = zt::ItemRects(hMenu, layout);
    POINT ptFrom = zt::Center(rects[6]);
    POINT ptTo = {ptFrom.x, rects[3].top + (rects[3].bottom - rects[3].top) * 3 / 4};
    {
        std::unique_ptr<zt::XKeyHold> pKey;
        if (!GetParam().sKeysym.empty())
        {
            pKey.reset(new zt::XKeyHold(GetParam().sKeysym));
            ASSERT_TRUE(pKey->Held()) << "xdotool could not hold the key";
        }
        zt::MoveMouse(ptFrom.x, ptFrom.y);
        zt::LeftButtonHold button;
        ASSERT_TRUE(BeginDrag(hMenu, ptFrom, 6)) << "the drag did not start; log:\n" << zt::ToUtf8(zt::ReadLog());
        Glide(POINT{ptFrom.x, ptFrom.y + 3}, ptTo);
        if (pKey)
        {
            WORD vk = GetParam().sKeysym == L"Shift_L" ? VK_SHIFT : VK_CONTROL;
            EXPECT_TRUE(GetAsyncKeyState(vk) & 0x8000) << "the key is not held for Wine";
        }
        // The line below Alpha, at its lower edge in the menu's client area.
        EXPECT_TRUE(zt::WaitUntil(3000, [&] { return LineShown(hMenu, ClientY(hMenu, rects[3].bottom)); }))
            << "no insertion line below Alpha";
        if (GetParam().sKeysym.empty())
            zt::SaveScreen(L"menu-drag.bmp");
        button.Release();
        EXPECT_TRUE(zt::WaitUntil(5000, [&] { return IniNames().size() == 5 && IniNames()[2] == L"Eps"; }))
            << zt::ToUtf8(zt::ReadLog());
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Def", L"Alpha", L"Eps", L"Beta", L"Gamma"}), IniNames());
    std::wstring sLog = zt::ReadLog();
    EXPECT_NE(std::wstring::npos, sLog.find(L"drag 6 drop 4, from 4 to 2\r\n")) << zt::ToUtf8(sLog);

    // The menu is still open and its items follow the new order: position 4 is Eps now.
    hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, layout, 4);
    ExpectZorvelEnds();
    EXPECT_EQ(std::vector<std::wstring>{EachCmd(L"-e", L"note.txt")}, Launched(1));

    // The next F4 (from the file manager in the foreground again) builds the menu in the new
    // order: Gamma is last.
    StartPanel({L"note.txt"});
    StartZorvel(L"note.txt");
    hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, layout, 6);
    ExpectZorvelEnds();
    EXPECT_EQ((std::vector<std::wstring>{EachCmd(L"-e", L"note.txt"), EachCmd(L"-g", L"note.txt")}), Launched(2));
}

INSTANTIATE_TEST_SUITE_P(HeldKeys, DragKeyE2ETest,
                         ::testing::Values(HeldKeyCase{"NoKey", L""}, HeldKeyCase{"CtrlHeld", L"Control_L"},
                                           HeldKeyCase{"ShiftHeld", L"Shift_L"}),
                         [](const ::testing::TestParamInfo<HeldKeyCase>& info) { return std::string(info.param.pszName); });

} // namespace

namespace {

// Esc during the drag cancels it: the line is erased, nothing moves, and the button released
// afterwards drops nothing.
TEST_F(DragE2ETest, EscCancelsTheDrag)
{
    StartWithFiveEditors();
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    std::vector<RECT> rects = zt::ItemRects(hMenu, Layout(true, 4));
    POINT ptFrom = zt::Center(rects[6]);
    POINT ptTo = {ptFrom.x, rects[3].top + (rects[3].bottom - rects[3].top) * 3 / 4};
    int yLine = ClientY(hMenu, rects[3].bottom);
    {
        zt::MoveMouse(ptFrom.x, ptFrom.y);
        zt::LeftButtonHold button;
        ASSERT_TRUE(BeginDrag(hMenu, ptFrom, 6));
        Glide(POINT{ptFrom.x, ptFrom.y + 3}, ptTo);
        ASSERT_TRUE(zt::WaitUntil(3000, [&] { return LineShown(hMenu, yLine); })) << "no insertion line";
        zt::PressKey(VK_ESCAPE);
        EXPECT_TRUE(zt::WaitUntil(3000, [&] { return !IsWindow(hMenu) || !LineShown(hMenu, yLine); }))
            << "the line stays after Esc";
    }
    // The drag is over and the editor list unchanged, whatever the menu does with the key.
    if (zt::WaitUntil(1000, [&] { return !zt::FindMenuWindows(m_zorvel.Pid()).empty(); }))
        zt::PressKey(VK_ESCAPE);
    ExpectZorvelEnds();
    EXPECT_EQ((std::vector<std::wstring>{L"Def", L"Alpha", L"Beta", L"Gamma", L"Eps"}), IniNames());
    EXPECT_EQ(std::wstring::npos, zt::ReadLog().find(L"drag 6")) << "nothing was dropped";
}

} // namespace

namespace {

// A drop into the empty default slot turns position 1 from a separator into an editor and position
// 2 into the separator. The open menu keeps the row heights it measured, so it is shown again at
// the same place, measured anew: a click on position 1 starts the editor dropped there.
TEST_F(DragE2ETest, DropIntoTheEmptySlotThenAClickOnItStartsIt)
{
    WriteIni({Ed(L"", L""), Ed(L"Alpha", L"-a"), Ed(L"Beta", L"-b"), Ed(L"Gamma", L"-g")});
    StartPanel({L"note.txt"});
    StartZorvel(L"note.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    RECT rcBefore;
    GetWindowRect(hMenu, &rcBefore);
    // Positions: 0 title, 1 separator, 2 Alpha, 3 Beta, 4 Gamma.
    std::vector<RECT> rects = zt::ItemRects(hMenu, Layout(false, 3));
    POINT ptFrom = zt::Center(rects[4]);
    POINT ptTo = {ptFrom.x, rects[0].top + (rects[0].bottom - rects[0].top) * 3 / 4};
    {
        zt::MoveMouse(ptFrom.x, ptFrom.y);
        zt::LeftButtonHold button;
        ASSERT_TRUE(BeginDrag(hMenu, ptFrom, 4)) << "the drag did not start";
        Glide(POINT{ptFrom.x, ptFrom.y + 3}, ptTo);
        button.Release();
        EXPECT_TRUE(zt::WaitUntil(5000, [&] {
            return IniNames() == std::vector<std::wstring>{L"Gamma", L"Alpha", L"Beta"};
        })) << zt::ToUtf8(zt::ReadLog());
    }
    zt::WaitUntil(3000, [&] { return !IsWindow(hMenu) || !IsWindowVisible(hMenu); });
    hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    RECT rcAfter;
    GetWindowRect(hMenu, &rcAfter);
    EXPECT_EQ(rcBefore.left, rcAfter.left) << "shown again at the same place";
    EXPECT_EQ(rcBefore.top, rcAfter.top) << "shown again at the same place";
    ClickItem(hMenu, Layout(true, 2), 1);
    ExpectZorvelEnds();
    EXPECT_EQ(std::vector<std::wstring>{EachCmd(L"-g", L"note.txt")}, Launched(1));
}

} // namespace
