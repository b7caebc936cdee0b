// The list-view store against real list-view rows: the default-row rules of adding, inserting,
// setting and removing, icons and the error image, moving rows with their image and data, the
// Mode cell and the read limits of each column.
#include <gtest/gtest.h>
#include "configlist.h"
#include "controls.h"
#include "globals.h"
#include "testsupport.h"
#include <commctrl.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// A report-view list with the five columns and the small image list of the Settings dialog, its
// shared images first.
class ListFixture : public ::testing::Test
{
protected:
    HWND m_hWnd = NULL;
    CListView m_list;
    HIMAGELIST m_hImages = NULL;

    void SetUp() override
    {
        m_hWnd = CreateWindowExW(0, L"STATIC", L"list host", WS_POPUP, 0, 0, 600, 300, NULL, NULL, NULL, NULL);
        m_list.Attach(zt::CreateSettingsList(m_hWnd, 600, 300));
        ASSERT_NE(nullptr, (HWND)m_list);
        m_hImages = CreateListImages(4);
        ASSERT_NE(nullptr, m_hImages);
        m_list.SetImageList(m_hImages, LVSIL_SMALL);
    }
    void TearDown() override
    {
        DestroyWindow(m_hWnd);   // the list view destroys its image list (no LVS_SHAREIMAGELISTS)
    }

    static CEditorItem Record(const std::wstring& sName, const std::wstring& sPath = L"", int nMode = 0,
                              SHORT bDefault = 0, const std::wstring& sExts = L"")
    {
        CEditorItem r;
        SafeCopy(r.m_sName, NAME_CCH, sName.c_str());
        SafeCopy(r.m_sPath, PATH_CCH, sPath.c_str());
        SafeCopy(r.m_sParam, PATH_CCH, (L"-p " + sName).c_str());
        SafeCopy(r.m_sExtensions, EXTS_CCH, sExts.c_str());
        r.m_nMode = (SHORT)nMode;
        r.m_bDefault = bDefault;
        return r;
    }
    // Rows named by the letters of sNames, appended directly; '_' is an empty placeholder row.
    void Fill(CListConfig& list, const std::wstring& sNames)
    {
        for (WCHAR c : sNames)
        {
            CEditorItem r = Record(c == L'_' ? L"" : std::wstring(1, c));
            list.WriteRow(-1, &r, true);
        }
    }
    std::wstring Names()
    {
        std::wstring s;
        int n = m_list.GetItemCount();
        for (int i = 0; i < n; i++)
        {
            WCHAR sName[NAME_CCH];
            m_list.GetItemText(i, SUB_NAME, sName, NAME_CCH);
            s += sName[0] ? std::wstring(sName) : L"_";
        }
        return s;
    }
    std::wstring Cell(int nRow, int nSub)
    {
        WCHAR s[EXTS_CCH];
        m_list.GetItemText(nRow, nSub, s, EXTS_CCH);
        return s;
    }
    int Image(int nRow)
    {
        LVITEMW lvi = {};
        lvi.mask = LVIF_IMAGE;
        lvi.iItem = nRow;
        m_list.GetItem(&lvi);
        return lvi.iImage;
    }
    // The pixels of one image of the list drawn on black, to tell images apart.
    std::string ImageBits(int nImage) { return zt::ImageListBits(m_hImages, nImage, BLACK_BRUSH); }
    LPARAM Data(int nRow)
    {
        LVITEMW lvi = {};
        lvi.mask = LVIF_PARAM;
        lvi.iItem = nRow;
        m_list.GetItem(&lvi);
        return lvi.lParam;
    }
    void SetData(int nRow, LPARAM lParam)
    {
        LVITEMW lvi = {};
        lvi.mask = LVIF_PARAM;
        lvi.iItem = nRow;
        lvi.lParam = lParam;
        m_list.SetItem(&lvi);
    }
    static std::wstring WithIcon() { return zt::ExeDir() + L"Zorvel.exe"; }
    static std::wstring WithoutIcon() { return zt::ExeDir() + L"StubEditor.exe"; }
};

// ---- the default-row rules ----

struct RuleCase
{
    const char* pszName;
    const wchar_t* pszBefore;   // row names, '_' an empty placeholder row
    std::function<void(CListConfig&)> op;
    const wchar_t* pszAfter;
};
ZT_PRINT_AS_NAME(RuleCase)

CEditorItem Named(const wchar_t* pszName, SHORT bDefault)
{
    // Only the name and the default flag are set. That is enough for the rule table, which
    // compares nothing but row names.
    CEditorItem r;
    SafeCopy(r.m_sName, NAME_CCH, pszName);
    r.m_bDefault = bDefault;
    return r;
}

// Row 0 is the place of the default. An ordinary record set over it goes to row 1 and leaves row 0
// empty: "xab" becomes "_Nab". A default record set at row 3 of "xabc" removes c there and takes
// row 0, pushing the named x down: "Dxab". If row 0 is an empty placeholder it is filled instead
// and nothing is pushed, so setting row 2 of "_abc" gives "Dac".
const RuleCase s_aRules[] = {
    {"AddDefaultFillsEmptyRowZero", L"_ab", [](CListConfig& l) { CEditorItem r = Named(L"D", 1); l.AddItem(&r); }, L"Dab"},
    {"AddDefaultPushesNamedDefaultDown", L"xab", [](CListConfig& l) { CEditorItem r = Named(L"D", 1); l.AddItem(&r); }, L"Dxab"},
    {"AddOrdinaryAppends", L"_ab", [](CListConfig& l) { CEditorItem r = Named(L"N", 0); l.AddItem(&r); }, L"_abN"},
    {"AddIntoEmptyListTakesRowZero", L"", [](CListConfig& l) { CEditorItem r = Named(L"N", 0); l.AddItem(&r); }, L"N"},
    {"InsertBeforeNamedRow", L"xab", [](CListConfig& l) { CEditorItem r = Named(L"N", 0); l.InsertItem(2, &r); }, L"xaNb"},
    {"InsertDefaultIgnoresTheIndex", L"xab", [](CListConfig& l) { CEditorItem r = Named(L"D", 1); l.InsertItem(2, &r); }, L"Dxab"},
    {"InsertBeyondTheEndAppends", L"xa", [](CListConfig& l) { CEditorItem r = Named(L"N", 0); l.InsertItem(9, &r); }, L"xaN"},
    {"SetOrdinaryOverRowZeroEmptiesIt", L"xab", [](CListConfig& l) { CEditorItem r = Named(L"N", 0); l.SetItem(0, &r); }, L"_Nab"},
    {"SetDefaultElsewhereMovesItToRowZero", L"xabc", [](CListConfig& l) { CEditorItem r = Named(L"D", 1); l.SetItem(3, &r); }, L"Dxab"},
    {"SetDefaultIntoEmptyRowZero", L"_abc", [](CListConfig& l) { CEditorItem r = Named(L"D", 1); l.SetItem(2, &r); }, L"Dac"},
    {"SetInPlace", L"xab", [](CListConfig& l) { CEditorItem r = Named(L"N", 0); l.SetItem(1, &r); }, L"xNb"},
    {"SetBeyondTheEndAppends", L"xa", [](CListConfig& l) { CEditorItem r = Named(L"N", 0); l.SetItem(-1, &r); }, L"xaN"},
    {"RemoveOrdinary", L"xab", [](CListConfig& l) { l.RemoveItem(1); }, L"xb"},
    {"RemoveDefaultKeepsAnEmptyRow", L"xab", [](CListConfig& l) { l.RemoveItem(0); }, L"_ab"},
    {"RemoveOutOfRangeChangesNothing", L"xab", [](CListConfig& l) { l.RemoveItem(3); l.RemoveItem(-1); }, L"xab"},
    {"MoveDown", L"xabc", [](CListConfig& l) { l.MoveItem(1, 3); }, L"xbca"},
    {"MoveUp", L"xabc", [](CListConfig& l) { l.MoveItem(3, 1); }, L"xcab"},
    {"MoveToItself", L"xabc", [](CListConfig& l) { l.MoveItem(2, 2); }, L"xabc"},
};

class ListRuleTest : public ListFixture, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ListRuleTest, RowsAfterTheOperation)
{
    CListConfig list(m_list);
    Fill(list, GetParam().pszBefore);
    GetParam().op(list);
    EXPECT_EQ(std::wstring(GetParam().pszAfter), Names());
}

// The case name becomes part of the test name, so each must be unique and made of characters
// googletest accepts there.
INSTANTIATE_TEST_SUITE_P(Rules, ListRuleTest, ::testing::ValuesIn(s_aRules),
                         [](const ::testing::TestParamInfo<RuleCase>& i) { return std::string(i.param.pszName); });

// ---- records read back ----

TEST_F(ListFixture, GetItemReadsEveryCellAndDerivesTheDefaultFlag)
{
    CListConfig list(m_list);
    EXPECT_EQ((HWND)m_list, g_hConfigList);
    CEditorItem d = Record(L"Def", L"C:\\nowhere\\def.exe", 1, 1, L"txt,");
    CEditorItem o = Record(L"Other", L"%WINDIR%\\notepad.exe", 0, 1, L"*");   // written as default
    list.AddItem(&d);
    list.AddItem(&o);   // pushes Def down
    CEditorItem r;
    r.m_bDefault = 7;
    EXPECT_EQ(1, list.GetItem(1, &r));
    EXPECT_EQ(0, r.m_bDefault);
    EXPECT_STREQ(L"Def", r.m_sName);
    EXPECT_STREQ(L"C:\\nowhere\\def.exe", r.m_sPath);
    EXPECT_STREQ(L"-p Def", r.m_sParam);
    EXPECT_EQ(1, r.m_nMode);
    EXPECT_STREQ(L"txt,", r.m_sExtensions);
    EXPECT_EQ(1, list.GetItem(0, &r));
    EXPECT_EQ(1, r.m_bDefault);
    EXPECT_STREQ(L"Other", r.m_sName);
    EXPECT_STREQ(L"%WINDIR%\\notepad.exe", r.m_sPath);   // the path is kept as written
    EXPECT_EQ(2, list.GetCount());
}

TEST_F(ListFixture, GettersReadTheirCellAndIgnoreNegativeIndexes)
{
    CListConfig list(m_list);
    CEditorItem a = Record(L"A", L"a.exe", 1, 0, L"c,h,");
    list.AddItem(&a);
    EXPECT_STREQ(L"A", list.GetName(0));
    EXPECT_STREQ(L"a.exe", list.GetPath(0));
    EXPECT_STREQ(L"-p A", list.GetParam(0));
    EXPECT_STREQ(L"c,h,", list.GetExtensions(0));
    EXPECT_EQ(1, list.GetMode(0));
    list.SetName(L"kept");
    list.SetMode(5);
    EXPECT_STREQ(L"kept", list.GetName(-1));
    EXPECT_EQ(5, list.GetMode(-2));
}

TEST_F(ListFixture, ModeCellConversion)
{
    struct { const wchar_t* pszCell; int nMode; } table[] = {
        {L"1", 1}, {L"", 0}, {L"-1", -1}, {L"70000", 70000 - 65536}, {L"12abc", 12}, {L"abc", 0},
    };
    CListConfig list(m_list);
    Fill(list, L"a");
    for (const auto& c : table)
    {
        m_list.SetItemText(0, SUB_MODE, c.pszCell);
        EXPECT_EQ(c.nMode, list.GetMode(0)) << "cell [" << std::string(c.pszCell, c.pszCell + wcslen(c.pszCell)) << "]";
        CEditorItem r;
        list.GetItem(0, &r);
        EXPECT_EQ(c.nMode, r.m_nMode);
    }
}

TEST_F(ListFixture, ModeCellOfANamelessRecordIsLeftAsItWas)
{
    CListConfig list(m_list);
    CEditorItem a = Record(L"A", L"", -3);
    list.AddItem(&a);
    EXPECT_EQ(L"-3", Cell(0, SUB_MODE));
    list.RemoveItem(0);   // empties the default place
    EXPECT_EQ(L"", Cell(0, SUB_NAME));
    EXPECT_EQ(L"", Cell(0, SUB_PATH));
    EXPECT_EQ(L"", Cell(0, SUB_PARAM));
    EXPECT_EQ(L"", Cell(0, SUB_EXTS));
    EXPECT_EQ(L"-3", Cell(0, SUB_MODE));
}

TEST_F(ListFixture, CellsAreReadBackWithinTheirFields)
{
    CListConfig list(m_list);
    std::wstring sLong(600, L'x');
    Fill(list, L"a");
    for (int sub = 0; sub < COLUMN_COUNT; sub++)
        m_list.SetItemText(0, sub, sLong.c_str());
    CEditorItem r;
    list.GetItem(0, &r);
    EXPECT_EQ(NAME_CCH - 1, (int)wcslen(r.m_sName));
    EXPECT_EQ(PATH_CCH - 1, (int)wcslen(r.m_sPath));
    EXPECT_EQ(PATH_CCH - 1, (int)wcslen(r.m_sParam));
    EXPECT_EQ(EXTS_CCH - 1, (int)wcslen(r.m_sExtensions));
}

TEST_F(ListFixture, RemovingTheDefaultDeselectsItsRow)
{
    CListConfig list(m_list);
    Fill(list, L"xab");
    m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list.RemoveItem(0);
    EXPECT_EQ(0u, m_list.GetItemState(0, LVIS_SELECTED));
    EXPECT_EQ((UINT)LVIS_SELECTED, m_list.GetItemState(2, LVIS_SELECTED));
    EXPECT_EQ(3, list.GetCount());
}

// ---- icons ----

TEST_F(ListFixture, ImagesFollowTheProgram)
{
    CListConfig list(m_list);
    CEditorItem found = Record(L"found", WithIcon());
    CEditorItem missing = Record(L"missing", L"C:\\no\\such\\editor.exe");
    CEditorItem plain = Record(L"plain", WithoutIcon());
    CEditorItem empty = Record(L"empty", L"");
    list.AddItem(&found);
    list.AddItem(&missing);
    list.AddItem(&plain);
    list.AddItem(&empty);
    int nFound = Image(0);
    EXPECT_GE(nFound, LIST_IMAGE_OWN);
    EXPECT_EQ(LIST_IMAGE_MISSING, Image(1)) << "a missing program shows the error image";
    EXPECT_EQ(LIST_IMAGE_PROGRAM, Image(2)) << "a program without an icon shows the system's program image";
    EXPECT_EQ(LIST_IMAGE_MISSING, Image(3));
    int nSlots = ImageList_GetImageCount(m_hImages);

    // A row that keeps a found program reuses its slot.
    found.m_bDefault = 1;   // written in place at row 0
    list.SetItem(0, &found);
    EXPECT_EQ(nFound, Image(0));
    EXPECT_EQ(nSlots, ImageList_GetImageCount(m_hImages));
    // A row that gains one gets a new slot, also from a shared image, which stays as it was; one
    // that loses it shows a shared image.
    std::string sProgramImage = ImageBits(LIST_IMAGE_PROGRAM);
    found.m_bDefault = 0;
    list.SetItem(1, &found);
    EXPECT_GE(Image(1), LIST_IMAGE_OWN);
    EXPECT_NE(nFound, Image(1));
    list.SetItem(2, &found);
    EXPECT_GE(Image(2), LIST_IMAGE_OWN);
    EXPECT_NE(Image(1), Image(2));
    EXPECT_EQ(nSlots + 2, ImageList_GetImageCount(m_hImages));
    EXPECT_EQ(sProgramImage, ImageBits(LIST_IMAGE_PROGRAM));
    missing.m_bDefault = 1;
    list.SetItem(0, &missing);
    EXPECT_EQ(LIST_IMAGE_MISSING, Image(0));
    EXPECT_EQ(L"missing", Cell(0, SUB_NAME));
    plain.m_bDefault = 0;
    list.SetItem(1, &plain);
    EXPECT_EQ(LIST_IMAGE_PROGRAM, Image(1));
}

TEST_F(ListFixture, AProgramFoundThroughTheEnvironmentGetsItsIcon)
{
    CListConfig list(m_list);
    CEditorItem notepad = Record(L"np", L"%WINDIR%\\notepad.exe");
    list.AddItem(&notepad);
    EXPECT_GE(Image(0), LIST_IMAGE_OWN);
}

TEST_F(ListFixture, MovedRowsCarryTheirImageDataAndMode)
{
    CListConfig list(m_list);
    for (int i = 0; i < 4; i++)
    {
        CEditorItem r = Record(std::wstring(1, (WCHAR)(L'a' + i)), WithIcon(), i, 0, L"e" + std::to_wstring(i));
        list.WriteRow(-1, &r, true);
        SetData(i, 100 + i);
    }
    // Row c is nameless: its Mode text still travels with it.
    m_list.SetItemText(2, SUB_NAME, L"");
    std::vector<int> images;
    for (int i = 0; i < 4; i++)
        images.push_back(Image(i));
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++)
            ASSERT_NE(images[i], images[j]) << "each row has an icon of its own";

    const int nImages = ImageList_GetImageCount(m_hImages);
    list.MoveItem(1, 3);
    const int order[] = {0, 2, 3, 1};
    for (int row = 0; row < 4; row++)
    {
        int k = order[row];
        EXPECT_EQ(images[k], Image(row)) << "row " << row;
        EXPECT_EQ(100 + k, Data(row)) << "row " << row;
        EXPECT_EQ(std::to_wstring(k), Cell(row, SUB_MODE)) << "row " << row;
        EXPECT_EQ(L"e" + std::to_wstring(k), Cell(row, SUB_EXTS)) << "row " << row;
        EXPECT_EQ(L"-p " + std::wstring(1, (WCHAR)(L'a' + k)), Cell(row, SUB_PARAM)) << "row " << row;
    }
    EXPECT_EQ(L"a_db", Names());
    EXPECT_EQ(nImages, ImageList_GetImageCount(m_hImages)) << "moving touches no image";
}

} // namespace
