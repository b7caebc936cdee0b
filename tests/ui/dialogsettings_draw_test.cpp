// The Settings list's custom drawing: the first row (the default editor's place) in bold on the
// light background, every other row as the list draws it, and one bold font for all of it.
#include <gtest/gtest.h>
#include "dialogsettings.h"
#include "menusupport.h"
#include "resource.h"

namespace {

LONG FontWeight(HDC hDC)
{
    LOGFONTW lf = {};
    GetObjectW(GetCurrentObject(hDC, OBJ_FONT), sizeof(lf), &lf);
    return lf.lfWeight;
}

TEST(SettingsDraw, FirstRowBoldOnTheLightBackgroundOthersDefault)
{
    zt::EnsureHost();
    CDialogSettings dlg(IDD_SETTINGS, g_hHostWnd);
    HDC hDC = CreateCompatibleDC(NULL);
    HFONT hFont = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ hOld = SelectObject(hDC, hFont);

    NMLVCUSTOMDRAW cd = {};
    cd.nmcd.hdc = hDC;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    EXPECT_EQ((LRESULT)(CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT), dlg.CustomDrawList(&cd));

    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    cd.nmcd.dwItemSpec = 1;
    cd.clrTextBk = RGB(1, 2, 3);
    EXPECT_EQ((LRESULT)CDRF_DODEFAULT, dlg.CustomDrawList(&cd));
    EXPECT_EQ(FW_NORMAL, FontWeight(hDC));
    EXPECT_EQ(RGB(1, 2, 3), cd.clrTextBk);

    cd.nmcd.dwItemSpec = 0;
    EXPECT_EQ((LRESULT)CDRF_NEWFONT, dlg.CustomDrawList(&cd));
    EXPECT_EQ(FW_BOLD, FontWeight(hDC));
    EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), cd.clrTextBk);
    HGDIOBJ hBold = GetCurrentObject(hDC, OBJ_FONT);

    // Drawn again (every repaint): the same font, not a new one each time.
    SelectObject(hDC, hFont);
    EXPECT_EQ((LRESULT)CDRF_NEWFONT, dlg.CustomDrawList(&cd));
    EXPECT_EQ(hBold, GetCurrentObject(hDC, OBJ_FONT));

    cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
    EXPECT_EQ((LRESULT)CDRF_DODEFAULT, dlg.CustomDrawList(&cd));

    SelectObject(hDC, hOld);
    DeleteObject(hFont);
    DeleteDC(hDC);
}

} // namespace
