// The DLL search restriction that Zorvel.exe applies first thing: a DLL planted beside the
// program or in the current folder loads by its bare name before it and not after it, while a
// system DLL still loads. The probe runs the restriction in a process of its own, from a folder
// of its own, as Zorvel.exe is installed in a folder that its users may write to.
#include "dllsearch.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct SearchCase
{
    const char* pszName;
    bool bFallback;             // as on a system without SetDefaultDllDirectories
    DWORD nRestriction;         // what the restriction reports
    bool bAppAfter, bCurrentAfter;   // whether the planted copies still load after it
};

class DllSearchTest : public ::testing::TestWithParam<SearchCase>
{
};

// Wine 8 keeps the current folder in the search after SetDllDirectoryW(L""), which Windows
// documents to leave it out (docs/windows-checks.md has the check on Windows).
bool KeepsCurrentFolderAfterEmptyDllDirectory()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != NULL;
}

TEST_P(DllSearchTest, PlantedDllsLoadBeforeTheRestrictionOnly)
{
    const SearchCase& c = GetParam();
    zt::TempDir app(L"dllapp"), current(L"dllcur");
    std::wstring sProbe = app.File(L"DllSearchProbe.exe");
    ASSERT_TRUE(CopyFileW((zt::ExeDir() + L"DllSearchProbe.exe").c_str(), sProbe.c_str(), FALSE));
    std::wstring sPlanted = zt::ExeDir() + L"PlantedDll.dll";
    // Each load takes a name of its own: nothing loaded before the restriction is reused after it.
    for (const WCHAR* pszName : {L"zvplanted-app1.dll", L"zvplanted-app2.dll"})
        ASSERT_TRUE(CopyFileW(sPlanted.c_str(), app.File(pszName).c_str(), FALSE));
    for (const WCHAR* pszName : {L"zvplanted-cur1.dll", L"zvplanted-cur2.dll"})
        ASSERT_TRUE(CopyFileW(sPlanted.c_str(), current.File(pszName).c_str(), FALSE));

    std::wstring sArgs = c.bFallback ? L"fallback " : L"";
    sArgs += L"zvplanted-app1.dll zvplanted-cur1.dll | zvplanted-app2.dll zvplanted-cur2.dll version.dll";
    zt::Process probe;
    ASSERT_TRUE(probe.Start(sProbe, sArgs, current.Path()));
    DWORD nExit = 0;
    ASSERT_TRUE(probe.Wait(20000, &nExit));

    EXPECT_EQ(c.nRestriction, nExit >> 16);
    EXPECT_TRUE(nExit & 1) << "beside the program, before: the search the restriction mends";
    EXPECT_TRUE(nExit & 2) << "in the current folder, before";
    EXPECT_EQ(c.bAppAfter, (nExit & 4) != 0) << "beside the program, after";
    bool bCurrentChecked = !(c.bFallback && KeepsCurrentFolderAfterEmptyDllDirectory());
    if (bCurrentChecked)
    {
        EXPECT_EQ(c.bCurrentAfter, (nExit & 8) != 0) << "in the current folder, after";
        EXPECT_EQ(c.bCurrentAfter, zt::FileExists(current.File(L"zvplanted-cur2.dll.loaded")));
    }
    EXPECT_TRUE(nExit & 16) << "a system DLL loads after it all the same";
    EXPECT_EQ(c.bAppAfter, zt::FileExists(app.File(L"zvplanted-app2.dll.loaded")));
}

// Without SetDefaultDllDirectories only the current folder can be left out: the program's own
// folder stays first in the search, as Windows documents for SetDllDirectoryW.
const SearchCase s_aCases[] = {
    {"System32Only", false, DLL_SEARCH_SYSTEM32, false, false},
    {"WithoutDefaultDirectories", true, DLL_SEARCH_NO_CURRENT, true, false},
};

INSTANTIATE_TEST_SUITE_P(Restriction, DllSearchTest, ::testing::ValuesIn(s_aCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.pszName); });

} // namespace
