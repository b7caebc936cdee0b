// The open menu by keyboard, end to end: a letter marked with "&" in an editor's name chooses that
// editor through real key input, and Space answers with the first matching editor.
#include "menue2e.h"

namespace {

using zt::MenuE2ETest;

TEST_F(MenuE2ETest, MarkedLetterChoosesItsEditorAtOnce)
{
    WriteIni({Ed(L"Def", L"-d"), Ed(L"&Alpha", L"-a"), Ed(L"&Vim", L"-v"), Ed(L"&Nano", L"-n")});
    StartPanel({L"note.txt"});
    StartZorvel(L"note.txt");
    ASSERT_NE(nullptr, WaitForMenu());
    zt::PressKey('V');
    ExpectZorvelEnds();
    EXPECT_EQ(std::vector<std::wstring>{EachCmd(L"-v", L"note.txt")}, Launched(1));
    EXPECT_EQ((std::vector<int>{102}), MenuResults());
    EXPECT_EQ(std::vector<std::wstring>{L"v] 118"}, LogValues(L"CHAR ["));
}

// This Wine never sends WM_MENUCHAR for Space (it executes the highlighted item instead); Windows
// sends it for a Space that matches no mnemonic. The test sends it as Windows would, checks the
// answer, and then chooses the answered item as the menu would.
TEST_F(MenuE2ETest, SpaceAnswersTheFirstMatchingEditor)
{
    WriteIni({Ed(L"Def", L"-d", L"txt,"), Ed(L"Alpha", L"-a", L"htm,"), Ed(L"Beta", L"-b", L"txt,"),
              Ed(L"Gamma", L"-g", L"txt,")});
    StartPanel({L"note.txt"});
    StartZorvel(L"note.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    HWND hHost = zt::FindHostWindow(m_zorvel.Pid());
    ASSERT_NE(nullptr, hHost);
    DWORD_PTR nAnswer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(hHost, WM_MENUCHAR, MAKEWPARAM(L' ', MF_POPUP), (LPARAM)zt::MenuHandleOf(hMenu),
                                    SMTO_ABORTIFHUNG, 10000, &nAnswer));
    EXPECT_EQ(MNC_EXECUTE, HIWORD(nAnswer));
    ASSERT_EQ(4, LOWORD(nAnswer)) << "Beta, the first matching ordinary editor";
    ClickItem(hMenu, zt::Layout(true, 3), LOWORD(nAnswer));
    ExpectZorvelEnds();
    EXPECT_EQ(std::vector<std::wstring>{EachCmd(L"-b", L"note.txt")}, Launched(1));
    EXPECT_EQ(std::vector<std::wstring>{L" ] 32"}, LogValues(L"CHAR ["));
}

} // namespace

namespace {

// In the child menu, an editor's letter is no command: the child menu handles its own keys. (The
// main menu's answer would be a main-menu position, and the child item at that position, here
// "&Set as Default Editor", would run.)
TEST_F(MenuE2ETest, AnEditorsLetterInTheChildMenuRunsNothing)
{
    WriteIni({Ed(L"Def", L"-d"), Ed(L"&Vim", L"-v"), Ed(L"Alpha", L"-a"), Ed(L"Beta", L"-b")});
    StartPanel({L"note.txt"});
    StartZorvel(L"note.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    zt::PostRightButtonUp(m_zorvel.Pid(), hMenu, 4);
    ASSERT_NE(nullptr, WaitForMenu(2)) << "the child menu did not open";
    std::string sIniBefore = zt::ReadBytes(m_prog.Ini());
    zt::PressKey('V');
    Sleep(500);
    EXPECT_EQ(nullptr, zt::FindMessageBox(m_zorvel.Pid())) << "a question was asked";
    EXPECT_EQ(sIniBefore, zt::ReadBytes(m_prog.Ini()));
    for (int i = 0; i < 2 && zt::WaitUntil(1000, [&] { return !zt::FindMenuWindows(m_zorvel.Pid()).empty(); }); i++)
        zt::PressKey(VK_ESCAPE);
    ExpectZorvelEnds();
    EXPECT_TRUE(Launched(0).empty());
    EXPECT_EQ(sIniBefore, zt::ReadBytes(m_prog.Ini()));
}

// With RunMode 13, Esc held with F4 asks for the menu. The key is still down when the menu opens,
// and the keyboard repeats it: on Windows each repeat is a key-down with the previous-state bit
// set. Key-downs sent with SendInput while the key is down arrive here the same way (repeats of
// the X server never reach this Wine's menu). The repeats leave the menu open; a fresh press
// after the release closes it.
TEST_F(MenuE2ETest, HeldEscRepeatsDoNotCloseTheMenuAFreshPressDoes)
{
    WriteIni({Ed(L"Def", L"-d"), Ed(L"Alpha", L"-a")}, {{L"RunMode", L"13"}});
    StartPanel({L"note.txt"});
    struct EscHeld
    {
        EscHeld() { zt::KeyDown(VK_ESCAPE); }
        ~EscHeld() { Up(); }
        void Up()
        {
            if (bDown)
                zt::KeyUp(VK_ESCAPE);
            bDown = false;
        }
        bool bDown = true;
    } esc;
    StartZorvel(L"note.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu) << "Esc held with F4 did not ask for the menu";
    for (int i = 0; i < 6; i++)
    {
        zt::KeyDown(VK_ESCAPE);
        Sleep(60);
    }
    Sleep(500);
    EXPECT_TRUE(IsWindow(hMenu) && IsWindowVisible(hMenu)) << "the repeats closed the menu";
    esc.Up();
    Sleep(100);
    zt::PressKey(VK_ESCAPE);
    ExpectZorvelEnds();
    EXPECT_TRUE(Launched(0).empty());
    EXPECT_EQ((std::vector<int>{0}), MenuResults());
}

} // namespace

namespace {

// The keyboard's way to an editor's commands: the context-menu key or Shift+F10 on the
// highlighted editor opens its child menu beside the item, and the child menu's letters work.
struct ContextKeyCase
{
    const char* pszName;
    WORD vk;
    bool bShift;
};
ZT_PRINT_AS_NAME(ContextKeyCase)

class ContextKeyTest : public MenuE2ETest, public ::testing::WithParamInterface<ContextKeyCase>
{
protected:
    void PressContextKey()
    {
        if (GetParam().bShift)
            zt::KeyDown(VK_SHIFT);
        zt::PressKey(GetParam().vk);
        if (GetParam().bShift)
            zt::KeyUp(VK_SHIFT);
    }
    // Def, Alpha, Beta (position 4), Gamma; the pointer rests on the item at the position.
    HWND OpenWithHighlightAt(int nPosition)
    {
        WriteIni({Ed(L"Def", L"-d"), Ed(L"Alpha", L"-a"), Ed(L"Beta", L"-b", L"htm,"), Ed(L"Gamma", L"-g")});
        StartPanel({L"a.txt"});
        StartZorvel(L"a.txt");
        HWND hMenu = WaitForMenu();
        if (hMenu == NULL)
            return NULL;
        POINT pt = zt::Center(zt::ItemRects(hMenu, zt::Layout(true, 3))[nPosition]);
        zt::MoveMouse(pt.x, pt.y);
        Sleep(300);
        return hMenu;
    }
};

TEST_P(ContextKeyTest, OpensTheChildMenuOfTheHighlightedEditor)
{
    HWND hMenu = OpenWithHighlightAt(4);
    ASSERT_NE(nullptr, hMenu);
    RECT rcBeta = zt::ItemRects(hMenu, zt::Layout(true, 3))[4];
    PressContextKey();
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return zt::FindMenuWindows(m_zorvel.Pid()).size() >= 2; }))
        << "no child menu; log:\n" << zt::ToUtf8(zt::ReadLog());
    // Beside the item, not at the pointer in its middle.
    std::vector<HWND> menus = zt::FindMenuWindows(m_zorvel.Pid());
    bool bBeside = false;
    for (HWND h : menus)
    {
        RECT rc;
        GetWindowRect(h, &rc);
        bBeside = bBeside || (h != hMenu && rc.left >= rcBeta.right - 4);
    }
    EXPECT_TRUE(bBeside);
    zt::PressKey('A');   // "&Associate and Open"
    ExpectZorvelEnds();
    EXPECT_EQ(std::vector<std::wstring>{EachCmd(L"-b", L"a.txt")}, Launched(1));
    EXPECT_EQ(L"htm,txt,", Ini(L"Program2", L"Type"));
}

TEST_P(ContextKeyTest, DoesNothingOnAnItemThatIsNoEditor)
{
    HWND hMenu = OpenWithHighlightAt(8);   // "Settings..."
    ASSERT_NE(nullptr, hMenu);
    PressContextKey();
    EXPECT_FALSE(zt::WaitUntil(1000, [&] { return zt::FindMenuWindows(m_zorvel.Pid()).size() >= 2; }));
    if (!zt::FindMenuWindows(m_zorvel.Pid()).empty())
        zt::PressKey(VK_ESCAPE);
    ExpectZorvelEnds();
    EXPECT_TRUE(Launched(0).empty());
    EXPECT_EQ(L"htm,", Ini(L"Program2", L"Type"));
}

INSTANTIATE_TEST_SUITE_P(Keys, ContextKeyTest,
                         ::testing::Values(ContextKeyCase{"ContextMenuKey", VK_APPS, false},
                                           ContextKeyCase{"ShiftF10", VK_F10, true}),
                         [](const ::testing::TestParamInfo<ContextKeyCase>& info) { return std::string(info.param.pszName); });

} // namespace
