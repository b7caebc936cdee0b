// Owner drawing of the selection menu's items, painted into memory device contexts: grey icons
// of disabled items, bold and normal names, the width limit, and the middle-shortened title.
#include <gtest/gtest.h>
#include "menuex.h"
#include "menusupport.h"
#include <string>
#include <vector>

namespace {

// A 32-bit memory bitmap to draw into, filled with one colour, with the menu font selected.
class Canvas
{
public:
    Canvas(int w, int h, COLORREF crFill) : m_w(w), m_h(h)
    {
        HDC hScreen = GetDC(NULL);
        m_hDC = CreateCompatibleDC(hScreen);
        void* pBits = nullptr;
        m_hBmp = zt::MakeDib32(hScreen, w, h, &pBits);
        ReleaseDC(NULL, hScreen);
        m_hOldBmp = SelectObject(m_hDC, m_hBmp);
        m_hFont = CreateMenuFont(FW_NORMAL);
        m_hOldFont = SelectObject(m_hDC, m_hFont);
        Fill(crFill);
    }
    ~Canvas()
    {
        SelectObject(m_hDC, m_hOldFont);
        SelectObject(m_hDC, m_hOldBmp);
        DeleteObject(m_hFont);
        DeleteObject(m_hBmp);
        DeleteDC(m_hDC);
    }
    void Fill(COLORREF cr)
    {
        RECT rc = {0, 0, m_w, m_h};
        HBRUSH hBrush = CreateSolidBrush(cr);
        FillRect(m_hDC, &rc, hBrush);
        DeleteObject(hBrush);
    }
    HDC DC() const { return m_hDC; }
    COLORREF At(int x, int y) const { return GetPixel(m_hDC, x, y); }
    // Rightmost column holding a pixel other than the colour; -1 when none.
    int RightmostOther(COLORREF cr) const
    {
        for (int x = m_w - 1; x >= 0; x--)
            for (int y = 0; y < m_h; y++)
                if (At(x, y) != cr)
                    return x;
        return -1;
    }
private:
    int m_w, m_h;
    HDC m_hDC;
    HBITMAP m_hBmp;
    HGDIOBJ m_hOldBmp;
    HFONT m_hFont;
    HGDIOBJ m_hOldFont;
};

const COLORREF kMarker = RGB(1, 2, 3);

TEST(DrawGrayIcon, TurnsColoursIntoLumaAndLeavesTheBackground)
{
    const COLORREF crBack = RGB(212, 208, 200);
    struct Px { COLORREF crIn; COLORREF crOut; };
    const std::vector<Px> table = {
        {RGB(255, 0, 0), RGB(76, 76, 76)},
        {RGB(0, 255, 0), RGB(149, 149, 149)},
        {RGB(0, 0, 255), RGB(29, 29, 29)},
        {RGB(255, 255, 255), RGB(255, 255, 255)},
        {RGB(0, 0, 0), RGB(0, 0, 0)},
        {crBack, kMarker},   // background pixels are not written
    };
    Canvas src((int)table.size(), 1, crBack);
    Canvas dest((int)table.size() + 4, 3, kMarker);
    for (size_t i = 0; i < table.size(); i++)
        SetPixel(src.DC(), (int)i, 0, table[i].crIn);
    DrawGrayIcon(dest.DC(), src.DC(), 2, 1, (int)table.size(), 1, crBack);
    for (size_t i = 0; i < table.size(); i++)
        EXPECT_EQ(table[i].crOut, dest.At(2 + (int)i, 1)) << "pixel " << i;
    EXPECT_EQ(kMarker, dest.At(0, 1));
    EXPECT_EQ(kMarker, dest.At(2, 0));
}

// A 16 by 16 red icon whose outer 4-pixel frame is transparent.
HICON MakeFramedRedIcon()
{
    const int n = 16;
    HDC hScreen = GetDC(NULL);
    HBITMAP hColor = CreateCompatibleBitmap(hScreen, n, n);
    HDC hDC = CreateCompatibleDC(hScreen);
    HGDIOBJ hOld = SelectObject(hDC, hColor);
    RECT rcAll = {0, 0, n, n}, rcInner = {4, 4, n - 4, n - 4};
    FillRect(hDC, &rcAll, (HBRUSH)GetStockObject(BLACK_BRUSH));
    HBRUSH hRed = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(hDC, &rcInner, hRed);
    DeleteObject(hRed);
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    ReleaseDC(NULL, hScreen);

    WORD mask[n];   // one word per row: bit set = transparent
    for (int y = 0; y < n; y++)
    {
        bool bFrameRow = y < 4 || y >= n - 4;
        WORD bits = bFrameRow ? 0xFFFF : 0xF00F;   // the leftmost pixel is the high bit
        mask[y] = (WORD)((bits >> 8) | (bits << 8));   // bytes in memory order
    }
    HBITMAP hMask = CreateBitmap(n, n, 1, 1, mask);
    ICONINFO ii = {};
    ii.fIcon = TRUE;
    ii.hbmColor = hColor;
    ii.hbmMask = hMask;
    HICON hIcon = CreateIconIndirect(&ii);
    DeleteObject(hColor);
    DeleteObject(hMask);
    return hIcon;
}

struct IconCase
{
    const char* pszName;
    UINT nState;
    int nBackColor;
    COLORREF crCentre;
};
ZT_PRINT_AS_NAME(IconCase)

class ItemIconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(ItemIconTest, DisabledIconsAreGreyOverTheItemBackground)
{
    ASSERT_EQ(16, GetSystemMetrics(SM_CXSMICON));
    HICON hIcon = MakeFramedRedIcon();
    ASSERT_NE(nullptr, hIcon);
    CMenuItem item(L"Editor", hIcon, 0, 0, 0);
    Canvas canvas(200, 20, kMarker);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = 101;
    dis.itemState = GetParam().nState;
    dis.hDC = canvas.DC();
    dis.rcItem = {0, 0, 200, 20};
    dis.itemData = (ULONG_PTR)&item;
    OnDrawItem(&dis);

    COLORREF crBack = GetSysColor(GetParam().nBackColor);
    EXPECT_EQ(crBack, canvas.At(1, 1)) << "item background";
    EXPECT_EQ(crBack, canvas.At(2 + 1, 2 + 1)) << "transparent frame of the icon";
    EXPECT_EQ(crBack, canvas.At(2 + 14, 2 + 8)) << "transparent frame of the icon";
    EXPECT_EQ(GetParam().crCentre, canvas.At(2 + 8, 2 + 8)) << "opaque centre";
    DestroyIcon(hIcon);
}

INSTANTIATE_TEST_SUITE_P(
    Icons, ItemIconTest,
    ::testing::Values(IconCase{"Enabled", 0, COLOR_MENU, RGB(255, 0, 0)},
                      IconCase{"Disabled", ODS_GRAYED, COLOR_MENU, RGB(76, 76, 76)},
                      IconCase{"DisabledSelected", ODS_GRAYED | ODS_SELECTED, COLOR_HIGHLIGHT, RGB(76, 76, 76)}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.pszName); });

UINT MeasuredWidth(const WCHAR* pszName, int nMatch)
{
    CMenuItem item(pszName, NULL, 1, nMatch, 0);
    MEASUREITEMSTRUCT mis = {};
    mis.CtlType = ODT_MENU;
    mis.itemID = 101;
    mis.itemData = (ULONG_PTR)&item;
    OnMeasureItem(&mis);
    EXPECT_EQ((UINT)(GetSystemMetrics(SM_CYMENU) + 1), mis.itemHeight);
    return mis.itemWidth;
}

// Right edge of the drawn name of a record (white background, no icon).
int DrawnTextRight(CMenuItem& item)
{
    Canvas canvas(400, 20, RGB(255, 255, 255));
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = 101;
    dis.hDC = canvas.DC();
    dis.rcItem = {0, 0, 400, 20};
    dis.itemData = (ULONG_PTR)&item;
    OnDrawItem(&dis);
    return canvas.RightmostOther(GetSysColor(COLOR_MENU));
}

TEST(ItemText, MatchingAndDefaultItemsAreBold)
{
    const WCHAR* pszName = L"Programmer's Notepad";
    UINT nNormal = MeasuredWidth(pszName, 0);
    UINT nBold = MeasuredWidth(pszName, 1);
    EXPECT_GT(nBold, nNormal);
    // Wide enough for the name between the icon column and the right margin, as drawn.
    Canvas canvas(10, 10, kMarker);
    SIZE size = {};
    GetTextExtentPoint32W(canvas.DC(), pszName, lstrlenW(pszName), &size);
    EXPECT_GE((int)nNormal, size.cx + GetSystemMetrics(SM_CXSMICON) + 24);

    CMenuItem plain(pszName, NULL, 1, 0, 0);
    CMenuItem matching(pszName, NULL, 1, 4, 0);
    CMenuItem defaultItem(pszName, NULL, 1, 0, 0);
    defaultItem.m_bDefault = 1;
    int nPlainRight = DrawnTextRight(plain);
    int nBoldRight = DrawnTextRight(matching);
    ASSERT_GT(nPlainRight, 0);
    EXPECT_GT(nBoldRight, nPlainRight);
    EXPECT_EQ(nBoldRight, DrawnTextRight(defaultItem)) << "the default editor is bold without a match";
}

TEST(ItemText, WidthIsLimitedToAThirdOfTheScreen)
{
    int nLimit = GetMenuWidthLimit();
    if (GetSystemMetrics(SM_CXSCREEN) == 1280)
    {
        EXPECT_EQ(426, nLimit);
    }
    EXPECT_GE(nLimit, 320);
    std::wstring sShort = L"Notepad";
    std::wstring sLong(120, L'W');
    EXPECT_LT(MeasuredWidth(sShort.c_str(), 0), (UINT)nLimit);
    EXPECT_EQ((UINT)nLimit, MeasuredWidth(sLong.c_str(), 0));
    EXPECT_EQ((UINT)nLimit, MeasuredWidth(sLong.c_str(), 1));
}

// Items are measured in a memory context kept for the menu, not in a screen context each: the
// widths must be the screen's, in either weight, for plain, accented, CJK and long names, also
// after the kept context and fonts were let go and made again.
TEST(ItemText, MeasuresAsAScreenContextDoes)
{
    const WCHAR* aNames[] = {L"Notepad", L"Programmer's Notepad", L"\x00C9diteur \x00E0 l'\x00E9cran",
                             L"\x7DE8\x96C6\x30C4\x30FC\x30EB", L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"};
    int nLimit = GetMenuWidthLimit();
    for (int nPass = 0; nPass < 2; nPass++)
    {
        for (size_t nName = 0; nName < _countof(aNames); nName++)
        {
            const WCHAR* pszName = aNames[nName];
            for (int nMatch = 0; nMatch <= 1; nMatch++)
            {
                HDC hScreen = GetDC(NULL);
                HFONT hFont = CreateMenuFont(nMatch ? FW_BOLD : FW_NORMAL);
                ASSERT_NE(nullptr, hFont);
                HGDIOBJ hOld = SelectObject(hScreen, hFont);
                SIZE size = {};
                GetTextExtentPointW(hScreen, pszName, lstrlenW(pszName), &size);
                SelectObject(hScreen, hOld);
                DeleteObject(hFont);
                ReleaseDC(NULL, hScreen);
                int nWanted = size.cx + GetSystemMetrics(SM_CXSMICON) + 24;
                EXPECT_EQ((UINT)(nWanted < nLimit ? nWanted : nLimit), MeasuredWidth(pszName, nMatch))
                    << "pass " << nPass << ", bold " << nMatch << ", name " << nName;
            }
        }
        ReleaseMeasureFonts();
    }
}

struct TitleCase
{
    const char* pszName;
    std::wstring sTitle;
    int nWidth;
    bool bShortened;
};
ZT_PRINT_AS_NAME(TitleCase)

class TitleShorteningTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleShorteningTest, KeepsTheEndOfTheName)
{
    Canvas canvas(600, 20, RGB(255, 255, 255));
    LOGFONTW lf = {};
    GetObjectW(GetCurrentObject(canvas.DC(), OBJ_FONT), sizeof(lf), &lf);
    lf.lfWeight = FW_BOLD;
    HFONT hBold = CreateFontIndirectW(&lf);
    HGDIOBJ hOld = SelectObject(canvas.DC(), hBold);

    const std::wstring& sTitle = GetParam().sTitle;
    RECT rc = {10, 0, 10 + GetParam().nWidth, 20};
    WCHAR sOut[TITLE_CCH];
    RECT rcDraw;
    UINT nFlags = ShortenTitle(canvas.DC(), &rc, sTitle.c_str(), sOut, &rcDraw);
    std::wstring sShort = sOut;
    EXPECT_TRUE(nFlags & DT_NOPREFIX);
    if (!GetParam().bShortened)
    {
        EXPECT_EQ(sTitle, sShort);
    }
    else
    {
        EXPECT_LT(sShort.size(), sTitle.size());
        EXPECT_EQ(sTitle.substr(0, 3), sShort.substr(0, 3)) << "the beginning stays";
        EXPECT_NE(std::wstring::npos, sShort.find(L"...")) << zt::ToUtf8(sShort);
        EXPECT_EQ(sTitle.substr(sTitle.size() - 8), sShort.substr(sShort.size() - 8)) << "the end stays";
        EXPECT_EQ(std::wstring::npos, sShort.find(L'\\'));
        SIZE size = {};
        GetTextExtentPoint32W(canvas.DC(), sShort.c_str(), (int)sShort.size(), &size);
        EXPECT_LE(size.cx, rcDraw.right - rcDraw.left) << "fits the drawing rectangle";
        EXPECT_EQ(rc.right + 12, rcDraw.right);
    }
    SelectObject(canvas.DC(), hOld);
    DeleteObject(hBold);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, TitleShorteningTest,
    ::testing::Values(
        TitleCase{"Fits", L"report.txt", 300, false},
        TitleCase{"Long", L"the_quarterly_report_of_the_northern_region_2007_final_version_two.txt", 250, true},
        TitleCase{"LongWithAmpersands", L"Tom & Jerry & Friends & Family - season 2 - the complete notes & lyrics.txt",
                  260, true},
        TitleCase{"SpacesAndDots", L"Minutes of the meeting of 12.03.2024 with the people of the other team.v2.md",
                  200, true}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.pszName); });

// Names up to the longest a file name can be: the title record keeps the whole name, and the
// shortening starts from all of it, so the end with the extension is drawn.
class LongTitleTest : public ::testing::TestWithParam<int> {};

TEST_P(LongTitleTest, KeepsTheExtensionOfTheWholeName)
{
    Canvas canvas(600, 20, RGB(255, 255, 255));
    int nLength = GetParam();
    std::wstring sName(nLength - 14, L'L');
    sName += L"-end-part.text";   // 14 characters
    ASSERT_EQ((size_t)nLength, sName.size());
    CMenuItem title(L"x", NULL, 1, 1, 1);
    title.SetTitle(sName.c_str(), 1);
    EXPECT_EQ(sName, std::wstring(title.DrawnText())) << "the record keeps the whole name";
    CMenuItem made(sName.c_str(), NULL, 1, 1, 1);
    EXPECT_EQ(sName, std::wstring(made.DrawnText()));

    RECT rc = {10, 0, 310, 20};
    WCHAR sOut[TITLE_CCH];
    RECT rcDraw;
    ShortenTitle(canvas.DC(), &rc, title.DrawnText(), sOut, &rcDraw);
    std::wstring sShort = sOut;
    EXPECT_LT(sShort.size(), sName.size());
    EXPECT_NE(std::wstring::npos, sShort.find(L"...")) << zt::ToUtf8(sShort);
    ASSERT_GE(sShort.size(), 14u);
    EXPECT_EQ(L"-end-part.text", sShort.substr(sShort.size() - 14)) << zt::ToUtf8(sShort);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongTitleTest, ::testing::Values(127, 128, 200, 259));

TEST(TitleShortening, TooNarrowForTwoCharactersUsesAnEndEllipsis)
{
    Canvas canvas(100, 20, RGB(255, 255, 255));
    std::wstring sTitle = L"a_very_long_file_name.txt";
    for (int nWidth : {0, 1, 6, 12})
    {
        RECT rc = {10, 0, 10 + nWidth, 20};
        WCHAR sOut[TITLE_CCH];
        RECT rcDraw;
        UINT nFlags = ShortenTitle(canvas.DC(), &rc, sTitle.c_str(), sOut, &rcDraw);
        EXPECT_TRUE(nFlags & DT_END_ELLIPSIS) << "width " << nWidth;
        EXPECT_EQ(sTitle, std::wstring(sOut)) << "width " << nWidth;
    }
    // Drawing through the item path does not fail either.
    CMenuItem title(sTitle.c_str(), NULL, 1, 1, 1);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = 99;
    dis.hDC = canvas.DC();
    dis.rcItem = {0, 0, 16 + 24 + 4, 20};
    dis.itemData = (ULONG_PTR)&title;
    OnDrawItem(&dis);
}

TEST(TitleShortening, DrawnTitleStaysInsideTheItem)
{
    Canvas canvas(400, 20, kMarker);
    CMenuItem title(L"the_quarterly_report_of_the_northern_region_2007_final_version_two.txt", NULL, 1, 1, 1);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = 99;
    dis.hDC = canvas.DC();
    dis.rcItem = {0, 0, 300, 20};
    dis.itemData = (ULONG_PTR)&title;
    OnDrawItem(&dis);
    // Only the item's own rectangle is painted.
    EXPECT_EQ(299, canvas.RightmostOther(kMarker));
    int nTextRight = -1;
    COLORREF crBack = GetSysColor(COLOR_MENU);
    for (int x = 299; x >= 0 && nTextRight < 0; x--)
        for (int y = 0; y < 20; y++)
            if (canvas.At(x, y) != crBack)
            {
                nTextRight = x;
                break;
            }
    EXPECT_GT(nTextRight, 200) << "the end of the name is drawn near the right edge";
    EXPECT_LT(nTextRight, 300);
}

} // namespace
