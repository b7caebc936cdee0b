// The Settings list's custom drawing: the first row (the default editor's place) in bold on the
// light background, every other row as the list draws it, and one bold font for all of it; the
// list's icons keep their soft edges, and the window its extended styles beside its taskbar button.
#include <gtest/gtest.h>
#include "dialogsettings.h"
#include "menusupport.h"
#include "resource.h"
#include <commctrl.h>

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

using zt::MakeDib32;

// A small icon all black at half opacity, as the soft edge of an alpha icon is.
HICON HalfOpaqueIcon(int cx, int cy)
{
    void* pBits = nullptr;
    HBITMAP hColor = MakeDib32(NULL, cx, cy, &pBits);
    if (hColor == NULL)
        return NULL;
    for (int i = 0; i < cx * cy; i++)
        ((DWORD*)pBits)[i] = 0x80000000;
    HBITMAP hMask = CreateBitmap(cx, cy, 1, 1, NULL);   // all zero: every pixel drawn
    ICONINFO ii = {TRUE, 0, 0, hMask, hColor};
    HICON hIcon = CreateIconIndirect(&ii);
    DeleteObject(hMask);
    DeleteObject(hColor);
    return hIcon;
}

// What the dialog is like once set up, taken in OnInitDialog; the dialog then ends unseen.
class ProbedSettings : public CDialogSettings
{
public:
    LONG_PTR m_nExStyleBefore = 0;
    LONG_PTR m_nExStyleAfter = 0;
    BYTE m_nSoftEdge = 0;   // the red of the half opaque icon drawn from the list on white
    ProbedSettings() : CDialogSettings(IDD_SETTINGS, g_hHostWnd) {}
    BOOL OnInitDialog() override
    {
        // A style the window has before the dialog sets up its taskbar button.
        SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
        m_nExStyleBefore = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
        BOOL bResult = CDialogSettings::OnInitDialog();
        m_nExStyleAfter = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
        m_nSoftEdge = DrawSoftEdge(m_list.GetImageList(LVSIL_SMALL));
        End(IDCANCEL);
        return bResult;
    }
    static BYTE DrawSoftEdge(HIMAGELIST hImages)
    {
        int cx = 0, cy = 0;
        if (hImages == NULL || !ImageList_GetIconSize(hImages, &cx, &cy))
            return 0;
        HICON hIcon = HalfOpaqueIcon(cx, cy);
        int nImage = ImageList_AddIcon(hImages, hIcon);
        DestroyIcon(hIcon);
        void* pBits = nullptr;
        HDC hDC = CreateCompatibleDC(NULL);
        HBITMAP hTarget = MakeDib32(hDC, cx, cy, &pBits);
        HGDIOBJ hOld = SelectObject(hDC, hTarget);
        for (int i = 0; i < cx * cy; i++)
            ((DWORD*)pBits)[i] = 0x00FFFFFF;
        ImageList_Draw(hImages, nImage, hDC, 0, 0, ILD_TRANSPARENT);
        GdiFlush();
        BYTE nRed = (BYTE)(((DWORD*)pBits)[(cy / 2) * cx + cx / 2] >> 16);
        SelectObject(hDC, hOld);
        DeleteObject(hTarget);
        DeleteDC(hDC);
        return nRed;
    }
};

// WS_EX_CONTROLPARENT and the frame's edge among what the window has before.
TEST(SettingsWindow, TaskbarButtonIsAddedToTheExtendedStyles)
{
    ASSERT_NE(nullptr, zt::EnsureHost());
    zt::IniScope ini;
    ASSERT_TRUE(ini.Write({}));
    ProbedSettings dlg;
    EXPECT_EQ(IDCANCEL, dlg.ShowModal());
    EXPECT_EQ(dlg.m_nExStyleBefore | WS_EX_APPWINDOW, dlg.m_nExStyleAfter) << std::hex << dlg.m_nExStyleBefore;
}

// An alpha icon's soft edge drawn from the list's image list on white: blended half way, where a
// list without the alpha channel draws it black.
TEST(SettingsWindow, ListIconsKeepTheirSoftEdges)
{
    ASSERT_NE(nullptr, zt::EnsureHost());
    zt::IniScope ini;
    ASSERT_TRUE(ini.Write({}));
    ProbedSettings dlg;
    EXPECT_EQ(IDCANCEL, dlg.ShowModal());
    EXPECT_GT(dlg.m_nSoftEdge, 0x60);
    EXPECT_LT(dlg.m_nSoftEdge, 0xA0);
}

} // namespace
