// The selection menu in this process with a real host window: its layout for an editor list,
// the position/index mapping, moving and removing items, adapting to another group, the
// commands that edit the INI file, the child menu's enabling, and the release of item records.
#include <gtest/gtest.h>
#include "commander.h"
#include "config.h"
#include "iconcache.h"
#include "menucommand.h"
#include "menuex.h"
#include "menufixture.h"
#include "menusupport.h"
#include "zorvel.h"
#include <functional>
#include <stdlib.h>
#include <string>
#include <vector>

// ---- Live item records: every block of a CMenuItem's size is tracked ----
// The program's allocation rule takes its blocks from here while the test program runs.
namespace {
const size_t kRecordSize = sizeof(CMenuItem);
void* g_apRecords[8192];
int g_nRecords = 0;
volatile LONG g_nLock = 0;

void Lock() { while (InterlockedExchange(&g_nLock, 1) != 0) Sleep(0); }
void Unlock() { InterlockedExchange(&g_nLock, 0); }

int LiveRecords()
{
    Lock();
    int n = 0;
    for (int i = 0; i < g_nRecords; i++)
        n += g_apRecords[i] != nullptr;
    Unlock();
    return n;
}

void* TrackingAlloc(size_t n)
{
    void* p = malloc(n);
    if (p != nullptr && n == kRecordSize)
    {
        Lock();
        int i = 0;
        while (i < g_nRecords && g_apRecords[i] != nullptr)
            i++;
        if (i < 8192)
        {
            g_apRecords[i] = p;
            if (i == g_nRecords)
                g_nRecords++;
        }
        Unlock();
    }
    return p;
}

void TrackingFree(void* p)
{
    if (p == nullptr)
        return;
    Lock();
    for (int i = 0; i < g_nRecords; i++)
        if (g_apRecords[i] == p)
            g_apRecords[i] = nullptr;
    Unlock();
    free(p);
}

// Installed before main: blocks made earlier came from malloc, which TrackingFree also frees.
const bool g_bTracking = (g_pfnAllocBlock = TrackingAlloc, g_pfnFreeBlock = TrackingFree, true);
} // namespace

namespace {

using Picture = std::vector<std::wstring>;

zt::EditorDef Ed(const std::wstring& sName, const std::wstring& sType = L"", bool bMissing = false, int nMode = 0)
{
    zt::EditorDef e;
    e.sName = sName;
    e.sPath = sName.empty() ? L"" : (bMissing ? zt::MissingProgram() : zt::ExistingProgram());
    e.sType = sType;
    e.nMode = nMode;
    return e;
}

using zt::WithFixed;

class MenuTest : public zt::MenuFixture {};

// ---- Layout ----

struct LayoutCase
{
    const char* pszName;
    std::vector<zt::EditorDef> editors;
    Picture expected;
};
ZT_PRINT_AS_NAME(LayoutCase)

class MenuLayoutTest : public MenuTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MenuLayoutTest, BuildsTheFixedLayout)
{
    Load(GetParam().editors);
    EXPECT_EQ(GetParam().expected, Pic());
    DWORD nStyle = 0;
    MENUINFO mi = {};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIM_STYLE;
    ASSERT_TRUE(GetMenuInfo(Menu().m_hMainMenu, &mi));
    nStyle = mi.dwStyle;
    EXPECT_TRUE(nStyle & MNS_DRAGDROP);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MenuLayoutTest,
    ::testing::Values(
        LayoutCase{"EmptyList", {}, WithFixed({L"T:report.txt", L"-"})},
        LayoutCase{"DefaultAndTwo",
                   {Ed(L"Def"), Ed(L"Alpha"), Ed(L"Beta")},
                   WithFixed({L"T:report.txt", L"100:Def*", L"-", L"101:Alpha", L"102:Beta"})},
        LayoutCase{"EmptyDefaultSlot",
                   {Ed(L""), Ed(L"Alpha"), Ed(L"Beta")},
                   WithFixed({L"T:report.txt", L"-", L"101:Alpha", L"102:Beta"})},
        LayoutCase{"MissingProgramsAreGreyed",
                   {Ed(L"Def", L"", true), Ed(L"Alpha"), Ed(L"Gone", L"", true)},
                   WithFixed({L"T:report.txt", L"100:Def*~", L"-", L"101:Alpha", L"102:Gone~"})}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.pszName); });

struct MappingCase
{
    const char* pszName;
    std::vector<zt::EditorDef> editors;
    std::vector<int> editorIndexOfPosition;   // positions 0, 1, 2, ...
    std::vector<int> menuIndexOfEditor;       // indexes 0, 1, 2, ...
};
ZT_PRINT_AS_NAME(MappingCase)

class MenuMappingTest : public MenuTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(MenuMappingTest, MapsPositionsAndIndexes)
{
    Load(GetParam().editors);
    for (size_t p = 0; p < GetParam().editorIndexOfPosition.size(); p++)
        EXPECT_EQ(GetParam().editorIndexOfPosition[p], Menu().GetEditorIndex((int)p)) << "position " << p;
    for (size_t i = 0; i < GetParam().menuIndexOfEditor.size(); i++)
        EXPECT_EQ(GetParam().menuIndexOfEditor[i], Menu().GetMenuIndex((int)i)) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Mappings, MenuMappingTest,
    ::testing::Values(
        // Positions: title, Def, separator, Alpha, Beta.
        MappingCase{"WithDefault", {Ed(L"Def"), Ed(L"Alpha"), Ed(L"Beta")}, {-1, 0, 1, 1, 2}, {1, 3, 4}},
        // Positions: title, separator, Alpha, Beta.
        MappingCase{"WithoutDefault", {Ed(L""), Ed(L"Alpha"), Ed(L"Beta")}, {-1, 0, 1, 2}, {1, 2, 3}}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.pszName); });

struct TitleCase
{
    const char* pszName;
    std::vector<std::wstring> files;
    std::wstring sTitle;
    std::wstring sExtension;
};
ZT_PRINT_AS_NAME(TitleCase)

class MenuTitleTest : public MenuTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(MenuTitleTest, TitleNamesTheFileOrTheExtension)
{
    Load({Ed(L"Def")}, GetParam().files);
    EXPECT_EQ(L"T:" + GetParam().sTitle, Pic()[0]);
    EXPECT_STREQ(GetParam().sExtension.c_str(), Menu().m_pszExtension);
    CMenuItem* pTitle = Menu().GetItemAt(0);
    ASSERT_NE(nullptr, pTitle);
    EXPECT_EQ(1, pTitle->m_bTitle);
    EXPECT_EQ(1, pTitle->m_nMatch);
    EXPECT_EQ(nullptr, pTitle->m_hIcon);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, MenuTitleTest,
    ::testing::Values(TitleCase{"OneFile", {L"report.txt"}, L"report.txt", L"txt"},
                      TitleCase{"ThreeFiles", {L"a.txt", L"b.txt", L"c.txt"}, L"*.txt", L"txt"},
                      TitleCase{"NoExtension", {L"README", L"LICENSE"}, L"*.", L""},
                      TitleCase{"Ampersand", {L"Tom & Jerry.txt"}, L"Tom & Jerry.txt", L"txt"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.pszName); });

static bool TitleGreyed(CMenuBase& menu)
{
    return (GetMenuState(menu.m_hMainMenu, 0, MF_BYPOSITION) & MF_GRAYED) != 0 && menu.GetItemAt(0)->m_bEnable == 0;
}

TEST_F(MenuTest, TitleIsGreyedWithoutAssociatedProgram)
{
    // This Wine prefix associates .ini files (with Notepad) and knows nothing of .zzq.
    Load({Ed(L"Def")}, {L"data.zzq"});
    EXPECT_TRUE(TitleGreyed(Menu()));
    EXPECT_EQ(L"100:Def*", Pic()[1]);   // the other items are not affected
    Menu().m_pGroup = Group({L"setup.ini"});
    Menu().UpdateMainMenu();
    EXPECT_EQ(L"T:setup.ini", Pic()[0]);
    EXPECT_FALSE(TitleGreyed(Menu()));
    Menu().m_pGroup = Group({L"more.zzq"});
    Menu().UpdateMainMenu();
    EXPECT_TRUE(TitleGreyed(Menu()));
}

TEST_F(MenuTest, EditorRecordsFindTheirProgramAndIcon)
{
    Load({Ed(L"Def"), Ed(L"Gone", L"", true)});
    CMenuItem* pFound = Menu().GetItemAt(1);
    CMenuItem* pMissing = Menu().GetItemAt(3);
    ASSERT_NE(nullptr, pFound);
    ASSERT_NE(nullptr, pMissing);
    EXPECT_EQ(1, pFound->m_bEnable);
    EXPECT_EQ(0, lstrcmpiW(zt::ExistingProgram().c_str(), pFound->m_sFullPath));
    EXPECT_NE(nullptr, pFound->m_hIcon);
    EXPECT_NE(LoadIconW(NULL, IDI_ERROR), pFound->m_hIcon);
    EXPECT_EQ(0, pMissing->m_bEnable);
    EXPECT_STREQ(L"", pMissing->m_sFullPath);
    EXPECT_EQ(LoadIconW(NULL, IDI_ERROR), pMissing->m_hIcon);
    CMenuItem* pOther = Menu().GetItemAt(4);
    ASSERT_NE(nullptr, pOther);
    EXPECT_EQ(LoadIconW(NULL, IDI_WARNING), pOther->m_hIcon);
}

// The 16 x 16 pixels at (nAt, nAt) of what the drawing puts on white; empty when it draws nothing.
static std::vector<COLORREF> DrawnOnWhite(int nAt, const std::function<bool(HDC, const RECT&)>& draw)
{
    std::vector<COLORREF> pixels;
    HDC hScreen = GetDC(NULL);
    HDC hDC = CreateCompatibleDC(hScreen);
    const int nSize = 16 + 2 * nAt;
    HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, nSize, nSize);
    HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    RECT rc = {0, 0, nSize, nSize};
    FillRect(hDC, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
    if (draw(hDC, rc))
        for (int y = nAt; y < nAt + 16; y++)
            for (int x = nAt; x < nAt + 16; x++)
                pixels.push_back(GetPixel(hDC, x, y));
    SelectObject(hDC, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hDC);
    ReleaseDC(NULL, hScreen);
    return pixels;
}

// The pixels of a small icon as drawn on white; empty without an icon.
static std::vector<COLORREF> IconPixels(HICON hIcon)
{
    return DrawnOnWhite(0, [&](HDC hDC, const RECT&) {
        return hIcon != NULL && DrawIconEx(hDC, 0, 0, hIcon, 16, 16, 0, NULL, DI_NORMAL);
    });
}

// The pixels of an item's icon as the menu draws it on white (2 pixels in); empty when it has none.
static std::vector<COLORREF> ItemIconPixels(const CMenuItem* pItem)
{
    return DrawnOnWhite(2, [&](HDC hDC, const RECT& rc) {
        DrawItemIcon(hDC, &rc, pItem->m_hIcon, pItem->m_pImage, false, false);
        return pItem->m_hIcon != NULL || pItem->m_pImage != NULL;
    });
}

// A program named by several editors is read for its icon once: each later record has its own
// copy or reference, which stays when the first record goes; so with icons extracted and with
// images from the icon cache (the second build). A program without icons gives none to any record.
TEST_F(MenuTest, EditorsOfOneProgramEachOwnItsIcon)
{
    zt::EditorDef bare;
    bare.sName = L"Bare";
    bare.sPath = zt::ExeDir() + L"StubEditor.exe";   // a program without icons
    zt::EditorDef bareAgain = bare;
    bareAgain.sName = L"Bare again";
    HICON hOwn = NULL;
    ASSERT_EQ(1u, ExtractIconExW(zt::ExistingProgram().c_str(), 0, NULL, &hOwn, 1));
    const std::vector<COLORREF> expected = IconPixels(hOwn);
    DestroyIcon(hOwn);
    ASSERT_EQ(256u, expected.size());
    for (bool bCached : {false, true})
    {
        SCOPED_TRACE(bCached ? "from the cache" : "extracted");
        Load({Ed(L"Def"), bare, Ed(L"Def again"), bareAgain});
        CMenuItem* pFirst = Menu().GetItemAt(1);
        CMenuItem* pAgain = Menu().GetItemAt(4);
        ASSERT_TRUE(pFirst && pAgain);
        EXPECT_EQ(bCached, pFirst->m_pImage != nullptr);
        EXPECT_EQ(bCached, pAgain->m_pImage != nullptr);
        EXPECT_EQ(expected, ItemIconPixels(pFirst));
        EXPECT_EQ(expected, ItemIconPixels(pAgain));
        if (!bCached)
        {
            EXPECT_NE(pFirst->m_hIcon, pAgain->m_hIcon);
        }
        EXPECT_TRUE(ItemIconPixels(Menu().GetItemAt(3)).empty());
        EXPECT_TRUE(ItemIconPixels(Menu().GetItemAt(5)).empty());

        // The first record goes with its item: the other's icon stays whole.
        ASSERT_EQ(1, Menu().DeleteItemAt(1));
        EXPECT_EQ(expected, ItemIconPixels(pAgain));
    }
}

// ---- Records are released with their items ----

static bool IconAlive(HICON hIcon)
{
    ICONINFO ii = {};
    if (!GetIconInfo(hIcon, &ii))
        return false;
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        DeleteObject(ii.hbmMask);
    return true;
}

TEST_F(MenuTest, RecordsAreReleasedOnRebuildRemovalAndDestruction)
{
    ASSERT_EQ(0, LiveRecords());
    Load({Ed(L"Def"), Ed(L"Alpha"), Ed(L"Gone", L"", true)});
    EXPECT_EQ(7, LiveRecords());   // title, three editors, three fixed items
    HICON hExtracted = Menu().GetItemAt(1)->m_hIcon;
    ASSERT_TRUE(IconAlive(hExtracted));

    Menu().LoadMainMenu();
    EXPECT_EQ(7, LiveRecords());
    EXPECT_FALSE(IconAlive(hExtracted)) << "the old record's own icon is destroyed on rebuild";
    // Rebuilt, the records hold the program's image from the icon cache, one image for both
    // editors of the program; it goes with the last of them.
    CIconImage* pImage = Menu().GetItemAt(1)->m_pImage;
    ASSERT_NE(nullptr, pImage);
    EXPECT_EQ(pImage, Menu().GetItemAt(3)->m_pImage);
    HBITMAP hMask = pImage->Mask();
    ASSERT_EQ((DWORD)OBJ_BITMAP, GetObjectType(hMask));

    Menu().m_pGroup = Group({L"page.htm"});
    Menu().UpdateMainMenu();
    EXPECT_EQ(7, LiveRecords());

    Menu().m_nTipState = -1;
    {
        zt::Helper answer([] {
            HWND hBox = NULL;
            if (zt::WaitUntil(10000, [&] { return (hBox = zt::FindMessageBox(GetCurrentProcessId())) != NULL; }))
                PostMessageW(hBox, WM_COMMAND, IDYES, 0);
        });
        EXPECT_EQ(1, Menu().RemoveEditorItem(3));
    }
    EXPECT_EQ(6, LiveRecords());

    EXPECT_EQ((DWORD)OBJ_BITMAP, GetObjectType(hMask)) << "the other editor of the program still holds it";
    delete m_pMenu;
    g_pMenu = m_pMenu = nullptr;
    EXPECT_EQ(0, LiveRecords());
    EXPECT_EQ(0u, GetObjectType(hMask)) << "the image is deleted with its records";
    // Stock icons are shared: still usable after their records went.
    EXPECT_TRUE(IconAlive(LoadIconW(NULL, IDI_ERROR)));
    EXPECT_TRUE(IconAlive(LoadIconW(NULL, IDI_WARNING)));
}

// ---- Structural edits ----

struct MoveCase
{
    const char* pszName;
    std::vector<zt::EditorDef> editors;
    int nFrom, nTo;
    Picture expected;
};
ZT_PRINT_AS_NAME(MoveCase)

class MenuMoveTest : public MenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MenuMoveTest, MovesRecordsAndRenumbers)
{
    Load(GetParam().editors);
    EXPECT_EQ(1, Menu().MoveMenuItem(GetParam().nFrom, GetParam().nTo));
    EXPECT_EQ(WithFixed(GetParam().expected), Pic());
    // Every editor's id is 100 plus the index its position maps to.
    int nCount = GetMenuItemCount(Menu().m_hMainMenu);
    for (int p = 1; p <= nCount - 5; p++)
    {
        if (!Menu().IsSeparator(p))
        {
            EXPECT_EQ((UINT)(100 + Menu().GetEditorIndex(p)), GetMenuItemID(Menu().m_hMainMenu, p));
        }
    }
}

const std::vector<zt::EditorDef> kFive = {Ed(L"D"), Ed(L"A"), Ed(L"B"), Ed(L"C"), Ed(L"E")};
const std::vector<zt::EditorDef> kNoDefault = {Ed(L""), Ed(L"A"), Ed(L"B"), Ed(L"C")};

INSTANTIATE_TEST_SUITE_P(
    Moves, MenuMoveTest,
    ::testing::Values(
        MoveCase{"IntoFilledDefaultSlot", kFive, 5, 1,
                 {L"T:report.txt", L"100:C*", L"-", L"101:D", L"102:A", L"103:B", L"104:E"}},
        MoveCase{"DefaultDown", kFive, 1, 4,
                 {L"T:report.txt", L"-", L"101:A", L"102:B", L"103:D", L"104:C", L"105:E"}},
        MoveCase{"OrdinaryUp", kFive, 6, 3,
                 {L"T:report.txt", L"100:D*", L"-", L"101:E", L"102:A", L"103:B", L"104:C"}},
        MoveCase{"OrdinaryDown", kFive, 3, 5,
                 {L"T:report.txt", L"100:D*", L"-", L"101:B", L"102:C", L"103:A", L"104:E"}},
        MoveCase{"Sameplace", kFive, 4, 4,
                 {L"T:report.txt", L"100:D*", L"-", L"101:A", L"102:B", L"103:C", L"104:E"}},
        MoveCase{"IntoEmptyDefaultSlot", kNoDefault, 4, 1,
                 {L"T:report.txt", L"100:C*", L"-", L"101:A", L"102:B"}},
        MoveCase{"FirstOrdinaryIntoEmptySlot", kNoDefault, 2, 1,
                 {L"T:report.txt", L"100:A*", L"-", L"101:B", L"102:C"}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.pszName); });

struct RemoveCase
{
    const char* pszName;
    int nPosition;
    bool bYes;
    Picture expected;
    std::vector<std::wstring> iniNames;
};
ZT_PRINT_AS_NAME(RemoveCase)

class MenuRemoveTest : public MenuTest, public ::testing::WithParamInterface<RemoveCase> {};

// RemoveEditorItem with the user's answer typed into the box that Zorvel shows.
int RemoveAnswering(CMenuBase& menu, int nPosition, bool bYes, std::wstring* psText)
{
    zt::Helper answer([&] {
        HWND hBox = NULL;
        if (!zt::WaitUntil(10000, [&] { return (hBox = zt::FindMessageBox(GetCurrentProcessId())) != NULL; }))
            return;
        *psText = zt::MessageBoxText(hBox);
        zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hBox; });
        if (bYes)
            zt::PressKey(VK_RETURN);   // Yes is the default button
        else
            zt::PressKey('N');
        // A key that did not reach the box must not leave the test hanging.
        if (!zt::WaitUntil(3000, [&] { return !IsWindow(hBox); }))
            PostMessageW(hBox, WM_COMMAND, IDNO, 0);
    });
    return menu.RemoveEditorItem(nPosition);
}

TEST_P(MenuRemoveTest, AsksThenRemovesFromMenuAndIni)
{
    Load({Ed(L"D"), Ed(L"A"), Ed(L"B"), Ed(L"C")});
    std::wstring sText;
    int nResult = RemoveAnswering(Menu(), GetParam().nPosition, GetParam().bYes, &sText);
    EXPECT_EQ(L"Do you really want to delete this item?", sText);
    EXPECT_EQ(GetParam().bYes ? 1 : 0, nResult);
    EXPECT_EQ(WithFixed(GetParam().expected), Pic());
    EXPECT_EQ(GetParam().iniNames, m_ini.Names());
}

INSTANTIATE_TEST_SUITE_P(
    Removals, MenuRemoveTest,
    ::testing::Values(
        RemoveCase{"DefaultEditor", 1, true, {L"T:report.txt", L"-", L"101:A", L"102:B", L"103:C"}, {L"", L"A", L"B", L"C"}},
        RemoveCase{"OrdinaryEditor", 4, true, {L"T:report.txt", L"100:D*", L"-", L"101:A", L"102:C"}, {L"D", L"A", L"C"}},
        RemoveCase{"Declined", 3, false,
                   {L"T:report.txt", L"100:D*", L"-", L"101:A", L"102:B", L"103:C"}, {L"D", L"A", L"B", L"C"}}),
    [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.pszName); });

// A record without a program path (an INI file edited by hand) cannot be read. It keeps its place
// as a greyed item, so that the user sees it and can remove or mend it, and the editors after it
// still map to their own records: removing C must remove C, not the record after the unreadable
// one. (A section missing altogether has no item: menubase_gaps_test.cpp.)
TEST_F(MenuTest, UnreadableRecordKeepsItsPlace)
{
    zt::EditorDef broken;
    broken.sName = L"Broken";
    Load({Ed(L"D"), Ed(L"A"), broken, Ed(L"C")});
    EXPECT_EQ(WithFixed({L"T:report.txt", L"100:D*", L"-", L"101:A", L"102:Broken~", L"103:C"}), Pic());

    std::wstring sText;
    EXPECT_EQ(1, RemoveAnswering(Menu(), 5, true, &sText));
    EXPECT_EQ(WithFixed({L"T:report.txt", L"100:D*", L"-", L"101:A", L"102:Broken~"}), Pic());
    EXPECT_EQ((std::vector<std::wstring>{L"D", L"A", L"Broken"}), m_ini.Names());
}

// ---- Another group in the same menu ----

TEST_F(MenuTest, SecondGroupUpdatesTitleAndMatchesWithoutRereadingTheList)
{
    Load({Ed(L"D", L"txt,"), Ed(L"A", L"txt,"), Ed(L"B", L"htm,"), Ed(L"C", L"h?m,")});
    EXPECT_EQ(1, Menu().GetItemAt(3)->m_nMatch);
    EXPECT_EQ(0, Menu().GetItemAt(4)->m_nMatch);
    EXPECT_EQ(0, Menu().GetItemAt(5)->m_nMatch);

    // Changes to the file after the menu was built are not seen.
    WritePrivateProfileStringW(L"Program1", L"Type", L"htm,", m_ini.Ini().c_str());
    WritePrivateProfileStringW(L"General", L"Count", L"5", m_ini.Ini().c_str());
    WritePrivateProfileStringW(L"Program4", L"Name", L"New", m_ini.Ini().c_str());
    WritePrivateProfileStringW(L"Program4", L"Path", zt::ExistingProgram().c_str(), m_ini.Ini().c_str());

    Menu().m_pGroup = Group({L"page.htm"});
    EXPECT_EQ(1, Menu().UpdateMainMenu());
    EXPECT_STREQ(L"htm", Menu().m_pszExtension);
    EXPECT_EQ(WithFixed({L"T:page.htm", L"100:D*", L"-", L"101:A", L"102:B", L"103:C"}), Pic());
    EXPECT_EQ(1, Menu().GetItemAt(1)->m_nMatch) << "the default editor's mark stays";
    EXPECT_EQ(0, Menu().GetItemAt(3)->m_nMatch);
    EXPECT_EQ(1, Menu().GetItemAt(4)->m_nMatch);
    EXPECT_EQ(2, Menu().GetItemAt(5)->m_nMatch);
}

// Presses Esc in the menu that this process shows, once it is open.
static void EscapeMenuWhenOpen(HWND* phMenuWnd)
{
    HWND h = zt::WaitForMenuWindow(GetCurrentProcessId(), 10000);
    if (phMenuWnd)
        *phMenuWnd = h;
    if (h == NULL)
        return;
    zt::PressKey(VK_ESCAPE);
    if (!zt::WaitForNoMenuWindow(GetCurrentProcessId(), 3000))
        EndMenu();
}

TEST_F(MenuTest, ShowMainMenuBuildsOnceThenAdaptsToTheNextGroup)
{
    ASSERT_TRUE(m_ini.Write({Ed(L"D", L"txt,"), Ed(L"A", L"htm,")}, {{L"Tooltips", L"0"}}));
    CFileGroup* pFirst = Group({L"report.txt"});
    CFileGroup* pSecond = Group({L"page.htm", L"index.htm"});
    int nResult;
    HWND hMenuWnd = NULL;
    {
        zt::Helper esc([&] { EscapeMenuWhenOpen(&hMenuWnd); });
        nResult = Menu().ShowMainMenu(pFirst);
    }
    ASSERT_NE(nullptr, hMenuWnd) << "the main menu did not open";
    EXPECT_EQ(0, nResult);
    EXPECT_EQ(-1, Menu().m_nTipState);
    HMENU hFirstMenu = Menu().m_hMainMenu;
    EXPECT_EQ(L"T:report.txt", Pic()[0]);

    {
        zt::Helper esc([&] { EscapeMenuWhenOpen(&hMenuWnd); });
        nResult = Menu().ShowMainMenu(pSecond);
    }
    ASSERT_NE(nullptr, hMenuWnd);
    EXPECT_EQ(0, nResult);
    EXPECT_EQ(hFirstMenu, Menu().m_hMainMenu) << "adapted, not rebuilt";
    EXPECT_EQ(pSecond, Menu().m_pGroup);
    EXPECT_EQ(L"T:*.htm", Pic()[0]);
    EXPECT_EQ(1, Menu().GetItemAt(3)->m_nMatch);
    EXPECT_STREQ(L"", pSecond->m_sEditor) << "Esc decides nothing";
    EXPECT_EQ(0, pSecond->m_nShellOpen);
}

// Windows may close a popup menu at once when the window that shows it again is not in front,
// unless a message reached that window after the previous menu ended: a null message waits for the
// host window after every showing (this Wine shows the next menu either way).
TEST_F(MenuTest, ANullMessageFollowsEveryShowing)
{
    ASSERT_TRUE(m_ini.Write({Ed(L"D"), Ed(L"A")}, {{L"Tooltips", L"0"}}));
    // Filter values 0 and 0 would take every message: the posted ones are read one by one.
    auto TakeNullMessage = [] {
        MSG msg;
        bool bNull = false;
        while (PeekMessageW(&msg, g_hHostWnd, 0, 0, PM_REMOVE | PM_NOYIELD))
            bNull = bNull || msg.message == WM_NULL;
        return bNull;
    };
    TakeNullMessage();
    HWND hMenuWnd = NULL;
    int nResult;
    {
        zt::Helper esc([&] { EscapeMenuWhenOpen(&hMenuWnd); });
        nResult = Menu().ShowMainMenu(Group({L"report.txt"}));
    }
    ASSERT_NE(nullptr, hMenuWnd) << "the main menu did not open";
    EXPECT_EQ(0, nResult);
    EXPECT_TRUE(TakeNullMessage()) << "no message after the menu";
}

// ---- Commands that change the group and the INI file ----

struct SetDefaultCase
{
    const char* pszName;
    std::vector<zt::EditorDef> editors;
    int nPosition;
    Picture expected;
    std::vector<std::wstring> iniNames;
};
ZT_PRINT_AS_NAME(SetDefaultCase)

class MenuSetDefaultTest : public MenuTest, public ::testing::WithParamInterface<SetDefaultCase> {};

TEST_P(MenuSetDefaultTest, ReordersMenuAndIniAlike)
{
    Load(GetParam().editors);
    EXPECT_EQ(1, Menu().SetDefaultEditor(GetParam().nPosition));
    EXPECT_EQ(WithFixed(GetParam().expected), Pic());
    EXPECT_EQ(GetParam().iniNames, m_ini.Names());
}

INSTANTIATE_TEST_SUITE_P(
    SetDefault, MenuSetDefaultTest,
    ::testing::Values(
        SetDefaultCase{"FilledSlot", {Ed(L"D"), Ed(L"A"), Ed(L"B"), Ed(L"C")}, 4,
                       {L"T:report.txt", L"100:B*", L"-", L"101:D", L"102:A", L"103:C"}, {L"B", L"D", L"A", L"C"}},
        SetDefaultCase{"EmptySlot", kNoDefault, 3,
                       {L"T:report.txt", L"100:B*", L"-", L"101:A", L"102:C"}, {L"B", L"A", L"C"}}),
    [](const ::testing::TestParamInfo<SetDefaultCase>& info) { return std::string(info.param.pszName); });

struct ChoiceCase
{
    const char* pszName;
    bool bCtrl;
    std::wstring sIniType;
};
ZT_PRINT_AS_NAME(ChoiceCase)

class MenuChoiceTest : public MenuTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(MenuChoiceTest, EditorChoiceFillsTheGroupAndCtrlAssociates)
{
    Load({Ed(L"D"), Ed(L"A", L"htm,", false, 1)});
    CFileGroup* pGroup = Menu().m_pGroup;
    zt::SetCtrlHeld(GetParam().bCtrl);
    Menu().OnMainCommand(101);
    zt::SetCtrlHeld(false);
    EXPECT_EQ(0, lstrcmpiW(zt::ExistingProgram().c_str(), pGroup->m_sEditor));
    EXPECT_EQ(1, pGroup->m_nMode);
    EXPECT_EQ(0, pGroup->m_nShellOpen);
    EXPECT_EQ(GetParam().sIniType, m_ini.Read(L"Program1", L"Type"));
    EXPECT_STREQ(L"htm,", Menu().GetItemAt(3)->m_sExtensions) << "the menu item is not changed";
}

INSTANTIATE_TEST_SUITE_P(Choices, MenuChoiceTest,
                         ::testing::Values(ChoiceCase{"Plain", false, L"htm,"}, ChoiceCase{"WithCtrl", true, L"htm,txt,"}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.pszName); });

TEST_F(MenuTest, TitleChoiceOpensWithTheSystemAssociation)
{
    Load({Ed(L"D")});
    CFileGroup* pGroup = Menu().m_pGroup;
    pGroup->m_nMode = 1;
    Menu().OnMainCommand(99);
    EXPECT_EQ(1, pGroup->m_nShellOpen);
    EXPECT_EQ(1, pGroup->m_nMode);
    EXPECT_STREQ(L"", pGroup->m_sEditor);
}

TEST_F(MenuTest, ChildMenuOnlyOpenCopiesTheRightClickedEditorEvenWhenMissing)
{
    Load({Ed(L"D"), Ed(L"Gone", L"", true)});
    CFileGroup* pGroup = Menu().m_pGroup;
    wcscpy(pGroup->m_sEditor, L"previous");
    Menu().m_nSelIndex = 3;
    Menu().OnChildCommand(ID_CHILD_ONLY_OPEN);
    EXPECT_EQ(FLAG_RETURN_SELECTED, Menu().m_nFlags);
    EXPECT_STREQ(L"", pGroup->m_sEditor);
    // The posted null message that ends a tracked menu must not linger for the next one.
    MSG msg;
    while (PeekMessageW(&msg, g_hHostWnd, WM_NULL, WM_NULL, PM_REMOVE))
        ;
}

struct DissociateCase
{
    const char* pszName;
    std::wstring sType;
    std::wstring sIniAfter;
    int nMatchAfter;
};
ZT_PRINT_AS_NAME(DissociateCase)

class MenuDissociateTest : public MenuTest, public ::testing::WithParamInterface<DissociateCase> {};

TEST_P(MenuDissociateTest, RemovesOnlyALiteralExtension)
{
    Load({Ed(L"D"), Ed(L"A", GetParam().sType)});
    EXPECT_EQ(1, Menu().DissociateEditor(3));
    EXPECT_EQ(GetParam().sIniAfter, m_ini.Read(L"Program1", L"Type"));
    EXPECT_EQ(GetParam().sIniAfter, std::wstring(Menu().GetItemAt(3)->m_sExtensions));
    EXPECT_EQ(GetParam().nMatchAfter, Menu().GetItemAt(3)->m_nMatch);
}

INSTANTIATE_TEST_SUITE_P(Dissociations, MenuDissociateTest,
                         ::testing::Values(DissociateCase{"Literal", L"txt,log,", L"log,", 0},
                                           DissociateCase{"LiteralAndWildcard", L"txt,t*,", L"t*,", 4},
                                           DissociateCase{"WildcardOnly", L"t?t,", L"t?t,", 2}),
                         [](const ::testing::TestParamInfo<DissociateCase>& info) { return std::string(info.param.pszName); });

// ---- The child menu ----

TEST_F(MenuTest, ChildMenuOnlyForEditorItemsOfTheMainMenu)
{
    Load({Ed(L"D"), Ed(L"A")});
    HMENU hMain = Menu().m_hMainMenu;
    // Positions: 0 title, 1 D, 2 separator, 3 A, 4 Other Program..., 5 separator, 6, 7.
    for (int nPosition : {0, 2, 4, 5, 6, 7})
        EXPECT_EQ(0, Menu().OnMenuRButtonUp(nPosition, hMain)) << "position " << nPosition;
    HMENU hOther = CreatePopupMenu();
    for (int i = 0; i < 8; i++)
        AppendMenuW(hOther, MF_STRING, 1 + i, L"x");
    EXPECT_EQ(0, Menu().OnMenuRButtonUp(1, hOther));
    DestroyMenu(hOther);
    EXPECT_EQ(nullptr, Menu().m_hChildMenu) << "no child menu was built";
}

struct ChildStateCase
{
    const char* pszName;
    int nPosition;
    bool bSetDefaultEnabled;
    bool bDissociateEnabled;
};
ZT_PRINT_AS_NAME(ChildStateCase)

class MenuChildStateTest : public MenuTest, public ::testing::WithParamInterface<ChildStateCase> {};

TEST_P(MenuChildStateTest, GreysWhatDoesNotApply)
{
    Load({Ed(L"D", L"txt,"), Ed(L"A", L"t?t,"), Ed(L"B", L"doc,TXT,")});
    UINT nSetDefault = 0, nDissociate = 0;
    std::vector<std::wstring> texts;
    HWND hChildWnd = NULL;
    int nResult;
    {
        zt::Helper look([&] {
            hChildWnd = zt::WaitForMenuWindow(GetCurrentProcessId(), 10000);
            if (hChildWnd == NULL)
                return;
            HMENU hChild = Menu().m_hChildMenu;
            nSetDefault = GetMenuState(hChild, ID_CHILD_SET_DEFAULT, MF_BYCOMMAND);
            nDissociate = GetMenuState(hChild, ID_CHILD_DISSOCIATE, MF_BYCOMMAND);
            for (int i = 0; i < GetMenuItemCount(hChild); i++)
            {
                WCHAR s[64] = L"";
                GetMenuStringW(hChild, i, s, 64, MF_BYPOSITION);
                texts.push_back(s);
            }
            zt::PressKey(VK_ESCAPE);
            if (!zt::WaitForNoMenuWindow(GetCurrentProcessId(), 3000))
                EndMenu();
        });
        nResult = Menu().OnMenuRButtonUp(GetParam().nPosition, Menu().m_hMainMenu);
    }
    ASSERT_NE(nullptr, hChildWnd) << "the child menu did not open";
    EXPECT_EQ(1, nResult);
    EXPECT_EQ(GetParam().nPosition, Menu().m_nSelIndex);
    EXPECT_EQ(GetParam().bSetDefaultEnabled, (nSetDefault & MF_GRAYED) == 0);
    EXPECT_EQ(GetParam().bDissociateEnabled, (nDissociate & MF_GRAYED) == 0);
    EXPECT_EQ((std::vector<std::wstring>{L"&Associate and Open", L"&Only Open", L"", L"&Set as Default Editor",
                                         L"&Dissociate", L"&Remove", L"&Modify..."}),
              texts);
    EXPECT_EQ(0, Menu().m_nFlags) << "closing the child menu decides nothing";
}

INSTANTIATE_TEST_SUITE_P(ChildStates, MenuChildStateTest,
                         ::testing::Values(ChildStateCase{"DefaultEditor", 1, false, true},
                                           ChildStateCase{"WildcardOnly", 3, true, false},
                                           ChildStateCase{"LiteralUpperCase", 4, true, true}),
                         [](const ::testing::TestParamInfo<ChildStateCase>& info) { return std::string(info.param.pszName); });

// ---- Tooltip switch and the OLE object ----

TEST_F(MenuTest, TooltipsSwitchedOffDoNothing)
{
    Load({Ed(L"D")});
    Menu().m_nTipState = -1;
    EXPECT_EQ(0, Menu().OnMenuSelect(100));
    EXPECT_EQ(0, Menu().m_nTipItem);
    EXPECT_EQ(0, Menu().HideTooltip());
    Menu().m_nTipState = 0;
    EXPECT_EQ(1, Menu().HideTooltip());
    EXPECT_FALSE(IsWindowVisible(g_hHostWnd));
}

// A drag that brings no data object is refused.
TEST_F(MenuTest, DropTargetCountsReferencesAndRefusesADragWithoutData)
{
    CMenuEx& menu = Menu();
    EXPECT_EQ(1, menu.m_nRefCount);
    IDropTarget* pTarget = nullptr;
    ASSERT_EQ(S_OK, menu.QueryInterface(IID_IDropTarget, (void**)&pTarget));
    EXPECT_EQ(static_cast<IDropTarget*>(&menu), pTarget);
    IUnknown* pUnknown = nullptr;
    ASSERT_EQ(S_OK, menu.QueryInterface(IID_IUnknown, (void**)&pUnknown));
    EXPECT_EQ(3, menu.m_nRefCount);
    void* pOther = &menu;
    EXPECT_EQ(E_NOINTERFACE, menu.QueryInterface(IID_IDataObject, &pOther));
    EXPECT_EQ(nullptr, pOther);
    EXPECT_EQ(2u, pUnknown->Release());
    EXPECT_EQ(1u, pTarget->Release());

    DWORD nEffect = DROPEFFECT_MOVE;
    POINTL pt = {0, 0};
    EXPECT_EQ(S_OK, menu.DragEnter(nullptr, 0, pt, &nEffect));
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, nEffect);
    nEffect = DROPEFFECT_MOVE;
    EXPECT_EQ(S_OK, menu.DragOver(0, pt, &nEffect));
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, nEffect);
}

} // namespace
