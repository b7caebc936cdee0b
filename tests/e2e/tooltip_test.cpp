// The menu's tooltips, end to end: the pointer rests on an item for a second and the hint appears
// beside it, to the left when the right screen edge leaves no room; none with "Tooltips" 0 and
// none for "Settings...".
#include "menue2e.h"

namespace {

using zt::Layout;

class TooltipE2ETest : public zt::MenuE2ETest
{
protected:
    HWND m_hMenu = NULL;
    HWND m_hTip = NULL;

    void StartMenu(const std::wstring& sTooltips, std::vector<std::pair<std::wstring, std::wstring>> options = {})
    {
        options.push_back({L"Tooltips", sTooltips});
        WriteIni({Ed(L"Def", L"-d"), Ed(L"Alpha", L"-a"), Ed(L"Beta", L"-b")}, options);
        StartPanel({L"note.txt"});
        StartZorvel(L"note.txt");
        m_hMenu = WaitForMenu();
        m_hTip = zt::FindHostWindow(m_zorvel.Pid());
    }
    // Rests the pointer on the item; gives whether the tooltip window appears within the time.
    bool Hover(int nPosition, DWORD nMs)
    {
        POINT pt = zt::Center(zt::ItemRects(m_hMenu, Layout(true, 2))[nPosition]);
        zt::MoveMouse(pt.x, pt.y);
        return zt::WaitUntil(nMs, [&] { return IsWindowVisible(m_hTip) != FALSE; });
    }
    RECT Item(int nPosition) { return zt::ItemRects(m_hMenu, Layout(true, 2))[nPosition]; }
    // The tooltip is judged by the screen, not by its window style (see platform notes): its
    // inside shows the tooltip colour.
    bool TipOnScreen(const RECT& rc)
    {
        HDC hScreen = GetDC(NULL);
        COLORREF cr = GetPixel(hScreen, rc.left + 2, rc.bottom - 3);
        ReleaseDC(NULL, hScreen);
        return cr == GetSysColor(COLOR_INFOBK);
    }
    void EndMenu()
    {
        zt::PressKey(VK_ESCAPE);
        ExpectZorvelEnds();
    }
};

TEST_F(TooltipE2ETest, HoveredEditorShowsItsHintBesideTheItem)
{
    StartMenu(L"1");
    ASSERT_NE(nullptr, m_hMenu);
    ASSERT_NE(nullptr, m_hTip);
    ASSERT_TRUE(Hover(3, 5000)) << "no tooltip after a second on Alpha";
    RECT rcTip, rcItem = Item(3);
    GetWindowRect(m_hTip, &rcTip);
    int e = GetSystemMetrics(SM_CXEDGE) + 1;
    EXPECT_EQ(rcItem.right + e, rcTip.left);
    EXPECT_EQ(rcItem.top, rcTip.top);
    EXPECT_TRUE(zt::WaitUntil(2000, [&] { return TipOnScreen(rcTip); })) << "the tooltip is not on the screen";
    zt::SaveScreen(L"menu-tooltip.bmp");
    EndMenu();
}

TEST_F(TooltipE2ETest, AtTheRightScreenEdgeTheHintMovesLeft)
{
    // The menu opens at the mouse cursor, pushed back from the right screen edge by the platform.
    zt::MoveMouse(GetSystemMetrics(SM_CXSCREEN) - 5, 200);
    StartMenu(L"1", {{L"Position", L"1"}});
    ASSERT_NE(nullptr, m_hMenu);
    ASSERT_NE(nullptr, m_hTip);
    ASSERT_TRUE(Hover(4, 5000)) << "no tooltip after a second on Beta";
    RECT rcTip, rcItem = Item(4);
    GetWindowRect(m_hTip, &rcTip);
    int e = GetSystemMetrics(SM_CXEDGE) + 1;
    EXPECT_EQ(rcItem.left - e, rcTip.right);
    EXPECT_EQ(rcItem.top, rcTip.top);
    EXPECT_TRUE(zt::WaitUntil(2000, [&] { return TipOnScreen(rcTip); })) << "the tooltip is not on the screen";
    zt::SaveScreen(L"menu-tooltip-left.bmp");
    EndMenu();
}

struct NoTipCase
{
    const char* pszName;
    const wchar_t* pszTooltips;
    int nPosition;
};
ZT_PRINT_AS_NAME(NoTipCase)

class NoTooltipE2ETest : public TooltipE2ETest, public ::testing::WithParamInterface<NoTipCase> {};

// Absence can only be seen by waiting: twice the tooltip delay.
TEST_P(NoTooltipE2ETest, NoHintAppears)
{
    StartMenu(GetParam().pszTooltips);
    ASSERT_NE(nullptr, m_hMenu);
    ASSERT_NE(nullptr, m_hTip);
    EXPECT_FALSE(Hover(GetParam().nPosition, 2000));
    EndMenu();
}

// Positions: 3 Alpha, 7 "Settings...".
INSTANTIATE_TEST_SUITE_P(NoTips, NoTooltipE2ETest,
                         ::testing::Values(NoTipCase{"TooltipsOff", L"0", 3}, NoTipCase{"Settings", L"1", 7}),
                         [](const ::testing::TestParamInfo<NoTipCase>& info) { return std::string(info.param.pszName); });

} // namespace
