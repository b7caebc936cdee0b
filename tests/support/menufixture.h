// A selection menu of this process for in-process tests: its own INI file, the host window, a
// menu object installed as g_pMenu (so the host window routes to it), and file groups.
#pragma once
#include <gtest/gtest.h>
#include "commander.h"
#include "menuex.h"
#include "menusupport.h"
#include "zorvel.h"
#include <string>
#include <vector>

namespace zt {

// An editor of the test's INI file: an existing program unless bMissing, with its extension list.
inline EditorDef Editor(const std::wstring& sName, const std::wstring& sType = L"", bool bMissing = false)
{
    EditorDef e;
    e.sName = sName;
    e.sPath = sName.empty() ? L"" : (bMissing ? MissingProgram() : ExistingProgram());
    e.sType = sType;
    return e;
}

// The parts of an in-process menu test: the INI file, the menu object (made at first use) and
// the file groups, all freed by Release or at the end.
class MenuHarness
{
public:
    IniScope m_ini;
    CMenuEx* m_pMenu = nullptr;
    std::vector<CFileGroup*> m_groups;

    MenuHarness() = default;
    MenuHarness(const MenuHarness&) = delete;
    MenuHarness& operator=(const MenuHarness&) = delete;
    ~MenuHarness() { Release(); }
    void Release()
    {
        if (g_pMenu == m_pMenu)
            g_pMenu = nullptr;
        delete m_pMenu;   // as the entry ends the menu object
        m_pMenu = nullptr;
        for (CFileGroup* g : m_groups)
            delete g;
        m_groups.clear();
    }
    CMenuEx& Menu()
    {
        if (m_pMenu == nullptr)
        {
            m_pMenu = new CMenuEx(g_hHostWnd, 200, 150);
            g_pMenu = m_pMenu;
        }
        return *m_pMenu;
    }
    // A file group of the test's folder, freed with the harness.
    CFileGroup* Group(const std::vector<std::wstring>& files)
    {
        m_groups.push_back(MakeGroup(m_ini.Dir(), files));
        return m_groups.back();
    }
};

class MenuFixture : public ::testing::Test, public MenuHarness
{
protected:
    void SetUp() override { ASSERT_NE(nullptr, EnsureHost()); }
    void TearDown() override { Release(); }
    void Load(const std::vector<EditorDef>& editors, const std::vector<std::wstring>& files = {L"report.txt"},
              const std::vector<std::pair<std::wstring, std::wstring>>& options = {})
    {
        ASSERT_TRUE(m_ini.Write(editors, options));
        Menu().m_pGroup = Group(files);
        ASSERT_EQ(1, Menu().LoadMainMenu());
    }
    std::vector<std::wstring> Pic() { return MenuPicture(Menu()); }
};

} // namespace zt
