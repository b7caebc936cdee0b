// The selection menu's "Settings..." in this process: Settings closed with OK rebuilds the menu
// from the INI file, and a language chosen in Options (through Settings) relabels both menus.
#include <gtest/gtest.h>
#include "config.h"
#include "controls.h"
#include "dialogsupport.h"
#include "filegroup.h"
#include "globals.h"
#include "language.h"
#include "menucommand.h"
#include "menuex.h"
#include "menusupport.h"
#include "resource.h"
#include <commctrl.h>
#include <locale.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

HWND OwnDialog(const std::wstring& sTitle)
{
    return zt::WaitForDialog(GetCurrentProcessId(), sTitle, 10000);
}

std::wstring TitleOf(HWND h)
{
    WCHAR s[256] = {};
    GetWindowTextW(h, s, 256);
    return s;
}

bool Has(const std::vector<std::wstring>& v, const std::wstring& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

class SettingsDoorTest : public ::testing::Test
{
protected:
    zt::IniScope m_ini;
    CMenuEx* m_pMenu = nullptr;
    CFileGroup* m_pGroup = nullptr;
    std::wstring m_sLocale;

    void SetUp() override
    {
        ASSERT_NE(nullptr, zt::EnsureHost());
        m_sLocale = _wsetlocale(LC_ALL, nullptr);
        ResetLanguageTable();
    }
    void TearDown() override
    {
        if (g_pMenu == m_pMenu)
            g_pMenu = nullptr;
        delete m_pMenu;
        delete m_pGroup;
        ResetLanguageTable();
        _wsetlocale(LC_ALL, m_sLocale.c_str());
    }
    void Load(const std::vector<zt::EditorDef>& editors)
    {
        ASSERT_TRUE(m_ini.Write(editors));
        m_pMenu = new CMenuEx(g_hHostWnd, 200, 150);
        g_pMenu = m_pMenu;
        m_pGroup = zt::MakeGroup(m_ini.Dir(), {L"report.txt"});
        m_pMenu->m_pGroup = m_pGroup;
        ASSERT_EQ(1, m_pMenu->LoadMainMenu());
        ASSERT_EQ(1, m_pMenu->LoadChildMenu());
    }
    static zt::EditorDef Ed(const std::wstring& sName)
    {
        zt::EditorDef e;
        e.sName = sName;
        e.sPath = zt::ExistingProgram();
        return e;
    }
};

TEST_F(SettingsDoorTest, OkRebuildsTheMenuFromTheIniFile)
{
    Load({Ed(L"Def"), Ed(L"Alpha"), Ed(L"Beta")});
    ASSERT_TRUE(Has(zt::MenuPicture(*m_pMenu), L"102:Beta"));
    {
        zt::Helper helper([] {
            HWND hDlg = OwnDialog(L"Zorvel Settings");
            if (hDlg == NULL)
            {
                ADD_FAILURE() << "no Settings dialog";
                return;
            }
            CListView(GetDlgItem(hDlg, IDC_SETTINGS_LIST)).SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED,
                                                                       LVIS_SELECTED | LVIS_FOCUSED);
            PostMessageW(hDlg, WM_COMMAND, IDC_SETTINGS_REMOVE, 0);
            HWND hBox = NULL;
            zt::WaitUntil(10000, [&] {
                hBox = zt::FindMessageBox(GetCurrentProcessId());
                return hBox != NULL;
            });
            if (hBox == NULL)
            {
                ADD_FAILURE() << "no confirmation";
                PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            PostMessageW(hBox, WM_COMMAND, IDOK, 0);
            zt::WaitForGone(hBox, 10000);
            PostMessageW(hDlg, WM_COMMAND, IDOK, 0);
        });
        m_pMenu->OpenSettings();
    }
    std::vector<std::wstring> pic = zt::MenuPicture(*m_pMenu);
    EXPECT_FALSE(Has(pic, L"102:Beta")) << "the menu was rebuilt";
    EXPECT_TRUE(Has(pic, L"101:Alpha"));
    EXPECT_EQ((std::vector<std::wstring>{L"Def", L"Alpha"}), m_ini.Names());
}

TEST_F(SettingsDoorTest, LanguageChosenInOptionsRelabelsSettingsAndBothMenus)
{
    Load({Ed(L"Def"), Ed(L"Alpha")});
    std::wstring sRelabelled;
    {
        zt::Helper helper([&] {
            HWND hDlg = OwnDialog(L"Zorvel Settings");
            if (hDlg == NULL)
            {
                ADD_FAILURE() << "no Settings dialog";
                return;
            }
            PostMessageW(hDlg, WM_COMMAND, IDC_SETTINGS_OPTIONS, 0);
            HWND hOpt = OwnDialog(L"Zorvel Options");
            if (hOpt != NULL)
            {
                CComboBox lang(hOpt, IDC_OPTIONS_LANGUAGE);
                lang.SetCurSel(lang.FindStringExact(-1, L"German - Deutsch"));
                PostMessageW(hOpt, WM_COMMAND, IDOK, 0);
                zt::WaitForGone(hOpt, 10000);
            }
            else
                ADD_FAILURE() << "no Options dialog";
            zt::WaitUntil(5000, [&] { return TitleOf(hDlg) == L"Zorvel - Einstellungen"; });
            sRelabelled = TitleOf(hDlg);
            PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);   // even a cancelled Settings keeps the language
        });
        m_pMenu->OpenSettings();
    }
    EXPECT_EQ(L"Zorvel - Einstellungen", sRelabelled);
    EXPECT_EQ(L"German", m_ini.Read(L"Options", L"Language"));
    std::vector<std::wstring> pic = zt::MenuPicture(*m_pMenu);
    EXPECT_TRUE(Has(pic, L"11:Einstellungen...")) << "the main menu speaks the new language";
    WCHAR sChild[64] = {};
    GetMenuStringW(m_pMenu->m_hChildMenu, ID_CHILD_REMOVE, sChild, 64, MF_BYCOMMAND);
    EXPECT_STREQ(L"&Entfernen", sChild) << "the child menu too";
}

} // namespace
