// Out-of-memory paths under the program's allocation rule (new and the raw blocks give null): the
// entry's commander, the menu object with its INI store, the Settings dialog's working copy, and
// every raw block (paths beside the executable, language files, INI conversion, long extensions,
// version data). zt::FailAllocation fails the n-th allocation.
#include <gtest/gtest.h>
#include "commander.h"
#include "config.h"
#include "dialogedit.h"
#include "dialogsettings.h"
#include "extlist.h"
#include "hostwnd.h"
#include "iniencoding.h"
#include "language.h"
#include "menuex.h"
#include "menusupport.h"
#include "pathutil.h"
#include "resource.h"
#include "testsupport.h"
#include "utility.h"
#include "zorvel.h"
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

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
    std::wstring Read() const { return zt::ReadLogFile(m_dir.File(L"test.log")); }
private:
    zt::TempDir m_dir;
    WCHAR m_sOld[PATH_CCH];
};

TEST(OutOfMemory, EntryEndsQuietlyWhenItsCommanderCannotBeMade)
{
    LogScope log;
    // An absolute path: classified as a file, so the commander is the entry's first allocation of
    // its size (the options read before it allocate too).
    std::wstring sCmd = L"C:\\zorvel-oom-test\\a.txt";
    std::vector<WCHAR> cmd(sCmd.begin(), sCmd.end());
    cmd.push_back(0);

    zt::BoxAnswerer boxes;
    int nResult = -1;
    bool bFailed = false;
    {
        zt::FailAllocation fail(1, sizeof(CCommander));
        nResult = ZorvelMain(GetModuleHandleW(NULL), cmd.data());
        bFailed = fail.Failed();
    }
    int nBoxes = (int)boxes.Stop().size();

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

// Runs the step with its n-th allocation failing, for n = 1, 2, ... up to the first run that
// needs no more; the check sees each run after the hook is gone, with whether an allocation
// failed in it. The number of runs in which one failed.
int FailEachInTurn(const std::function<void(int)>& step, const std::function<void(int, bool)>& check)
{
    int nFailed = 0;
    for (int n = 1; n < 100; n++)
    {
        bool bFailed;
        {
            zt::FailAllocation fail(n);
            step(n);
            bFailed = fail.Failed();
        }
        check(n, bFailed);
        if (!bFailed)
            break;
        nFailed++;
    }
    return nFailed;
}

// The INI path is built at the first store: without memory it stays empty (every read gives
// defaults, no file is named) and the next store builds it.
TEST(OutOfMemory, IniPathStaysEmptyUntilItCanBeBuilt)
{
    WCHAR sOld[PATH_CCH];
    SafeCopy(sOld, _countof(sOld), g_szIniPath);
    g_szIniPath[0] = 0;
    bool bFailed;
    {
        zt::FailAllocation fail(1);
        CIniConfig ini;
        bFailed = fail.Failed();
    }
    EXPECT_TRUE(bFailed);
    EXPECT_STREQ(L"", g_szIniPath);
    {
        CIniConfig ini;
    }
    EXPECT_EQ(zt::ExeDir() + L"Zorvel.ini", std::wstring(g_szIniPath));
    SafeCopy(g_szIniPath, _countof(g_szIniPath), sOld);
}

// A name that does not fit beside the folder asks for the folder's short form too: either block
// failing gives no path at all, never a cut one.
TEST(OutOfMemory, PathBesideTheExecutableIsWholeOrEmpty)
{
    LogScope log;
    WCHAR sPath[8];
    bool bBuilt = true;
    int nFailed = FailEachInTurn(
        [&](int) {
            SafeCopy(sPath, _countof(sPath), L"junk");
            bBuilt = BuildExePath(L"Zorvel.ini", sPath, _countof(sPath));
        },
        [&](int n, bool) {
            EXPECT_FALSE(bBuilt) << "allocation " << n;
            EXPECT_STREQ(L"", sPath) << "allocation " << n;
        });
    EXPECT_EQ(2, nFailed);   // the module name, the short form of its folder
}

// A language file that cannot be read or decoded leaves the table as it was: the path, the file's
// bytes and the decoded text each fail in turn.
TEST(OutOfMemory, LanguageIsLoadedWholeOrNotAtAll)
{
    ResetLanguageTable();
    WCHAR* pOldBuffer = g_pLangBuffer;
    int nResult = -1;
    int nFailed = FailEachInTurn([&](int) { nResult = LoadLanguage(L"German"); },
                                 [&](int n, bool bFailed) {
                                     if (!bFailed)
                                         return;
                                     EXPECT_EQ(0, nResult) << "allocation " << n;
                                     EXPECT_EQ(pOldBuffer, g_pLangBuffer) << "allocation " << n;
                                     for (int i = 0; i < LANG_STRING_COUNT; i++)
                                         ASSERT_STREQ(GetBuiltInLangString(i), g_pszLangText[i]) << "allocation " << n;
                                 });
    EXPECT_EQ(3, nFailed);
    EXPECT_EQ(1, nResult);
    EXPECT_STRNE(GetBuiltInLangString(IDS_SETTINGS_TITLE), g_pszLangText[IDS_SETTINGS_TITLE]);
    ResetLanguageTable();
}

// An INI file in ANSI is converted to UTF-16 at its first store; without memory for any step it
// stays byte for byte as it was, never half written.
TEST(OutOfMemory, IniConversionIsWholeOrLeavesTheFile)
{
    zt::TempDir dir(L"oomini");
    const std::string sAnsi = "[Options]\r\nLanguage=Fran\xE7" "ais\r\n";
    // A file of its own each run, written before the hook (the test's own strings allocate too):
    // the first store of a path is checked once.
    std::vector<std::wstring> paths;
    for (int n = 0; n <= 10; n++)
    {
        paths.push_back(dir.File(L"Zorvel" + std::to_wstring(n) + L".ini"));
        ASSERT_TRUE(zt::WriteTextFile(paths.back(), sAnsi));
    }
    int nFailed = FailEachInTurn(
        [&](int n) {
            if (n < (int)paths.size())
                PrepareIniForReading(paths[n].c_str());
        },
        [&](int n, bool bFailed) {
            ASSERT_LT(n, (int)paths.size());
            std::string sNow = zt::ReadBytes(paths[n]);
            if (bFailed)
                EXPECT_EQ(sAnsi, sNow) << "allocation " << n;
            else
                EXPECT_EQ(std::string("\xFF\xFE", 2), sNow.substr(0, 2));
        });
    EXPECT_EQ(4, nFailed);   // the file's bytes, the text, the names of the copy and of the new file
}

// Scratch for an extension too long for the stack: without it nothing matches.
TEST(OutOfMemory, LongExtensionWithoutScratchMatchesNothing)
{
    std::wstring sExt(600, L'x');
    int nFlags = -1;
    int nFailed = FailEachInTurn([&](int) { nFlags = MatchExtList(sExt.c_str(), sExt.c_str()); },
                                 [&](int n, bool bFailed) {
                                     EXPECT_EQ(bFailed ? 0 : MATCH_EXACT, nFlags) << "allocation " << n;
                                 });
    EXPECT_EQ(1, nFailed);
}

// A program's version data without memory: no description, so the caller falls back.
TEST(OutOfMemory, ProgramDescriptionWithoutVersionDataIsEmpty)
{
    const std::wstring sStub = zt::ExeDir() + L"StubEditor.exe";
    WCHAR sName[NAME_CCH];
    int nFound = -1;
    int nFailed = FailEachInTurn(
        [&](int) {
            SafeCopy(sName, _countof(sName), L"junk");
            nFound = GetProgramDescription(sStub.c_str(), sName, _countof(sName));
        },
        [&](int n, bool bFailed) {
            EXPECT_EQ(bFailed ? 0 : 1, nFound) << "allocation " << n;
            if (bFailed)
                EXPECT_STREQ(L"", sName) << "allocation " << n;
            else
                EXPECT_STRNE(L"", sName);
        });
    EXPECT_EQ(1, nFailed);
}

// Without its working copy of the list the Settings dialog ends at once, as cancelled, and is
// never shown: there would be nothing to show or to keep.
TEST(OutOfMemory, SettingsDialogWithoutItsListEndsAsCancelled)
{
    LogScope log;
    zt::IniScope ini;
    ASSERT_NE(nullptr, zt::EnsureHost());
    std::atomic<bool> bStop{false};
    std::atomic<bool> bShown{false};
    // Closes the dialog should it be shown after all, so that the test ends either way.
    std::thread closer([&] {
        while (!bStop)
        {
            HWND hDlg = zt::FindProcessWindow(GetCurrentProcessId(), L"#32770");
            if (hDlg != NULL)
            {
                bShown = true;
                PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
            }
            Sleep(20);
        }
    });
    INT_PTR nResult = 0;
    bool bFailed;
    {
        CDialogSettings dlg(IDD_SETTINGS, g_hHostWnd);
        zt::FailAllocation fail(1);
        nResult = dlg.ShowModal();
        bFailed = fail.Failed();
        EXPECT_EQ(nullptr, dlg.m_pListConfig);
    }
    bStop = true;
    closer.join();
    EXPECT_TRUE(bFailed);
    EXPECT_EQ(IDCANCEL, nResult);
    EXPECT_FALSE(bShown);
    EXPECT_NE(std::wstring::npos, log.Read().find(L"No memory for the editor list\r\n"));
}

} // namespace
