// The selection menu as the user meets it: Zorvel.exe started as the file manager's F4 editor
// next to the stand-in file manager, driven with real keys and clicks from this process. The
// stub editor records which editor was chosen for which file.
#include <gtest/gtest.h>
#include "heldinput.h"
#include "iconcache.h"
#include "iconprogram.h"
#include "longpath.h"
#include "menue2e.h"
#include "pathutil.h"
#include <algorithm>

namespace {

using zt::EditorDef;
using zt::ListLine;
using zt::MenuE2ETest;
using zt::Layout;

// ---- Where the menu opens ----

TEST_F(MenuE2ETest, OpensBelowTheCurrentLineAQuarterAlongIt)
{
    WriteIni({Ed(L"Each", L"-e", L"txt,")});
    StartPanel({L"one.txt", L"two.txt", L"three.txt"}, 1);
    RECT rcLine = {};
    ASSERT_NE(LB_ERR, SendMessageW(m_tc.List(), LB_GETITEMRECT, 1, (LPARAM)&rcLine));
    RECT rcList;
    GetWindowRect(m_tc.List(), &rcList);
    StartZorvel(L"two.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    RECT rc;
    GetWindowRect(hMenu, &rc);
    EXPECT_EQ(rcLine.left + rcList.left + (rcLine.right - rcLine.left) / 4, rc.left);
    EXPECT_EQ(rcLine.bottom + rcList.top, rc.top);
    zt::SaveScreen(L"menu-normal.bmp");
    zt::PressKey(VK_ESCAPE);
    ExpectZorvelEnds();
    EXPECT_TRUE(Launched(0).empty());
}

// Near the bottom of the screen there is no room below the line: the menu opens above it, and
// the line it was asked for stays visible.
TEST_F(MenuE2ETest, OpensAboveTheCurrentLineAtTheBottomOfTheScreen)
{
    WriteIni({Ed(L"Each", L"-e", L"txt,"), Ed(L"Second", L"-s"), Ed(L"Third", L"-t")});
    StartPanel({L"one.txt", L"two.txt", L"three.txt"}, 2);
    auto LineOnScreen = [&] {
        RECT rcLine = {}, rcList = {};
        SendMessageW(m_tc.List(), LB_GETITEMRECT, 2, (LPARAM)&rcLine);
        GetWindowRect(m_tc.List(), &rcList);
        OffsetRect(&rcLine, rcList.left, rcList.top);
        return rcLine;
    };
    RECT rcMain, rcLine = LineOnScreen();
    GetWindowRect(m_tc.Main(), &rcMain);
    int nScreen = GetSystemMetrics(SM_CYSCREEN);
    // The line's bottom 4 pixels above the screen's.
    int nTop = rcMain.top + (nScreen - 4 - rcLine.bottom);
    ASSERT_TRUE(SetWindowPos(m_tc.Main(), NULL, rcMain.left, nTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    ASSERT_TRUE(zt::WaitUntil(3000, [&] { return LineOnScreen().bottom == nScreen - 4; }));
    rcLine = LineOnScreen();
    StartZorvel(L"three.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    RECT rc, rcOver;
    GetWindowRect(hMenu, &rc);
    EXPECT_FALSE(IntersectRect(&rcOver, &rc, &rcLine))
        << "menu " << rc.left << "," << rc.top << "-" << rc.right << "," << rc.bottom << " line " << rcLine.top;
    EXPECT_EQ(rcLine.top, rc.bottom) << "the menu ends where the line begins";
    EXPECT_GE(rc.top, 0);
    // Where it is drawn is where it is clicked.
    ClickItem(hMenu, Layout(true, 2), 3);
    ExpectZorvelEnds();
    EXPECT_EQ((std::vector<std::wstring>{EachCmd(L"-s", L"one.txt"), EachCmd(L"-s", L"two.txt"), EachCmd(L"-s", L"three.txt")}),
              Launched(3));
}

TEST_F(MenuE2ETest, OpensAtTheMouseCursorWithPositionOne)
{
    WriteIni({Ed(L"Each", L"-e", L"txt,")}, {{L"Position", L"1"}});
    StartPanel({L"one.txt", L"two.txt"});
    zt::MoveMouse(700, 333);
    POINT pt;
    GetCursorPos(&pt);
    StartZorvel(L"one.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    RECT rc;
    GetWindowRect(hMenu, &rc);
    EXPECT_EQ(pt.x, rc.left);
    EXPECT_EQ(pt.y, rc.top);
    zt::PressKey(VK_ESCAPE);
    ExpectZorvelEnds();
}

// ---- The icon cache ----

// The cache is written by a thread of its own once the menu is on screen: a menu closed at once
// still leaves the whole file when Zorvel ends, and no temporary file. Forty programs with icons
// of their own keep that thread busy for longer than the menu is open.
TEST_F(MenuE2ETest, AMenuClosedAtOnceLeavesTheWholeIconCache)
{
    const int nPrograms = 40;
    std::vector<EditorDef> editors;
    for (int i = 0; i < nPrograms; i++)
    {
        std::wstring sProgram = m_work.File(L"icon" + std::to_wstring(i) + L".exe");
        ASSERT_TRUE(zt::MakeIconProgram(Stub(), sProgram, zt::AlphaIconImage(16, i + 1)));
        editors.push_back(EditorDef{L"Icon " + std::to_wstring(i), sProgram, L"", L"txt,", 0});
    }
    WriteIni(editors);
    StartPanel({L"one.txt"});
    const std::wstring sCache = m_prog.Dir() + ICON_CACHE_NAME;
    ASSERT_FALSE(zt::FileExists(sCache));
    StartZorvel(L"one.txt");
    // Esc as soon as the menu is there and idle (its first idle moment starts the writer).
    ASSERT_NE(nullptr, zt::WaitForMenuWindow(m_zorvel.Pid(), 15000, 1));
    ASSERT_EQ(0u, WaitForInputIdle(m_zorvel.Handle(), 5000));
    zt::PressKey(VK_ESCAPE);
    ExpectZorvelEnds();
    std::string s = zt::ReadBytes(sCache);
    ASSERT_GE(s.size(), sizeof(IconCacheHeader));
    const IconCacheHeader* pHeader = (const IconCacheHeader*)s.data();
    EXPECT_EQ(ICON_CACHE_MAGIC, pHeader->dwMagic);
    EXPECT_EQ(s.size(), (size_t)pHeader->cbFile);
    EXPECT_EQ((DWORD)nPrograms, pHeader->nEntries);
    EXPECT_EQ(IconCacheChecksum((const BYTE*)s.data() + sizeof(IconCacheHeader), (DWORD)(s.size() - sizeof(IconCacheHeader))),
              pHeader->dwChecksum);
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW((m_prog.Dir() + L"*.tmp").c_str(), &fd);
    EXPECT_EQ(INVALID_HANDLE_VALUE, hFind) << "a temporary file was left";
    if (hFind != INVALID_HANDLE_VALUE)
        FindClose(hFind);
}

// ---- Choosing with keys and the mouse ----

TEST_F(MenuE2ETest, ArrowsAndEnterChooseAnEditor)
{
    WriteIni({Ed(L"Def", L"-d"), Ed(L"Alpha", L"-a"), Ed(L"Beta", L"-b")});
    StartPanel({L"note.txt"});
    StartZorvel(L"note.txt");
    ASSERT_NE(nullptr, WaitForMenu());
    ChooseAlphaByArrows();
    ExpectZorvelEnds();
    EXPECT_EQ(std::vector<std::wstring>{EachCmd(L"-a", L"note.txt")}, Launched(1));
    EXPECT_EQ((std::vector<int>{101}), MenuResults());
}

// The chosen record's template and start folder, not another record's.
TEST_F(MenuE2ETest, AnEditorChosenInTheMenuTakesItsTemplateAndStartDir)
{
    zt::EditorDef def = Ed(L"Def", L"-d"), alpha = Ed(L"Alpha", L"-a %N"), beta = Ed(L"Beta", L"-b");
    def.sStartDir = L"C:\\";
    alpha.sStartDir = L"%P";
    beta.sStartDir = L"C:\\windows";
    WriteIni({def, alpha, beta});
    StartPanel({L"note.txt"});
    StartZorvel(L"note.txt");
    ASSERT_NE(nullptr, WaitForMenu());
    ChooseAlphaByArrows();
    ExpectZorvelEnds();
    EXPECT_EQ(std::vector<std::wstring>{Q(Stub()) + L" -a note.txt"}, Launched(1));
    std::vector<zt::StubRecord> starts = zt::StartRecords(zt::ReadStubRecords(StubLog()));
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(m_files.Path().substr(0, m_files.Path().size() - 1), starts[0].sDir);
}

TEST_F(MenuE2ETest, ClickChoosesAnEditorForTheWholeGroup)
{
    WriteIni({Ed(L"Def", L"-d"), Ed(L"Alpha", L"-a", L"htm,"), Ed(L"Beta", L"-b")});
    StartPanel({L"a.txt", L"b.txt"});
    StartZorvel(L"a.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, Layout(true, 2), 3);
    ExpectZorvelEnds();
    std::vector<std::wstring> launched = Launched(2);
    std::sort(launched.begin(), launched.end());
    EXPECT_EQ((std::vector<std::wstring>{EachCmd(L"-a", L"a.txt"), EachCmd(L"-a", L"b.txt")}), launched);
    EXPECT_EQ(L"htm,", Ini(L"Program1", L"Type")) << "a plain click does not associate";
}

// Ctrl is held at the X server: this Wine drops a Ctrl pressed with SendInput at the click itself
// (see heldinput.h).
TEST_F(MenuE2ETest, CtrlClickAssociatesTheEditorAndOpens)
{
    WriteIni({Ed(L"Def", L"-d"), Ed(L"Alpha", L"-a", L"htm,"), Ed(L"Beta", L"-b")});
    StartPanel({L"a.txt", L"b.txt"});
    StartZorvel(L"a.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    {
        zt::XKeyHold ctrl(L"Control_L");
        ASSERT_TRUE(ctrl.Held()) << "xdotool could not hold Ctrl";
        ClickItem(hMenu, Layout(true, 2), 3);
        ExpectZorvelEnds();
    }
    std::vector<std::wstring> launched = Launched(2);
    std::sort(launched.begin(), launched.end());
    EXPECT_EQ((std::vector<std::wstring>{EachCmd(L"-a", L"a.txt"), EachCmd(L"-a", L"b.txt")}), launched);
    EXPECT_EQ(L"htm,txt,", Ini(L"Program1", L"Type"));
    EXPECT_EQ(L"", Ini(L"Program2", L"Type")) << "only the chosen editor is associated";
}

TEST_F(MenuE2ETest, TemporaryFileChosenInTheMenuKeepsZorvelUntilItsEditorEnds)
{
    // After the menu, Zorvel releases the menu object and its window, then waits for the editor.
    std::wstring sFile = zt::WriteTcTempFile(L"menu");
    ASSERT_FALSE(sFile.empty());
    WriteIni({Ed(L"Def", L"-d"), Ed(L"Alpha", L"-a")});
    StartPanel({L"archive.zip"});
    ASSERT_TRUE(m_zorvel.Start(m_prog.Exe(), Q(sFile), m_work.Path(),
                               {{L"ZORVEL_STUB_LOG", StubLog()}, {L"ZORVEL_STUB_LIVE_MS", L"7000"}}));
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, Layout(true, 1), 3);
    ASSERT_TRUE(zt::WaitUntil(15000, [&] { return !zt::StartRecords(zt::ReadStubRecords(StubLog())).empty(); }))
        << "the editor did not start";
    EXPECT_TRUE(m_zorvel.Running()) << "Zorvel must wait while the editor runs";
    EXPECT_EQ(nullptr, zt::FindProcessWindow(m_zorvel.Pid(), L"#32768")) << "the menu is gone while waiting";
    ExpectZorvelEnds();
    std::vector<zt::StubRecord> records = zt::ReadStubRecords(StubLog());
    ASSERT_EQ(2u, records.size()) << "the editor must have ended before Zorvel";
    EXPECT_EQ(L"END", records[1].sKind);
    EXPECT_EQ(Q(Stub()) + L" -a " + Q(sFile), records[0].sCmd);
    EXPECT_NE(std::wstring::npos, zt::ReadLog().find(L"Wait complete\r\n"));
    DeleteFileW(sFile.c_str());
}

// An editor chosen in the menu that does not start is named with the system's reason.
TEST_F(MenuE2ETest, AChosenEditorThatDoesNotStartIsReported)
{
    const std::wstring sBad = m_work.File(L"NotAProgram.exe");
    ASSERT_TRUE(zt::WriteTextFile(sBad, "text"));
    WriteIni({Ed(L"Def", L"-d"), zt::EditorDef{L"Bad", sBad, L"", L"", 0}});
    StartPanel({L"a.txt"});
    StartZorvel(L"a.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, Layout(true, 1), 3);
    HWND hBox = NULL;
    ASSERT_TRUE(zt::WaitUntil(15000, [&] { return (hBox = zt::FindMessageBox(m_zorvel.Pid())) != NULL; }))
        << "no message; log:\n" << zt::ToUtf8(zt::ReadLog());
    std::wstring sText = zt::MessageBoxText(hBox);
    EXPECT_EQ(0u, sText.find(L"Cannot start the editor \"" + sBad + L"\".\n\n")) << zt::ToUtf8(sText);
    SetForegroundWindow(hBox);
    zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hBox; });
    zt::PressKey(VK_RETURN);
    ExpectZorvelEnds();
    EXPECT_TRUE(Launched(0).empty());
}

// ---- Several groups, and closing without a choice ----

struct CancelCase
{
    const char* pszName;
    int nCancelling;
    bool bThirdMenu;
    std::vector<std::wstring> launchedFiles;
};
ZT_PRINT_AS_NAME(CancelCase)

class MenuCancelTest : public MenuE2ETest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(MenuCancelTest, EscAtTheSecondOfThreeMenus)
{
    WriteIni({Ed(L"Def", L"-d")}, {{L"Cancelling", std::to_wstring(GetParam().nCancelling)}});
    StartPanel({L"a.txt", L"b.doc", L"c.log"});
    StartZorvel(L"a.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, Layout(true, 0), 1);
    ASSERT_TRUE(zt::WaitUntil(10000, [&] { return LogValues(L"title [").size() == 2; })) << "no second menu";
    hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    zt::PressKey(VK_ESCAPE);
    if (GetParam().bThirdMenu)
    {
        ASSERT_TRUE(zt::WaitUntil(10000, [&] { return LogValues(L"title [").size() == 3; })) << "no third menu";
        hMenu = WaitForMenu();
        ASSERT_NE(nullptr, hMenu);
        ClickItem(hMenu, Layout(true, 0), 1);
    }
    ExpectZorvelEnds();
    std::vector<std::wstring> expected;
    for (const std::wstring& f : GetParam().launchedFiles)
        expected.push_back(EachCmd(L"-d", f));
    std::vector<std::wstring> launched = Launched(expected.size());
    std::sort(launched.begin(), launched.end());
    EXPECT_EQ(expected, launched);
    std::vector<std::wstring> titles = LogValues(L"title [");
    std::vector<std::wstring> expectedTitles = {L"a.txt]", L"b.doc]", L"c.log]"};
    expectedTitles.resize(GetParam().bThirdMenu ? 3 : 2);
    EXPECT_EQ(expectedTitles, titles) << "one menu per group, in the groups' order";
}

INSTANTIATE_TEST_SUITE_P(
    Cancelling, MenuCancelTest,
    ::testing::Values(CancelCase{"OpenWhatWasDecided", 0, false, {L"a.txt"}},
                      CancelCase{"CancelEverything", 1, false, {}},
                      CancelCase{"SkipAndGoOn", 2, true, {L"a.txt", L"c.log"}}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.pszName); });

// ---- The child menu ----

class MenuChildTest : public MenuE2ETest
{
protected:
    // Def, Alpha, Beta (the right-clicked editor, at position 4), Gamma.
    void OpenChildMenuOnBeta(const std::wstring& sBetaType = L"txt,htm,")
    {
        WriteIni({Ed(L"Def", L"-d"), Ed(L"Alpha", L"-a"), Ed(L"Beta", L"-b", sBetaType), Ed(L"Gamma", L"-g")});
        StartPanel({L"a.txt"});
        StartZorvel(L"a.txt");
        m_hMenu = WaitForMenu();
        ASSERT_NE(nullptr, m_hMenu);
        zt::PostRightButtonUp(m_zorvel.Pid(), m_hMenu, 4);
        ASSERT_NE(nullptr, WaitForMenu(2)) << "the child menu did not open";
    }
    // After a command that leaves the main menu open on Windows (this Wine closes it once a nested
    // menu has returned), Esc ends it; either way Zorvel ends.
    void CloseWhatIsLeft()
    {
        if (zt::WaitUntil(1000, [&] { return !zt::FindMenuWindows(m_zorvel.Pid()).empty(); }))
            zt::PressKey(VK_ESCAPE);
        ExpectZorvelEnds();
    }
    HWND m_hMenu = NULL;
};

TEST_F(MenuChildTest, SetAsDefaultEditorReordersTheIniAtOnce)
{
    OpenChildMenuOnBeta();
    zt::PressKey('S');
    EXPECT_TRUE(zt::WaitUntil(10000, [&] {
        return IniNames() == std::vector<std::wstring>{L"Beta", L"Def", L"Alpha", L"Gamma"};
    })) << "INI names now: " << zt::ToUtf8(IniNames().empty() ? L"" : IniNames()[0]);
    CloseWhatIsLeft();
    EXPECT_TRUE(Launched(0).empty());
}

TEST_F(MenuChildTest, DissociateRemovesTheExtension)
{
    OpenChildMenuOnBeta();
    zt::PressKey('D');
    EXPECT_TRUE(zt::WaitUntil(10000, [&] { return Ini(L"Program2", L"Type") == L"htm,"; }))
        << zt::ToUtf8(Ini(L"Program2", L"Type"));
    CloseWhatIsLeft();
    EXPECT_EQ((std::vector<std::wstring>{L"Def", L"Alpha", L"Beta", L"Gamma"}), IniNames());
}

TEST_F(MenuChildTest, RemoveAsksThenShowsTheMenuAgain)
{
    OpenChildMenuOnBeta();
    zt::PressKey('R');
    HWND hBox = zt::WaitForProcessWindow(m_zorvel.Pid(), L"#32770", L"Zorvel", 10000);
    ASSERT_NE(nullptr, hBox) << "no question";
    EXPECT_EQ(L"Do you really want to delete this item?", zt::MessageBoxText(hBox));
    zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hBox; });
    zt::PressKey(VK_RETURN);
    EXPECT_TRUE(zt::WaitUntil(10000, [&] { return !IsWindow(hBox); }));
    // The menu comes back for the same group, one editor shorter, once the INI file is rewritten:
    // reading it earlier could catch the records half shifted.
    HWND hMenu = WaitForMenu();
    EXPECT_EQ((std::vector<std::wstring>{L"Def", L"Alpha", L"Gamma"}), IniNames());
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, Layout(true, 2), 4);
    ExpectZorvelEnds();
    EXPECT_EQ(std::vector<std::wstring>{EachCmd(L"-g", L"a.txt")}, Launched(1));
}

struct OpenCase
{
    const char* pszName;
    WORD vk;
    std::wstring sTypeAfter;
};
ZT_PRINT_AS_NAME(OpenCase)

class MenuChildOpenTest : public MenuChildTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MenuChildOpenTest, OpensWithTheRightClickedEditor)
{
    OpenChildMenuOnBeta(L"htm,");
    zt::PressKey(GetParam().vk);
    ExpectZorvelEnds();
    EXPECT_EQ(std::vector<std::wstring>{EachCmd(L"-b", L"a.txt")}, Launched(1));
    EXPECT_EQ(GetParam().sTypeAfter, Ini(L"Program2", L"Type"));
    EXPECT_EQ((std::vector<std::wstring>{L"Def", L"Alpha", L"Beta", L"Gamma"}), IniNames());
}

INSTANTIATE_TEST_SUITE_P(ChildOpen, MenuChildOpenTest,
                         ::testing::Values(OpenCase{"OnlyOpen", 'O', L"htm,"}, OpenCase{"AssociateAndOpen", 'A', L"htm,txt,"}),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.pszName); });

TEST_F(MenuE2ETest, IdleMenuReleasesTheSingleInstanceGuard)
{
    WriteIni({Ed(L"Def", L"-d")});
    StartPanel({L"a.txt"});
    StartZorvel(L"a.txt");
    ASSERT_NE(nullptr, WaitForMenu());
    ASSERT_TRUE(zt::WaitUntil(10000, [] { return zt::ReadLog().find(L"Close mutex\r\n") != std::wstring::npos; }))
        << "the guard was not released when the menu became idle";

    // The next F4 runs, while the first instance still shows its menu.
    zt::Process second;
    ASSERT_TRUE(second.Start(m_prog.Exe(), Q(m_files.File(L"a.txt")), m_work.Path()));
    EXPECT_TRUE(zt::WaitUntil(10000, [] {
        std::wstring log = zt::ReadLog();
        size_t nFirst = log.find(L"Zorvel start");
        return nFirst != std::wstring::npos && log.find(L"Zorvel start", nFirst + 1) != std::wstring::npos;
    })) << zt::ToUtf8(zt::ReadLog());
    EXPECT_EQ(std::wstring::npos, zt::ReadLog().find(L"One instance is running!"));
}

// Zorvel keeps its log open while it works, never while it waits: the file of an idle menu can
// be deleted at once (a file still held open would linger until Zorvel let it go), and the texts
// after the menu go to a new file.
TEST_F(MenuE2ETest, IdleMenuHoldsNoLogFileOpen)
{
    WriteIni({Ed(L"Def", L"-d")});
    StartPanel({L"a.txt"});
    StartZorvel(L"a.txt");
    ASSERT_NE(nullptr, WaitForMenu());
    ASSERT_TRUE(zt::WaitUntil(10000, [] { return zt::ReadLog().find(L"Close mutex\r\n") != std::wstring::npos; }));
    EXPECT_TRUE(zt::WaitUntil(3000, [] {
        DeleteFileW(zt::LogPath().c_str());
        return GetFileAttributesW(zt::LogPath().c_str()) == INVALID_FILE_ATTRIBUTES;
    })) << "the log file stays held open while the menu waits";
    zt::PressKey(VK_ESCAPE);
    ExpectZorvelEnds();
    std::wstring log = zt::ReadLog();
    EXPECT_NE(std::wstring::npos, log.find(L"ShowMainMenu ID=0")) << zt::ToUtf8(log);
    EXPECT_EQ(std::wstring::npos, log.find(L"Zorvel start")) << zt::ToUtf8(log);
}

// ---- Background mode ----

TEST_F(MenuE2ETest, BackgroundModeAsksOnlyForTheGroupWithoutEditor)
{
    WriteIni({Ed(L"", L""), Ed(L"Text", L"-t", L"txt,"), Ed(L"Other", L"-o", L"doc,")}, {{L"RunMode", L"3"}});
    StartPanel({L"a.txt", L"b.zzq", L"c.txt"});
    StartZorvel(L"a.txt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    EXPECT_EQ(std::vector<std::wstring>{L"b.zzq]"}, LogValues(L"title ["));
    // Title, separator (empty default slot), Text, Other, ...
    ClickItem(hMenu, Layout(false, 2), 3);
    ExpectZorvelEnds();
    std::vector<std::wstring> launched = Launched(3);
    std::sort(launched.begin(), launched.end());
    std::vector<std::wstring> expected = {EachCmd(L"-o", L"b.zzq"), EachCmd(L"-t", L"a.txt"), EachCmd(L"-t", L"c.txt")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, launched);
    EXPECT_EQ(std::vector<std::wstring>{L"b.zzq]"}, LogValues(L"title [")) << "only one menu";
}

TEST_F(MenuE2ETest, MissingEditorIsReportedThenTheMenuOffersOthers)
{
    WriteIni({Ed(L"", L""), EditorDef{L"Gone", zt::MissingProgram(), L"", L"txt,", 0}, Ed(L"Spare", L"-s")},
             {{L"RunMode", L"3"}});
    StartPanel({L"long.txt"});
    StartZorvel(L"long.txt");
    HWND hBox = zt::WaitForProcessWindow(m_zorvel.Pid(), L"#32770", L"Zorvel", 15000);
    ASSERT_NE(nullptr, hBox) << "no warning";
    EXPECT_EQ(L"Cannot find the editor 1 \"Gone\", \n\nplease rechoose a new editor for \"*.txt\" files.",
              zt::MessageBoxText(hBox));
    zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hBox; });
    zt::PressKey(VK_RETURN);
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    zt::SaveScreen(L"menu-missing.bmp");
    std::vector<bool> layout = Layout(false, 2);
    ClickItem(hMenu, layout, 2);   // Gone is greyed: the click does nothing
    EXPECT_FALSE(m_zorvel.Wait(500)) << "a greyed item cannot be chosen";
    hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, layout, 3);
    ExpectZorvelEnds();
    EXPECT_EQ(std::vector<std::wstring>{EachCmd(L"-s", L"long.txt")}, Launched(1));
}

// An extension of this test's own, opened by the stub editor, for as long as the object lives.
class Association
{
public:
    Association(const std::wstring& sExt, const std::wstring& sProgram)
        : m_sExt(sExt), m_sType(L"ZorvelTestType")
    {
        std::wstring sType = L"ZorvelTestType";
        std::wstring sCommand = L"\"" + sProgram + L"\" \"%1\"";
        RegSetKeyValueW(HKEY_CLASSES_ROOT, m_sExt.c_str(), NULL, REG_SZ, sType.c_str(),
                        (DWORD)((sType.size() + 1) * sizeof(WCHAR)));
        RegSetKeyValueW(HKEY_CLASSES_ROOT, (m_sType + L"\\shell\\open\\command").c_str(), NULL, REG_SZ,
                        sCommand.c_str(), (DWORD)((sCommand.size() + 1) * sizeof(WCHAR)));
    }
    ~Association()
    {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, m_sExt.c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, m_sType.c_str());
    }
private:
    std::wstring m_sExt, m_sType;
};

TEST_F(MenuE2ETest, TitleItemOpensEachFileWithItsAssociatedProgram)
{
    Association assoc(L".zvt", Stub());
    WriteIni({Ed(L"Def", L"-d")});
    StartPanel({L"a.zvt", L"b.zvt"});
    StartZorvel(L"a.zvt");
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, Layout(true, 0), 0);   // the title "*.zvt"
    ExpectZorvelEnds();

    std::vector<std::wstring> launched = Launched(2);
    ASSERT_EQ(2u, launched.size()) << zt::ToUtf8(zt::ReadLog());
    std::vector<zt::StubRecord> starts = zt::StartRecords(zt::ReadStubRecords(StubLog()));
    std::wstring sPanel = m_files.Path();
    sPanel.pop_back();   // a working directory carries no trailing backslash
    // The two programs start back to back: either may write its record first.
    ASSERT_EQ(2u, starts.size());
    for (const WCHAR* pszFile : {L"a.zvt", L"b.zvt"})
    {
        const std::wstring sQuoted = std::wstring(pszFile) + L"\"";
        auto it = std::find_if(starts.begin(), starts.end(),
                               [&](const zt::StubRecord& r) { return r.sCmd.find(sQuoted) != std::wstring::npos; });
        ASSERT_NE(starts.end(), it) << "no program was started for " << zt::ToUtf8(pszFile);
        EXPECT_EQ(0, _wcsicmp(sPanel.c_str(), it->sDir.c_str())) << zt::ToUtf8(it->sDir);
    }
    // The default editor's parameter stands alone on its command line; a folder name may hold "-d".
    for (const std::wstring& sCmd : launched)
        EXPECT_EQ(std::wstring::npos, sCmd.find(L" -d ")) << "the editor list played no part";
}

// Files of a deep project folder, whose paths pass MAX_PATH, opened from the menu: by the editor
// chosen, which gets the paths as the file manager gave them, and by the title item, whose
// association the shell reaches only through the short form of such a path.
class MenuLongPathTest : public MenuE2ETest
{
protected:
    std::wstring m_sDeep;
    void SetUp() override
    {
        MenuE2ETest::SetUp();
        m_sDeep = zt::MakeDeepFolder(m_files.Path(), 400);
        ASSERT_EQ(400u, m_sDeep.size());
        for (const WCHAR* f : {L"a.zvt", L"b.zvt"})
            ASSERT_TRUE(zt::WriteTextFile(m_sDeep + f, "text"));
        ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"a.zvt"), true, true}, {zt::FileLine(L"b.zvt"), true}}));
    }
    // F4 on the first line: the file manager names the file by its whole path.
    void StartZorvelOnTheFirst()
    {
        ASSERT_TRUE(m_zorvel.Start(m_prog.Exe(), Q(m_sDeep + L"a.zvt"), m_work.Path(), {{L"ZORVEL_STUB_LOG", StubLog()}}));
    }
};

TEST_F(MenuLongPathTest, AnEditorChosenInTheMenuGetsThePathsWhole)
{
    WriteIni({Ed(L"Def", L"-d")});
    StartZorvelOnTheFirst();
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, Layout(true, 0), 1);   // Def
    ExpectZorvelEnds();
    std::vector<std::wstring> launched = Launched(2);
    std::sort(launched.begin(), launched.end());
    EXPECT_EQ((std::vector<std::wstring>{Q(Stub()) + L" -d " + Q(m_sDeep + L"a.zvt"), Q(Stub()) + L" -d " + Q(m_sDeep + L"b.zvt")}),
              launched);
}

TEST_F(MenuLongPathTest, TheTitleItemOpensThemWithTheirAssociation)
{
    Association assoc(L".zvt", Stub());
    WriteIni({Ed(L"Def", L"-d")});
    StartZorvelOnTheFirst();
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, Layout(true, 0), 0);   // the title "*.zvt": enabled only when the shell finds the program
    ExpectZorvelEnds();
    std::vector<std::wstring> launched = Launched(2);
    ASSERT_EQ(2u, launched.size()) << zt::ToUtf8(zt::ReadLog());
    auto lower = [](std::wstring s) {
        CharLowerW(&s[0]);
        return s;
    };
    std::vector<std::wstring> opened;
    for (const std::wstring& sCmd : launched)
    {
        EXPECT_EQ(0u, sCmd.find(Q(Stub()) + L" \"")) << zt::ToUtf8(sCmd);
        std::wstring sArg = sCmd.substr(Q(Stub()).size() + 2);
        sArg = sArg.substr(0, sArg.find(L'"'));
        EXPECT_LT(sArg.size(), (size_t)MAX_PATH) << "the shell takes no longer path";
        WCHAR sLong[LONG_PATH_CCH] = L"";
        GetLongPathNameW(sArg.c_str(), sLong, LONG_PATH_CCH);
        opened.push_back(lower(sLong));
    }
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ((std::vector<std::wstring>{lower(m_sDeep + L"a.zvt"), lower(m_sDeep + L"b.zvt")}), opened);
}

TEST_F(MenuE2ETest, LongTitleIsShortenedInTheMiddle)
{
    // No assertion on pixels here: this run leaves a picture of the drawn menu for people to see.
    WriteIni({Ed(L"Programmer's Notepad", L"-n", L"txt,"), Ed(L"Hex Editor", L"-h"), Ed(L"Word Processor", L"-w", L"doc,")});
    std::wstring sLong = L"Quarterly report of the northern region for the board meeting - final version 7.txt";
    StartPanel({sLong});
    StartZorvel(sLong);
    HWND hMenu = WaitForMenu();
    ASSERT_NE(nullptr, hMenu);
    RECT rc;
    GetWindowRect(hMenu, &rc);
    int nLimit = std::max(GetSystemMetrics(SM_CXSCREEN) / 3, 320);
    EXPECT_LE(rc.right - rc.left, nLimit + 60) << "the title item is limited in width";
    zt::MoveMouse(zt::Center(zt::ItemRects(hMenu, Layout(true, 2))[3]).x,
                  zt::Center(zt::ItemRects(hMenu, Layout(true, 2))[3]).y);
    Sleep(300);
    zt::SaveScreen(L"menu-long-title.bmp");
    zt::PressKey(VK_ESCAPE);
    ExpectZorvelEnds();
    EXPECT_EQ((std::vector<int>{0}), MenuResults());
}

} // namespace
