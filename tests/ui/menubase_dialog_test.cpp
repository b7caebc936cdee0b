// The child menu's "&Modify..." in this process: the open main menu is to be shown again only
// when the editor dialog actually ran (and so cancelled the menu), and rebuilt only after OK.
#include <gtest/gtest.h>
#include "dialogsupport.h"
#include "filegroup.h"
#include "globals.h"
#include "menucommand.h"
#include "menuex.h"
#include "menusupport.h"

namespace {

class MenuModifyTest : public ::testing::Test
{
protected:
    zt::IniScope m_ini;
    CMenuEx* m_pMenu = nullptr;
    CFileGroup* m_pGroup = nullptr;

    void SetUp() override
    {
        ASSERT_NE(nullptr, zt::EnsureHost());
        zt::EditorDef def{L"Def", zt::ExistingProgram(), L"", L"", 0};
        zt::EditorDef alpha{L"Alpha", zt::ExistingProgram(), L"-a", L"htm,", 0};
        ASSERT_TRUE(m_ini.Write({def, alpha}));
        m_pMenu = new CMenuEx(g_hHostWnd, 200, 150);
        m_pGroup = zt::MakeGroup(m_ini.Dir(), {L"report.txt"});
        m_pMenu->m_pGroup = m_pGroup;
        ASSERT_EQ(1, m_pMenu->LoadMainMenu());
        m_pMenu->m_nSelIndex = 3;   // title, Def, separator, Alpha
    }
    void TearDown() override
    {
        delete m_pMenu;
        delete m_pGroup;
    }
};

struct ModifyCase
{
    const char* pszName;
    WORD vk;         // what the user presses in the dialog
    int nFlags;      // m_nFlags afterwards
    std::wstring sAlphaParam;
};
ZT_PRINT_AS_NAME(ModifyCase)

class MenuModifyRunTest : public MenuModifyTest, public ::testing::WithParamInterface<ModifyCase> {};

TEST_P(MenuModifyRunTest, DialogThatRanAsksForTheMenuAgain)
{
    const ModifyCase& c = GetParam();
    zt::Helper helper([&] {
        HWND hDlg = zt::WaitForDialog(GetCurrentProcessId(), L"Zorvel Editor Modify", 10000);
        if (hDlg == NULL)
            return;
        SetForegroundWindow(hDlg);
        zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hDlg; });
        zt::SetItemText(hDlg, 1003, L"-changed");
        zt::PressKey(c.vk);
        if (!zt::WaitForGone(hDlg, 5000))
            PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    m_pMenu->OnChildCommand(ID_CHILD_MODIFY);
    EXPECT_EQ(c.nFlags, m_pMenu->m_nFlags);
    EXPECT_EQ(c.sAlphaParam, m_ini.Read(L"Program1", L"Param"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MenuModifyRunTest,
    ::testing::Values(ModifyCase{"Ok", VK_RETURN, FLAG_SHOW_AGAIN | FLAG_REBUILD, L"-changed"},
                      ModifyCase{"Cancel", VK_ESCAPE, FLAG_SHOW_AGAIN, L"-a"}),
    [](const ::testing::TestParamInfo<ModifyCase>& info) { return std::string(info.param.pszName); });

// OK with a file that cannot be written: a message names the file with the system's reason, the
// dialog stays open with the user's entries and the file is as it was; OK again, once the file is
// free, writes the record.
class MenuModifyUnsavedTest : public MenuModifyTest, public ::testing::WithParamInterface<zt::FileObstacle> {};

TEST_P(MenuModifyUnsavedTest, MessageNamesTheFileAndTheDialogStaysOpen)
{
    const std::string sBefore = zt::ReadBytes(m_ini.Ini());
    std::wstring sBox;
    std::string sWhileOpen;
    bool bStayedOpen = false;
    {
        zt::Helper helper([&] {
            HWND hDlg = zt::WaitForDialog(GetCurrentProcessId(), L"Zorvel Editor Modify", 10000);
            // Another program takes the file while the dialog is open.
            HANDLE hHeld = GetParam().Set(m_ini.Ini());
            if (hDlg != NULL)
            {
                zt::SetItemText(hDlg, 1003, L"-changed");
                PostMessageW(hDlg, WM_COMMAND, IDOK, 0);
                sBox = zt::AnswerMessageBox(hDlg, 10000);
                bStayedOpen = IsWindowVisible(hDlg) != FALSE;
            }
            zt::ClearFileObstacle(m_ini.Ini(), hHeld);
            sWhileOpen = zt::ReadBytes(m_ini.Ini());   // held exclusively, it could not be read before
            if (hDlg == NULL)
                return;
            PostMessageW(hDlg, WM_COMMAND, IDOK, 0);
            if (!zt::WaitForGone(hDlg, 5000))
                PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
        });
        m_pMenu->OnChildCommand(ID_CHILD_MODIFY);
    }
    EXPECT_EQ(0u, sBox.find(m_ini.Ini() + L"\n\n")) << zt::ToUtf8(sBox);
    EXPECT_GT(sBox.size(), m_ini.Ini().size() + 2) << "the system's reason follows the name";
    EXPECT_TRUE(bStayedOpen);
    EXPECT_EQ(sBefore, sWhileOpen) << "nothing written";
    EXPECT_EQ(FLAG_SHOW_AGAIN | FLAG_REBUILD, m_pMenu->m_nFlags);
    EXPECT_EQ(L"-changed", m_ini.Read(L"Program1", L"Param"));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, MenuModifyUnsavedTest, ::testing::ValuesIn(zt::FileObstacles()),
                         [](const ::testing::TestParamInfo<zt::FileObstacle>& info) { return std::string(info.param.pszName); });

// Without its template no dialog can run: the menu stays open and its next Esc is the user's.
TEST_F(MenuModifyTest, NoDialogLeavesTheMenuAlone)
{
    HINSTANCE hOld = g_hInst;
    g_hInst = GetModuleHandleW(L"kernel32.dll");
    m_pMenu->OnChildCommand(ID_CHILD_MODIFY);
    g_hInst = hOld;
    EXPECT_EQ(0, m_pMenu->m_nFlags);
    EXPECT_EQ(L"-a", m_ini.Read(L"Program1", L"Param"));
}

} // namespace
