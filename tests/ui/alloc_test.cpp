// Out-of-memory paths under the program's allocation rule (new gives null): the entry's commander,
// and the menu object with its INI store. zt::FailAllocation fails the n-th allocation.
#include <gtest/gtest.h>
#include "commander.h"
#include "hostwnd.h"
#include "menuex.h"
#include "menusupport.h"
#include "testsupport.h"
#include "utility.h"
#include "zorvel.h"
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers every message box of this process with OK while it lives, and counts them.
class BoxAnswerer
{
public:
    BoxAnswerer()
        : m_thread([this] {
              while (!m_bStop)
              {
                  HWND hBox = zt::FindMessageBox(GetCurrentProcessId());
                  if (hBox != NULL)
                  {
                      m_nBoxes++;
                      SendMessageW(hBox, WM_COMMAND, IDOK, 0);
                      zt::WaitUntil(5000, [&] { return !IsWindow(hBox); });
                  }
                  Sleep(20);
              }
          })
    {
    }
    ~BoxAnswerer() { Stop(); }
    int Stop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_nBoxes;
    }
private:
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nBoxes{0};
    std::thread m_thread;
};

// The log of this test in a folder of its own.
class LogScope
{
public:
    LogScope() : m_dir(L"oom")
    {
        SafeCopy(m_sOld, _countof(m_sOld), g_szLogPath);
        SafeCopy(g_szLogPath, _countof(g_szLogPath), m_dir.File(L"test.log").c_str());
    }
    ~LogScope() { SafeCopy(g_szLogPath, _countof(g_szLogPath), m_sOld); }
    std::wstring Read() const { return zt::ReadLatin1(m_dir.File(L"test.log")); }
private:
    zt::TempDir m_dir;
    WCHAR m_sOld[PATH_CCH];
};

TEST(OutOfMemory, EntryEndsQuietlyWhenItsCommanderCannotBeMade)
{
    LogScope log;
    // An absolute path: classified as a file, so the commander is the entry's first allocation.
    std::wstring sCmd = L"C:\\zorvel-oom-test\\a.txt";
    std::vector<WCHAR> cmd(sCmd.begin(), sCmd.end());
    cmd.push_back(0);

    BoxAnswerer boxes;
    int nResult = -1;
    bool bFailed = false;
    {
        zt::FailAllocation fail(1);
        nResult = ZorvelMain(GetModuleHandleW(NULL), cmd.data());
        bFailed = fail.Failed();
    }
    int nBoxes = boxes.Stop();

    ASSERT_TRUE(bFailed) << "the entry made no allocation (another Zorvel holds the mutex?)";
    EXPECT_EQ(0, nResult);
    EXPECT_EQ(0, nBoxes) << "without a commander nothing may be read or shown";
    EXPECT_EQ(nullptr, g_hMutex) << "the single-instance guard must be released";
    EXPECT_NE(std::wstring::npos, log.Read().find(L"No memory for the commander\r\n"));
}

struct MenuAllocCase
{
    const char* pszName;
    int nFail;     // the allocation that fails, counted from EnsureMenuObject on
    bool bMade;
};
ZT_PRINT_AS_NAME(MenuAllocCase)

class MenuAllocTest : public ::testing::TestWithParam<MenuAllocCase> {};

// The menu object is the first allocation, its INI store the second; a menu without its store
// would fail at its first use, so it counts as not made.
TEST_P(MenuAllocTest, MenuObjectIsMadeWholeOrNotAtAll)
{
    const MenuAllocCase& c = GetParam();
    zt::IniScope ini;
    ASSERT_NE(nullptr, zt::EnsureHost());
    ASSERT_EQ(nullptr, g_pMenu);

    int nResult = -1;
    {
        zt::FailAllocation fail(c.nFail);
        nResult = EnsureMenuObject(200, 150);
        EXPECT_EQ(!c.bMade, fail.Failed());
    }
    EXPECT_EQ(c.bMade ? 1 : 0, nResult);
    ASSERT_EQ(c.bMade, g_pMenu != nullptr);
    if (g_pMenu != nullptr)
    {
        EXPECT_NE(nullptr, g_pMenu->m_pConfig);
        delete g_pMenu;
        g_pMenu = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(
    OutOfMemory, MenuAllocTest,
    ::testing::Values(MenuAllocCase{"TheMenuObject", 1, false}, MenuAllocCase{"ItsIniStore", 2, false},
                      MenuAllocCase{"NothingOfItsOwn", 3, true}),
    [](const ::testing::TestParamInfo<MenuAllocCase>& info) { return std::string(info.param.pszName); });

// Positions map to editor indexes by counting, so a main menu that lacks an item whose record
// could not be made would act on the wrong records: it is not kept. Each allocation of the build
// in turn fails (title, default editor, editors, fixed items) until one build needs no more.
TEST(OutOfMemory, MainMenuIsBuiltWholeOrNotAtAll)
{
    LogScope log;
    zt::IniScope ini;
    zt::EditorDef def;
    def.sName = L"Default";
    def.sPath = zt::ExistingProgram();
    std::vector<zt::EditorDef> editors(3, def);
    editors[1].sName = L"One";
    editors[2].sName = L"Two";
    ASSERT_TRUE(ini.Write(editors));
    ASSERT_NE(nullptr, zt::EnsureHost());
    CMenuEx menu(g_hHostWnd, 200, 150);
    CFileGroup* pGroup = zt::MakeGroup(ini.Dir(), {L"a.txt"});
    menu.m_pGroup = pGroup;

    ASSERT_EQ(1, menu.LoadMainMenu());
    const std::vector<std::wstring> whole = zt::MenuPicture(menu);
    int nFailed = 0;
    for (int n = 1; n < 100; n++)
    {
        int nResult;
        bool bFailed;
        {
            zt::FailAllocation fail(n);
            nResult = menu.LoadMainMenu();
            bFailed = fail.Failed();
        }
        if (!bFailed)
        {
            EXPECT_EQ(1, nResult);
            EXPECT_EQ(whole, zt::MenuPicture(menu));
            break;
        }
        nFailed++;
        EXPECT_EQ(0, nResult) << "allocation " << n;
        EXPECT_EQ(nullptr, menu.m_hMainMenu) << "allocation " << n;
    }
    // The title, three editors and three fixed items each have a record.
    EXPECT_EQ(7, nFailed);
    delete pGroup;
}

// Without a menu object a group that needs the menu counts as a menu closed without a choice.
TEST(OutOfMemory, DispatchWithoutAMenuActsAsCancelled)
{
    LogScope log;
    zt::IniScope ini;
    ASSERT_TRUE(ini.Write({}, {{L"Cancelling", L"1"}}));   // 1: launch nothing
    ASSERT_NE(nullptr, zt::EnsureHost());
    ASSERT_EQ(nullptr, g_pMenu);

    CCommander commander(ini.Dir().c_str());
    commander.m_pFirstGroup = zt::MakeGroup(ini.Dir(), {L"a.txt"});
    int nResult = -1;
    {
        zt::FailAllocation fail(1);
        nResult = commander.Dispatch(true);
        EXPECT_TRUE(fail.Failed());
    }
    EXPECT_EQ(0, nResult);
    EXPECT_EQ(nullptr, g_pMenu);
    EXPECT_STREQ(L"", commander.m_pFirstGroup->m_sEditor);
    EXPECT_NE(std::wstring::npos, log.Read().find(L"No menu object\r\n"));
}

} // namespace
