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

class MenuFixture : public ::testing::Test
{
protected:
    IniScope m_ini;
    CMenuEx* m_pMenu = nullptr;
    std::vector<CFileGroup*> m_groups;

    void SetUp() override { ASSERT_NE(nullptr, EnsureHost()); }
    void TearDown() override
    {
        if (g_pMenu == m_pMenu)
            g_pMenu = nullptr;
        delete m_pMenu;   // as the entry ends the menu object
        for (CFileGroup* g : m_groups)
            delete g;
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
    // A file group of the test's folder, freed with the fixture.
    CFileGroup* Group(const std::vector<std::wstring>& files)
    {
        m_groups.push_back(MakeGroup(m_ini.Dir(), files));
        return m_groups.back();
    }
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
