// The selection menu's edits of the list (set as default, dissociate, remove, a drop, Ctrl+click
// to associate) when Zorvel.ini cannot be written: a message names the file, the file stays as
// it was, and the menu shows the file's list, built again from the file.
#include <gtest/gtest.h>
#include "config.h"
#include "menucommand.h"
#include "menufixture.h"
#include <functional>
#include <string>
#include <vector>

namespace {

// The texts of the message boxes of this thread; a question is answered Yes, a message OK.
std::vector<std::wstring> s_boxes;

LRESULT CALLBACK AnswerBoxes(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE)
    {
        HWND hBox = (HWND)wParam;
        WCHAR sClass[16];
        GetClassNameW(hBox, sClass, 16);
        if (lstrcmpW(sClass, L"#32770") == 0)
        {
            WCHAR sText[1024] = {};
            GetDlgItemTextW(hBox, 0xFFFF, sText, 1024);
            s_boxes.push_back(sText);
            PostMessageW(hBox, WM_COMMAND, GetDlgItem(hBox, IDYES) != NULL ? IDYES : IDOK, 0);
        }
    }
    return CallNextHookEx(NULL, nCode, wParam, lParam);
}

struct MenuEdit
{
    const char* pszName;
    bool bShowAgain;   // the menu is to be shown again, built from the file (else it closes anyway)
    std::function<void(CMenuEx&)> run;
};

// The menu: title, Def (default), separator, A at 3, B at 4 (B lists "txt").
const MenuEdit s_aEdits[] = {
    {"SetAsDefault", true, [](CMenuEx& m) { m.SetDefaultEditor(4); }},
    {"Dissociate", true,
     [](CMenuEx& m) {
         m.m_nSelIndex = 4;
         m.DissociateEditor(4);
     }},
    {"Remove", true, [](CMenuEx& m) { m.RemoveEditorItem(3); }},
    {"Drop", true,
     [](CMenuEx& m) {
         IDataObject* pData = m.CreateDragData(4);
         ASSERT_NE(nullptr, pData);
         m.m_nDragIndex = 4;
         m.m_nDropIndex = 2;   // the line below the separator: B goes above A
         EXPECT_EQ(E_FAIL, m.DropMenuItem(pData));
         pData->Release();
     }},
    // The files open with A all the same; only the association is lost.
    {"CtrlClickAssociates", false,
     [](CMenuEx& m) {
         zt::SetCtrlHeld(true);
         m.OnMainCommand((int)GetMenuItemID(m.m_hMainMenu, 3));
         zt::SetCtrlHeld(false);
     }},
};

class MenuUnsavedTest : public zt::MenuFixture, public ::testing::WithParamInterface<std::tuple<MenuEdit, zt::FileObstacle>>
{
};

TEST_P(MenuUnsavedTest, MessageNamesTheFileAndTheMenuShowsTheFile)
{
    const MenuEdit& edit = std::get<0>(GetParam());
    const zt::FileObstacle& obstacle = std::get<1>(GetParam());
    Load({zt::Editor(L"Def"), zt::Editor(L"A"), zt::Editor(L"B", L"txt,")}, {L"report.txt"});
    std::vector<std::wstring> before = Pic();
    std::string sBefore = zt::ReadBytes(m_ini.Ini());
    HANDLE hHeld = obstacle.Set(m_ini.Ini());

    s_boxes.clear();
    HHOOK hHook = SetWindowsHookExW(WH_CBT, AnswerBoxes, NULL, GetCurrentThreadId());
    ASSERT_NE(nullptr, hHook);
    Menu().m_nFlags = 0;
    edit.run(Menu());
    UnhookWindowsHookEx(hHook);
    zt::ClearFileObstacle(m_ini.Ini(), hHeld);

    EXPECT_EQ(sBefore, zt::ReadBytes(m_ini.Ini())) << "the file is as it was";
    ASSERT_FALSE(s_boxes.empty()) << "no message";
    const std::wstring& sText = s_boxes.back();
    EXPECT_EQ(0u, sText.find(m_ini.Ini() + L"\n\n")) << zt::ToUtf8(sText);
    EXPECT_GT(sText.size(), m_ini.Ini().size() + 2) << "the system's reason follows the name";
    EXPECT_EQ(before, Pic()) << "the menu lists what the file holds";
    int nWant = edit.bShowAgain ? (FLAG_SHOW_AGAIN | FLAG_REBUILD) : 0;
    EXPECT_EQ(nWant, Menu().m_nFlags & (FLAG_SHOW_AGAIN | FLAG_REBUILD));
}

INSTANTIATE_TEST_SUITE_P(Edits, MenuUnsavedTest, ::testing::Combine(::testing::ValuesIn(s_aEdits), ::testing::ValuesIn(zt::FileObstacles())),
                         [](const ::testing::TestParamInfo<std::tuple<MenuEdit, zt::FileObstacle>>& info) {
                             return std::string(std::get<0>(info.param).pszName) + "_" + std::get<1>(info.param).pszName;
                         });

} // namespace
