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
