// Owner-drawn menu item records, the sharing of their program icons, and their measuring and
// drawing.
#include "menuitem.h"
#include "extlist.h"
#include "gdiscope.h"
#include "iconcache.h"
#include "pathutil.h"
#include "utility.h"
#include <stddef.h>
#include <wchar.h>

// ---- Program icons ----

// While a menu is built, a program that several editors name is read for its icon once: the
// later records get copies of the icon of the first record of that program. Entries point into
// records of the menu being built, which live until the build ends; a record destroyed before
// that takes its entry away.
#define SHARED_ICON_MAX 256

struct SharedIcon
{
    const WCHAR* pszPath;   // the record's m_sFullPath
    HICON hIcon;            // the record's own icon, or
    CIconImage* pImage;     // its image from the cache; both null when the program has none
};

static SharedIcon s_aShared[SHARED_ICON_MAX];
static int s_nShared = -1;   // -1: no menu is being built

void BeginIconSharing()
{
    s_nShared = 0;
    OpenIconCache();
}

void EndIconSharing()
{
    s_nShared = -1;
    CloseIconCache();
}

// A copy of the icon of an earlier record of the program, or another reference to its image
// (both null when it has none); false when no earlier record of this build names it.
static bool CopySharedIcon(const WCHAR* pszPath, HICON* phIcon, CIconImage** ppImage)
{
    for (int i = 0; i < s_nShared; i++)
    {
        if (wcscmp(s_aShared[i].pszPath, pszPath) != 0)
            continue;
        *phIcon = s_aShared[i].hIcon != NULL ? CopyIcon(s_aShared[i].hIcon) : NULL;
        *ppImage = s_aShared[i].pImage != NULL ? s_aShared[i].pImage->AddRef() : NULL;
        return s_aShared[i].hIcon == NULL || *phIcon != NULL;
    }
    return false;
}

static void ShareIcon(const WCHAR* pszPath, HICON hIcon, CIconImage* pImage)
{
    if (s_nShared >= 0 && s_nShared < SHARED_ICON_MAX)
        s_aShared[s_nShared++] = {pszPath, hIcon, pImage};
}

static void ForgetSharedIcon(const WCHAR* pszPath)
{
    for (int i = 0; i < s_nShared; i++)
    {
        if (s_aShared[i].pszPath == pszPath)
            s_aShared[i--] = s_aShared[--s_nShared];
    }
}

// ---- Item records ----

CMenuItem::CMenuItem(const CEditorItem* pItem, const WCHAR* pszExtension)
    : CEditorItem(*pItem), m_hIcon(NULL), m_pImage(NULL), m_bEnable(0), m_nMatch(0), m_bTitle(0), m_bOwnIcon(false)
{
    m_sFullPath[0] = 0;
    m_sTitle[0] = 0;
    // A result that does not fit the buffer leaves no usable path in it: treat it as not found.
    int nFound;
    {
        ZPROFILE_SPAN(PROFILE_SEARCH);
        nFound = SearchProgram(m_sPath, m_sFullPath);
    }
    if (nFound > 0 && nFound < (int)_countof(m_sFullPath))
    {
        m_bEnable = 1;
        HICON hSmall = NULL;
        ZPROFILE_SPAN(PROFILE_ICON);
        if (!CopySharedIcon(m_sFullPath, &hSmall, &m_pImage))
        {
            hSmall = LoadProgramIcon(m_sFullPath, &m_pImage);
            ShareIcon(m_sFullPath, hSmall, m_pImage);
        }
        if (hSmall != NULL)
        {
            m_hIcon = hSmall;
            m_bOwnIcon = true;
        }
    }
    else
    {
        m_bEnable = 0;
        m_hIcon = LoadIconW(NULL, IDI_ERROR);
        m_sFullPath[0] = 0;
    }
    m_nMatch = MatchExtList(m_sExtensions, pszExtension);
}

CMenuItem::CMenuItem(const WCHAR* pszName, HICON hIcon, int bEnable, int nMatch, int bTitle)
    : m_hIcon(hIcon), m_pImage(NULL), m_bEnable(bEnable), m_nMatch(nMatch), m_bTitle(bTitle), m_bOwnIcon(false)
{
    m_sFullPath[0] = 0;
    SafeCopy(m_sName, _countof(m_sName) - 1, pszName);
    SafeCopy(m_sTitle, _countof(m_sTitle), bTitle ? pszName : L"");
}

CMenuItem::~CMenuItem()
{
    ForgetSharedIcon(m_sFullPath);
    // Stock icons (IDI_ERROR, IDI_WARNING) are shared by the system and must stay.
    if (m_bOwnIcon && m_hIcon != NULL)
    {
        ForgetCachedIcon(m_hIcon);   // the cache's writer may be reading it
        DestroyIcon(m_hIcon);
    }
    if (m_pImage != NULL)
        m_pImage->Release();
}

int CMenuItem::SetTitle(const WCHAR* pszTitle, int bEnable)
{
    SafeCopy(m_sName, _countof(m_sName), pszTitle);
    SafeCopy(m_sTitle, _countof(m_sTitle), pszTitle);
    m_bEnable = bEnable;
    return 1;
}

int CMenuItem::UpdateMatch(const WCHAR* pszExtension)
{
    m_nMatch = MatchExtList(m_sExtensions, pszExtension);
    return m_nMatch;
}

// ---- Drawing ----

// Space that DrawItemText leaves around the name besides the icon column: 12 pixels each side.
#define TEXT_MARGIN  12
#define TEXT_MARGINS (2 * TEXT_MARGIN)

HFONT CreateMenuFont(int nWeight)
{
    NONCLIENTMETRICSW ncm = {};
    // The size without iPaddedBorderWidth (500 bytes) is accepted by every system version.
    ncm.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0))
        return NULL;
    ncm.lfMenuFont.lfWeight = nWeight;
    return CreateFontIndirectW(&ncm.lfMenuFont);
}

// The fonts that items are measured in: one pair for the menu, made at their first use and kept
// until the menu goes, instead of a font made and deleted for every item; likewise the context
// they are measured in (a screen context made for every item costs more than measuring its text).
static HFONT s_ahMeasureFont[2];
static HDC s_hMeasureDC;

HFONT GetMeasureFont(bool bBold)
{
    HFONT& hFont = s_ahMeasureFont[bBold ? 1 : 0];
    if (hFont == NULL)
        hFont = CreateMenuFont(bBold ? FW_BOLD : FW_NORMAL);
    return hFont;
}

void ReleaseMeasureFonts()
{
    if (s_hMeasureDC != NULL)
        DeleteDC(s_hMeasureDC);
    s_hMeasureDC = NULL;
    for (HFONT& hFont : s_ahMeasureFont)
    {
        if (hFont != NULL)
            DeleteObject(hFont);
        hFont = NULL;
    }
}

// The least width limit, whatever the screen.
#define MENU_WIDTH_FLOOR 320

int GetMenuWidthLimit()
{
    int nLimit = GetSystemMetrics(SM_CXSCREEN) / 3;
    return nLimit < MENU_WIDTH_FLOOR ? MENU_WIDTH_FLOOR : nLimit;
}

int ItemHeight()
{
    static int s_nItemHeight = 0;
    if (s_nItemHeight == 0)
        s_nItemHeight = GetSystemMetrics(SM_CYMENU) + 1;
    return s_nItemHeight;
}

void OnMeasureItem(MEASUREITEMSTRUCT* lpMIS)
{
    if (lpMIS == NULL || lpMIS->CtlType != ODT_MENU)
        return;
    CMenuItem* lpItem = (CMenuItem*)lpMIS->itemData;
    if (!ZASSERT(lpItem != 0) || !ZASSERT(lpMIS->itemID != 0))
        return;
    ZPROFILE_SPAN(PROFILE_DRAW);

    // A memory context made for the screen measures text as the screen's own does.
    if (s_hMeasureDC == NULL)
        s_hMeasureDC = CreateCompatibleDC(NULL);
    HDC dc = s_hMeasureDC;
    CGdiSelect font(dc, GetMeasureFont(lpItem->m_nMatch != 0), false);

    SIZE size = {};
    const WCHAR* pszText = lpItem->DrawnText();
    GetTextExtentPointW(dc, pszText, (int)wcslen(pszText), &size);
    // DrawItemText keeps SM_CXSMICON + 12 pixels left and 12 right of the name: without these
    // margins in the width the widest name would always end in an ellipsis.
    int nWidth = size.cx + GetSystemMetrics(SM_CXSMICON) + TEXT_MARGINS;
    // The screen's width is asked for only by an item that may be past the limit: the question
    // costs more than the measuring.
    int nLimit = nWidth <= MENU_WIDTH_FLOOR ? nWidth : GetMenuWidthLimit();
    lpMIS->itemWidth = (UINT)(nWidth < nLimit ? nWidth : nLimit);
    lpMIS->itemHeight = (UINT)ItemHeight();
}

void OnDrawItem(DRAWITEMSTRUCT* lpDIS)
{
    if (lpDIS == NULL || lpDIS->CtlType != ODT_MENU || lpDIS->itemData == 0)
        return;
    CMenuItem* pItem = (CMenuItem*)lpDIS->itemData;
    ZPROFILE_SPAN(PROFILE_DRAW);
    bool bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    bool bDisabled = (lpDIS->itemState & ODS_GRAYED) != 0;
    DrawItemBackground(lpDIS->hDC, &lpDIS->rcItem, bSelected);
    DrawItemIcon(lpDIS->hDC, &lpDIS->rcItem, pItem->m_hIcon, pItem->m_pImage, bSelected, bDisabled);
    bool bBold = pItem->m_bDefault != 0 || pItem->m_nMatch != 0;
    DrawItemText(lpDIS->hDC, &lpDIS->rcItem, pItem->DrawnText(), bBold, bSelected, bDisabled, pItem->m_bTitle != 0);
}

void DrawItemBackground(HDC hDC, const RECT* pRect, bool bSelected)
{
    FillRect(hDC, pRect, GetSysColorBrush(bSelected ? COLOR_HIGHLIGHT : COLOR_MENU));
}

void DrawItemIcon(HDC hDC, const RECT* pRect, HICON hIcon, const CIconImage* pImage, bool bSelected, bool bDisabled)
{
    if (hIcon == NULL && pImage == NULL)
        return;
    int x = pRect->left + 2, y = pRect->top + 2;
    int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    if (!bDisabled)
    {
        if (pImage != NULL)
            pImage->Draw(hDC, x, y);
        else
            DrawIconEx(hDC, x, y, hIcon, cx, cy, 0, NULL, DI_NORMAL);
        return;
    }
    int nColor = bSelected ? COLOR_HIGHLIGHT : COLOR_MENU;
    CMemoryDC memDC(hDC);
    CGdiSelect bitmap(memDC, CreateCompatibleBitmap(hDC, cx, cy));
    if (memDC != NULL && bitmap.Get() != NULL)
    {
        // The background brush makes the icon's transparent parts the item's colour, which
        // DrawGrayIcon then leaves unwritten. An image is drawn on the background as DrawIconEx
        // draws an icon with a brush.
        if (pImage != NULL)
        {
            RECT rc = {0, 0, cx, cy};
            FillRect(memDC, &rc, GetSysColorBrush(nColor));
            pImage->Draw(memDC, 0, 0);
        }
        else
            DrawIconEx(memDC, 0, 0, hIcon, cx, cy, 0, GetSysColorBrush(nColor), DI_NORMAL);
        DrawGrayIcon(hDC, memDC, x, y, cx, cy, GetSysColor(nColor));
    }
}

void DrawGrayIcon(HDC hDestDC, HDC hSrcDC, int x, int y, int nWidth, int nHeight, COLORREF crBackground)
{
    // On a display with fewer colours the background is stored as its nearest colour.
    COLORREF crStored = GetNearestColor(hSrcDC, crBackground);
    for (int j = 0; j < nHeight; j++)
    {
        for (int i = 0; i < nWidth; i++)
        {
            COLORREF cr = GetPixel(hSrcDC, i, j);
            if (cr == crBackground || cr == crStored || cr == CLR_INVALID)
                continue;
            // ITU-R BT.601 luma weights in 16-bit fixed point (they sum to 65536).
            UINT nGray = (19595u * GetRValue(cr) + 38469u * GetGValue(cr) + 7472u * GetBValue(cr)) >> 16;
            SetPixel(hDestDC, x + i, y + j, RGB(nGray, nGray, nGray));
        }
    }
}

UINT ShortenTitle(HDC hDC, const RECT* pRect, const WCHAR* pszText, WCHAR* pszOut, RECT* prcDraw)
{
    const UINT nBase = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
    *prcDraw = *pRect;
    RECT rcCalc = *pRect;
    SafeCopy(pszOut, PATH_CCH, pszText);
    int nLen = (int)wcslen(pszOut);

    DRAWTEXTPARAMS dtp = {};
    dtp.cbSize = sizeof(dtp);
    DrawTextExW(hDC, pszOut, nLen, &rcCalc, nBase | DT_END_ELLIPSIS | DT_CALCRECT, &dtp);
    if ((int)dtp.uiLengthDrawn >= nLen)
        return nBase;

    int nHalf = (int)dtp.uiLengthDrawn / 2;
    SIZE size = {};
    if (nHalf > 0)
        GetTextExtentPoint32W(hDC, pszOut + nLen - nHalf, nHalf, &size);
    int nKeep = size.cx > 0 ? (int)(((pRect->right - pRect->left) * nHalf) / (2 * size.cx)) - 1 : 0;
    // Fewer than two characters fit (no width to divide by), or no end part to keep: a plain
    // end ellipsis is all that can be shown.
    if (nKeep <= 0 || nKeep >= nLen)
        return nBase | DT_END_ELLIPSIS;

    WCHAR chSaved = pszOut[nLen - nKeep];
    pszOut[nLen - nKeep] = L'\\';
    DrawTextW(hDC, pszOut, -1, &rcCalc, nBase | DT_MODIFYSTRING | DT_PATH_ELLIPSIS | DT_CALCRECT);
    int nNewLen = (int)wcslen(pszOut);
    if (nNewLen >= nKeep)
        pszOut[nNewLen - nKeep] = chSaved;
    prcDraw->right += 12;
    return nBase;
}

void DrawItemText(HDC hDC, const RECT* pRect, const WCHAR* pszText, bool bBold, bool bSelected,
                  bool bDisabled, bool bTitle)
{
    int nOldMode = SetBkMode(hDC, TRANSPARENT);
    int nColor = bDisabled ? COLOR_GRAYTEXT : (bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    COLORREF crOld = SetTextColor(hDC, GetSysColor(nColor));

    RECT rc = *pRect;
    rc.left += GetSystemMetrics(SM_CXSMICON) + TEXT_MARGIN;
    rc.right -= TEXT_MARGIN;
    const UINT nFlags = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;

    if (!bBold)
        DrawTextW(hDC, pszText, -1, &rc, nFlags);
    else
    {
        LOGFONTW lf = {};
        GetObjectW(GetCurrentObject(hDC, OBJ_FONT), sizeof(lf), &lf);
        lf.lfWeight = FW_BOLD;
        CGdiSelect bold(hDC, CreateFontIndirectW(&lf));
        if (bTitle)
        {
            WCHAR sShort[TITLE_CCH];
            RECT rcDraw;
            UINT nTitleFlags = ShortenTitle(hDC, &rc, pszText, sShort, &rcDraw);
            DrawTextW(hDC, sShort, -1, &rcDraw, nTitleFlags);
        }
        else
            DrawTextW(hDC, pszText, -1, &rc, nFlags);
    }
    SetTextColor(hDC, crOld);
    SetBkMode(hDC, nOldMode);
}
