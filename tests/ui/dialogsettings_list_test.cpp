// The Settings list as the dialog sets it up: the column widths that a first opening saves on
// OK, and the images of programs that are missing or have no icon of their own.
#include <gtest/gtest.h>
#include "configlist.h"
#include "controls.h"
#include "dialogsettings.h"
#include "menusupport.h"
#include "resource.h"
#include "testsupport.h"
#include <commctrl.h>
#include <shellapi.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// The dialog run once: what the test wants of it is taken in OnInitDialog, and then it ends with
// OK (through the dialog's own OK command, which saves) or Cancel.
class ProbedSettings : public CDialogSettings
{
public:
    explicit ProbedSettings(bool bOk) : CDialogSettings(IDD_SETTINGS, g_hHostWnd), m_bOk(bOk) {}
    std::function<void(ProbedSettings&)> m_probe;
    BOOL OnInitDialog() override
    {
        BOOL bResult = CDialogSettings::OnInitDialog();
        if (m_probe)
            m_probe(*this);
        PostMessageW(m_hWnd, WM_COMMAND, m_bOk ? IDOK : IDCANCEL, 0);
        return bResult;
    }
    HWND Window() const { return m_hWnd; }
    CListView& List() { return m_list; }
private:
    bool m_bOk;
};

std::vector<int> ParseColumns(const std::wstring& s)
{
    std::vector<int> widths;
    size_t nPos = 0;
    while (nPos < s.size())
    {
        size_t nComma = s.find(L',', nPos);
        if (nComma == std::wstring::npos)
            break;
        widths.push_back(_wtoi(s.substr(nPos, nComma - nPos).c_str()));
        nPos = nComma + 1;
    }
    return widths;
}

struct FirstRunCase
{
    const char* pszName;
    std::function<bool(zt::IniScope&)> write;   // the INI file before the first opening
};

class FirstRunColumnsTest : public ::testing::TestWithParam<FirstRunCase>
{
};

// Fitted to their titles alone the columns were saved as narrow as "Na..." and "P...": each is
// at least its width in dialog units (96, 204, 78, 42, 96 pixels at 96 DPI), as saved on OK.
TEST_P(FirstRunColumnsTest, OkSavesColumnsWideEnoughForTheirContents)
{
    ASSERT_NE(nullptr, zt::EnsureHost());
    zt::IniScope ini;
    ASSERT_TRUE(GetParam().write(ini));
    const int aMinDu[COLUMN_COUNT] = {64, 136, 52, 28, 64};
    int aMin[COLUMN_COUNT] = {};
    int aHeader[COLUMN_COUNT] = {};
    ProbedSettings dlg(true);
    dlg.m_probe = [&](ProbedSettings& d) {
        for (int i = 0; i < COLUMN_COUNT; i++)
        {
            RECT rc = {0, 0, aMinDu[i], 0};
            MapDialogRect(d.Window(), &rc);
            aMin[i] = rc.right;
            WCHAR sTitle[64] = {};
            LVCOLUMNW col = {};
            col.mask = LVCF_TEXT;
            col.pszText = sTitle;
            col.cchTextMax = 64;
            ListView_GetColumn(d.List(), i, &col);
            aHeader[i] = ListView_GetStringWidth(d.List(), sTitle);
        }
    };
    EXPECT_EQ(IDOK, dlg.ShowModal());
    std::vector<int> widths = ParseColumns(ini.Read(L"Settings", L"Column"));
    ASSERT_EQ((size_t)COLUMN_COUNT, widths.size()) << zt::ToUtf8(ini.Read(L"Settings", L"Column"));
    for (int i = 0; i < COLUMN_COUNT; i++)
    {
        EXPECT_GE(widths[i], aMin[i]) << "column " << i;
        EXPECT_GT(widths[i], aHeader[i]) << "column " << i << ": its title fits too";
    }
}

const FirstRunCase s_aFirstRuns[] = {
    {"NoIniFile", [](zt::IniScope& ini) { DeleteFileW(ini.Ini().c_str()); return !zt::FileExists(ini.Ini()); }},
    {"NoEditors", [](zt::IniScope& ini) { return ini.Write({}); }},
    {"OnlyAnEmptyDefaultPlace", [](zt::IniScope& ini) { return ini.Write({zt::EditorDef{}}); }},
};

INSTANTIATE_TEST_SUITE_P(Lists, FirstRunColumnsTest, ::testing::ValuesIn(s_aFirstRuns),
                         [](const ::testing::TestParamInfo<FirstRunCase>& info) { return std::string(info.param.pszName); });

// The pixels of one image of the list drawn on white.
std::string ImageBits(HIMAGELIST hImages, int nImage)
{
    return zt::ImageListBits(hImages, nImage, WHITE_BRUSH);
}

// A short account of drawn pixels for a failure message: the number that are not white.
std::string Colours(const std::string& sBits)
{
    int nOther = 0;
    for (size_t i = 0; i + 4 <= sBits.size(); i += 4)
        nOther += sBits.compare(i, 3, "\xFF\xFF\xFF") != 0;
    return std::to_string(nOther) + " of " + std::to_string(sBits.size() / 4) + " pixels not white";
}

// The same icon drawn as a list would draw it, for comparison.
std::string IconBits(HICON hIcon, int cx, int cy)
{
    HIMAGELIST hList = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, 1, 1);
    ImageList_SetBkColor(hList, GetSysColor(COLOR_WINDOW));
    ImageList_AddIcon(hList, hIcon);
    std::string s = ImageBits(hList, 0);
    ImageList_Destroy(hList);
    return s;
}

// A program that exists without an icon of its own shows the system's icon for programs, not
// the error icon that tells of a missing one; two such programs share that image.
TEST(SettingsImages, AProgramWithoutAnIconShowsTheSystemsProgramIcon)
{
    ASSERT_NE(nullptr, zt::EnsureHost());
    zt::IniScope ini;
    std::wstring sPlain = zt::ExeDir() + L"StubEditor.exe";   // no icon resource
    std::wstring sOther = zt::ExeDir() + L"MiniLauncher.exe";
    std::wstring sWithIcon = zt::ExeDir() + L"Zorvel.exe";
    zt::EditorDef plain{L"plain", sPlain}, other{L"other", sOther}, missing{L"missing", L"C:\\no\\such\\editor.exe"},
        found{L"found", sWithIcon};
    ASSERT_TRUE(ini.Write({plain, missing, other, found}));
    std::vector<int> images;
    std::string sError, sProgram, sFound;
    ProbedSettings dlg(false);
    dlg.m_probe = [&](ProbedSettings& d) {
        for (int i = 0; i < 4; i++)
        {
            LVITEMW lvi = {};
            lvi.mask = LVIF_IMAGE;
            lvi.iItem = i;
            d.List().GetItem(&lvi);
            images.push_back(lvi.iImage);
        }
        HIMAGELIST hImages = d.List().GetImageList(LVSIL_SMALL);
        sError = ImageBits(hImages, LIST_IMAGE_MISSING);
        sProgram = ImageBits(hImages, LIST_IMAGE_PROGRAM);
        sFound = ImageBits(hImages, images[3]);
    };
    EXPECT_EQ(IDCANCEL, dlg.ShowModal());
    ASSERT_EQ(4u, images.size());
    EXPECT_EQ(LIST_IMAGE_PROGRAM, images[0]) << "a program without an icon";
    EXPECT_EQ(LIST_IMAGE_MISSING, images[1]) << "a missing program";
    EXPECT_EQ(LIST_IMAGE_PROGRAM, images[2]) << "another program without an icon";
    EXPECT_GE(images[3], LIST_IMAGE_OWN) << "a program with its own icon";

    int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    EXPECT_TRUE(IconBits(LoadIconW(NULL, IDI_ERROR), cx, cy) == sError) << "the error icon: " << Colours(sError) << " vs " << Colours(IconBits(LoadIconW(NULL, IDI_ERROR), cx, cy));
    EXPECT_NE(sError, sProgram) << "the program image is not the error icon";
    EXPECT_NE(sFound, sProgram);
    // The shell's stock icon for programs; this Wine gives none (S_OK without an icon), and the
    // list then shows the system's application icon.
    SHSTOCKICONINFO info = {};
    info.cbSize = sizeof(info);
    if (SUCCEEDED(SHGetStockIconInfo(SIID_APPLICATION, SHGSI_ICON | SHGSI_SMALLICON, &info)) && info.hIcon != NULL)
    {
        EXPECT_TRUE(IconBits(info.hIcon, cx, cy) == sProgram) << "the shell's icon for programs";
        DestroyIcon(info.hIcon);
    }
    else
    {
        HICON hApp = (HICON)LoadImageW(NULL, IDI_APPLICATION, IMAGE_ICON, cx, cy, LR_SHARED);
        EXPECT_TRUE(IconBits(hApp, cx, cy) == sProgram) << "the application icon";
    }
}

} // namespace
