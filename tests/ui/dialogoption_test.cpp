// The Options dialog in this process, on the program's own template: what it shows for the
// stored options, what OK writes and in which order, the launch-key lists that keep each other
// apart, MaxFiles limits, the language list and a language switch, and Cancel writing nothing.
#include <gtest/gtest.h>
#include "config.h"
#include "controls.h"
#include "dialogsupport.h"
#include "dialogoption.h"
#include "globals.h"
#include "language.h"
#include "menusupport.h"
#include "resource.h"
#include <locale.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// A visible dialog of this process with the title.
HWND WaitForDialog(const std::wstring& sTitle, DWORD nMs = 10000)
{
    HWND hFound = NULL;
    zt::WaitUntil(nMs, [&] {
        hFound = zt::FindProcessWindow(GetCurrentProcessId(), L"#32770", sTitle);
        return hFound != NULL;
    });
    return hFound;
}

std::wstring Text(HWND hDlg, int nId)
{
    WCHAR s[512] = {};
    GetDlgItemTextW(hDlg, nId, s, 512);
    return s;
}

int Sel(HWND hDlg, int nId)
{
    return CComboBox(hDlg, nId).GetCurSel();
}

// Selects an entry as the user does: the selection, then the change notification.
void Choose(HWND hDlg, int nId, int nIndex)
{
    CComboBox(hDlg, nId).SetCurSel(nIndex);
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nId, CBN_SELCHANGE), (LPARAM)GetDlgItem(hDlg, nId));
}

std::vector<std::wstring> Entries(HWND hDlg, int nId)
{
    std::vector<std::wstring> out;
    CComboBox combo(hDlg, nId);
    for (int i = 0; i < combo.GetCount(); i++)
    {
        WCHAR s[512];
        combo.GetLBText(i, s, 512);
        out.push_back(s);
    }
    return out;
}

class OptionsTest : public ::testing::Test
{
protected:
    // The dialog lists the language folder, where other test programs write files for a moment.
    zt::LanguageFolderLock m_lock;
    zt::IniScope m_ini;
    std::wstring m_sLocale;
    std::vector<std::wstring> m_files;

    void SetUp() override
    {
        zt::EnsureHost();
        m_sLocale = _wsetlocale(LC_ALL, nullptr);
        ResetLanguageTable();
    }
    void TearDown() override
    {
        ResetLanguageTable();
        _wsetlocale(LC_ALL, m_sLocale.c_str());
        for (const std::wstring& f : m_files)
            DeleteFileW(f.c_str());
    }
    // A language file of a name of its own (ending in sSuffix) in the language folder next to the
    // test program.
    std::wstring WriteLanguage(const std::string& sBytes, const std::wstring& sSuffix = L"")
    {
        static int s_n = 0;
        std::wstring sName = L"zt-opt-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++s_n) + sSuffix;
        CreateDirectoryW((zt::ExeDir() + L"language").c_str(), nullptr);
        std::wstring sPath = zt::ExeDir() + L"language\\" + sName + L".lng";
        EXPECT_TRUE(zt::WriteTextFile(sPath, sBytes));
        m_files.push_back(sPath);
        return sName;
    }
    // Runs the dialog; fn acts on it from another thread and ends it.
    INT_PTR Run(const std::function<void(HWND)>& fn)
    {
        INT_PTR nResult = -1;
        // The first lookup loads the configured language: here, not racing with the helper.
        std::wstring sTitle = GetLangString(IDS_OPTIONS_TITLE);
        {
            zt::Helper helper([&] {
                HWND hDlg = WaitForDialog(sTitle);
                if (hDlg == NULL)
                {
                    ADD_FAILURE() << "no Options dialog";
                    // Whatever dialog did open must end, or the test would hang in ShowModal.
                    HWND hAny = zt::FindProcessWindow(GetCurrentProcessId(), L"#32770");
                    if (hAny != NULL)
                        PostMessageW(hAny, WM_COMMAND, IDCANCEL, 0);
                    return;
                }
                fn(hDlg);
            });
            CDialogOption dlg(IDD_OPTIONS, g_hHostWnd);
            nResult = dlg.ShowModal();
        }
        return nResult;
    }
    static void Ok(HWND hDlg) { PostMessageW(hDlg, WM_COMMAND, IDOK, 0); }
    static void Cancel(HWND hDlg) { PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0); }
};

// ---- what is shown and what OK writes ----

struct OptionCase
{
    const char* pszName;
    std::vector<std::pair<std::wstring, std::wstring>> options;   // stored before
    int nFore, nBack;                                              // shown
    std::wstring sMaxShown;
    std::function<void(HWND)> edit;                                // what the user changes
    std::vector<std::pair<std::wstring, std::wstring>> written;    // "Options" after OK
};
ZT_PRINT_AS_NAME(OptionCase)

void SetMax(HWND hDlg, const wchar_t* pszText) { SetDlgItemTextW(hDlg, IDC_OPTIONS_MAXFILES, pszText); }

const OptionCase s_aOptions[] = {
    {"NoRunModeWrites12", {}, 0, 3, L"16", nullptr, {{L"RunMode", L"12"}, {L"MaxFiles", L"16"}}},
    {"RunMode5Writes4", {{L"RunMode", L"5"}}, 0, 1, L"16", nullptr, {{L"RunMode", L"4"}}},
    {"RunMode2Writes2", {{L"RunMode", L"2"}}, 2, 0, L"16", nullptr, {{L"RunMode", L"2"}}},
    {"RunModeHighBitsIgnored", {{L"RunMode", L"49"}}, 1, 0, L"16", nullptr, {{L"RunMode", L"1"}}},
    {"MaxFiles999Shown", {{L"MaxFiles", L"999"}}, 0, 3, L"999", nullptr, {{L"MaxFiles", L"999"}}},
    {"MaxFiles1000Shows16", {{L"MaxFiles", L"1000"}}, 0, 3, L"16", nullptr, {{L"MaxFiles", L"16"}}},
    {"MaxFilesNegativeShows16", {{L"MaxFiles", L"-1"}}, 0, 3, L"16", nullptr, {{L"MaxFiles", L"16"}}},
    {"Typed25Stores25", {}, 0, 3, L"16", [](HWND h) { SetMax(h, L"25"); }, {{L"MaxFiles", L"25"}}},
    {"Typed999Stores999", {}, 0, 3, L"16", [](HWND h) { SetMax(h, L"999"); }, {{L"MaxFiles", L"999"}}},
    {"Typed1000Stores16", {}, 0, 3, L"16", [](HWND h) { SetMax(h, L"1000"); }, {{L"MaxFiles", L"16"}}},
    {"Typed0Stores0", {}, 0, 3, L"16", [](HWND h) { SetMax(h, L"0"); }, {{L"MaxFiles", L"0"}}},
    {"TypedAbcStores0", {}, 0, 3, L"16", [](HWND h) { SetMax(h, L"abc"); }, {{L"MaxFiles", L"0"}}},
    {"KeptValues", {{L"MaxFiles", L"7"}, {L"Position", L"1"}, {L"Tooltips", L"0"}, {L"Cancelling", L"2"}}, 0, 3, L"7",
     nullptr, {{L"MaxFiles", L"7"}, {L"Position", L"1"}, {L"Tooltips", L"0"}, {L"Cancelling", L"2"}}},
    {"UnknownCancellingIsOpenProcessed", {{L"Cancelling", L"9"}, {L"Tooltips", L"5"}}, 0, 3, L"16", nullptr,
     {{L"Cancelling", L"0"}, {L"Tooltips", L"1"}}},
    {"ChangedByTheUser", {}, 0, 3, L"16",
     [](HWND h) {
         Choose(h, IDC_OPTIONS_POSITION, 1);
         CheckDlgButton(h, IDC_OPTIONS_TOOLTIPS, BST_UNCHECKED);
         CheckDlgButton(h, IDC_OPTIONS_CANCEL_OPEN, BST_UNCHECKED);
         CheckDlgButton(h, IDC_OPTIONS_CANCEL_ALL, BST_CHECKED);
     },
     {{L"Position", L"1"}, {L"Tooltips", L"0"}, {L"Cancelling", L"1"}}},
    {"ForegroundEscGivesBackgroundF4", {}, 0, 3, L"16", [](HWND h) { Choose(h, IDC_OPTIONS_FOREKEY, 1); },
     {{L"RunMode", L"1"}}},
    {"ForegroundBackToF4GivesBackgroundBoth", {}, 0, 3, L"16",
     [](HWND h) {
         Choose(h, IDC_OPTIONS_FOREKEY, 1);
         Choose(h, IDC_OPTIONS_FOREKEY, 0);
     },
     {{L"RunMode", L"12"}}},
    {"BackgroundF4GivesForegroundBoth", {}, 0, 3, L"16", [](HWND h) { Choose(h, IDC_OPTIONS_BACKKEY, 0); },
     {{L"RunMode", L"3"}}},
};

class OptionCaseTest : public OptionsTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionCaseTest, ShownAndWritten)
{
    const OptionCase& c = GetParam();
    ASSERT_TRUE(m_ini.Write({}, c.options));
    int nFore = -2, nBack = -2, nPos = -2;
    std::wstring sMax;
    INT_PTR nResult = Run([&](HWND hDlg) {
        nFore = Sel(hDlg, IDC_OPTIONS_FOREKEY);
        nBack = Sel(hDlg, IDC_OPTIONS_BACKKEY);
        nPos = Sel(hDlg, IDC_OPTIONS_POSITION);
        sMax = Text(hDlg, IDC_OPTIONS_MAXFILES);
        if (c.edit)
            c.edit(hDlg);
        Ok(hDlg);
    });
    EXPECT_EQ(IDOK, nResult);
    EXPECT_EQ(c.nFore, nFore);
    EXPECT_EQ(c.nBack, nBack);
    EXPECT_EQ(c.sMaxShown, sMax);
    EXPECT_GE(nPos, 0);
    for (const auto& kv : c.written)
        EXPECT_EQ(kv.second, m_ini.Read(L"Options", kv.first)) << std::string(kv.first.begin(), kv.first.end());
}

INSTANTIATE_TEST_SUITE_P(Options, OptionCaseTest, ::testing::ValuesIn(s_aOptions),
                         [](const ::testing::TestParamInfo<OptionCase>& i) { return std::string(i.param.pszName); });

TEST_F(OptionsTest, OkWritesEveryOptionInItsOrder)
{
    ASSERT_TRUE(zt::WriteTextFile(m_ini.Ini(), ""));
    ASSERT_EQ(IDOK, Run(Ok));
    std::string sText = zt::ReadBytes(m_ini.Ini());
    std::wstring sWide;
    // The profile functions keep a new file in the code page or as UTF-16: compare as plain ASCII.
    for (char ch : sText)
        if (ch != 0)
            sWide += (wchar_t)(unsigned char)ch;
    size_t nPrev = 0;
    for (const wchar_t* pszKey : {L"MaxFiles=16", L"Position=0", L"Tooltips=1", L"RunMode=12", L"Cancelling=0"})
    {
        size_t n = sWide.find(pszKey);
        ASSERT_NE(std::wstring::npos, n) << "missing " << std::string(pszKey, pszKey + wcslen(pszKey));
        EXPECT_GT(n, nPrev);
        nPrev = n;
    }
    EXPECT_EQ(std::wstring::npos, sWide.find(L"Language")) << "no language chosen, none written";
}

TEST_F(OptionsTest, CancelWritesNothing)
{
    ASSERT_TRUE(m_ini.Write({}, {{L"RunMode", L"5"}, {L"MaxFiles", L"20"}}));
    std::string sBefore = zt::ReadBytes(m_ini.Ini());
    std::wstring sLang = WriteLanguage("Other\r\n40=Other title\r\n");
    INT_PTR nResult = Run([&](HWND hDlg) {
        Choose(hDlg, IDC_OPTIONS_FOREKEY, 2);
        SetMax(hDlg, L"3");
        int n = CComboBox(hDlg, IDC_OPTIONS_LANGUAGE).FindString(-1, (sLang + L" - ").c_str());
        Choose(hDlg, IDC_OPTIONS_LANGUAGE, n);
        Cancel(hDlg);
    });
    EXPECT_EQ(IDCANCEL, nResult);
    EXPECT_EQ(sBefore, zt::ReadBytes(m_ini.Ini()));
    EXPECT_STREQ(L"Zorvel Settings", GetLangString(IDS_SETTINGS_TITLE)) << "the loaded texts stay";
}

// ---- the language list ----

TEST_F(OptionsTest, LanguageListShowsNameAndTitleSorted)
{
    std::wstring sEmpty = WriteLanguage("");
    std::wstring sBlank = WriteLanguage("\r\n2=x\r\n");
    std::wstring sTabbed = WriteLanguage("Title\tmore\r\n");
    ASSERT_TRUE(m_ini.Write({}, {{L"Language", L"German"}}));
    std::vector<std::wstring> entries;
    int nSel = -2;
    std::wstring sSelected;
    Run([&](HWND hDlg) {
        entries = Entries(hDlg, IDC_OPTIONS_LANGUAGE);
        nSel = Sel(hDlg, IDC_OPTIONS_LANGUAGE);
        sSelected = Text(hDlg, IDC_OPTIONS_LANGUAGE);
        Cancel(hDlg);
    });
    auto has = [&](const std::wstring& s) { return std::find(entries.begin(), entries.end(), s) != entries.end(); };
    EXPECT_TRUE(has(sEmpty + L" - ")) << "an empty file";
    EXPECT_TRUE(has(sBlank + L" - ")) << "an empty first line";
    EXPECT_TRUE(has(sTabbed + L" - Title")) << "the title is cut at a tab";
    EXPECT_TRUE(has(L"German - Deutsch"));
    EXPECT_TRUE(has(L"French - Fran\x00E7" L"ais"));
    EXPECT_TRUE(has(L"Russian - \x0420\x0443\x0441\x0441\x043A\x0438\x0439")) << "read in code page 1251";
    for (size_t i = 1; i < entries.size(); i++)
        EXPECT_LT(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, entries[i - 1].c_str(), -1,
                                 entries[i].c_str(), -1), CSTR_GREATER_THAN) << "sorted";
    EXPECT_GE(nSel, 0);
    EXPECT_EQ(L"German - Deutsch", sSelected) << "the current language is selected";
}

TEST_F(OptionsTest, OkWithAnotherLanguageWritesAndLoadsIt)
{
    ASSERT_TRUE(m_ini.Write({}, {}));
    INT_PTR nResult = Run([&](HWND hDlg) {
        int n = CComboBox(hDlg, IDC_OPTIONS_LANGUAGE).FindStringExact(-1, L"German - Deutsch");
        Choose(hDlg, IDC_OPTIONS_LANGUAGE, n);
        Ok(hDlg);
    });
    EXPECT_EQ(IDOK, nResult);
    EXPECT_EQ(L"German", m_ini.Read(L"Options", L"Language"));
    EXPECT_STREQ(L"Zorvel - Einstellungen", GetLangString(IDS_SETTINGS_TITLE));
}

// OK with a file that cannot be written: a message names the file with the system's reason, the
// dialog stays open with the user's choices, nothing is written and the language in use stays;
// OK again, once the file is free, writes everything and loads the language.
class OptionsUnsavedTest : public OptionsTest, public ::testing::WithParamInterface<zt::FileObstacle> {};

TEST_P(OptionsUnsavedTest, MessageNamesTheFileAndTheDialogStaysOpen)
{
    ASSERT_TRUE(m_ini.Write({}, {{L"MaxFiles", L"7"}}));
    const std::string sBefore = zt::ReadBytes(m_ini.Ini());
    std::wstring sBox, sTitleWhileOpen;
    std::string sWhileOpen;
    bool bStayedOpen = false;
    INT_PTR nResult = Run([&](HWND hDlg) {
        // Another program takes the file while the dialog is open.
        HANDLE hHeld = GetParam().Set(m_ini.Ini());
        SetMax(hDlg, L"3");
        int n = CComboBox(hDlg, IDC_OPTIONS_LANGUAGE).FindStringExact(-1, L"German - Deutsch");
        Choose(hDlg, IDC_OPTIONS_LANGUAGE, n);
        Ok(hDlg);
        sBox = zt::AnswerMessageBox(hDlg, 10000);
        bStayedOpen = IsWindowVisible(hDlg) != FALSE;
        sTitleWhileOpen = GetLangString(IDS_SETTINGS_TITLE);
        zt::ClearFileObstacle(m_ini.Ini(), hHeld);
        sWhileOpen = zt::ReadBytes(m_ini.Ini());   // held exclusively, it could not be read before
        Ok(hDlg);
    });
    EXPECT_EQ(0u, sBox.find(m_ini.Ini() + L"\n\n")) << zt::ToUtf8(sBox);
    EXPECT_GT(sBox.size(), m_ini.Ini().size() + 2) << "the system's reason follows the name";
    EXPECT_TRUE(bStayedOpen);
    EXPECT_EQ(sBefore, sWhileOpen) << "nothing written";
    EXPECT_EQ(L"Zorvel Settings", sTitleWhileOpen) << "the language in use stays";
    EXPECT_EQ(IDOK, nResult);
    EXPECT_EQ(L"3", m_ini.Read(L"Options", L"MaxFiles"));
    EXPECT_EQ(L"German", m_ini.Read(L"Options", L"Language"));
    EXPECT_STREQ(L"Zorvel - Einstellungen", GetLangString(IDS_SETTINGS_TITLE));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, OptionsUnsavedTest, ::testing::ValuesIn(zt::FileObstacles()),
                         [](const ::testing::TestParamInfo<zt::FileObstacle>& info) { return std::string(info.param.pszName); });

// The entry reads "<name> - <title>"; a name that holds " - " itself is chosen whole.
TEST_F(OptionsTest, LanguageNamedWithADashIsChosenByItsWholeName)
{
    ASSERT_TRUE(m_ini.Write({}, {}));
    std::wstring sLang = WriteLanguage("Dashed - title\r\n40=Dashed settings\r\n", L" - Plain - Old");
    INT_PTR nResult = Run([&](HWND hDlg) {
        int n = CComboBox(hDlg, IDC_OPTIONS_LANGUAGE).FindStringExact(-1, (sLang + L" - Dashed - title").c_str());
        if (n < 0)
            ADD_FAILURE() << "no entry for the language";
        Choose(hDlg, IDC_OPTIONS_LANGUAGE, n);
        Ok(hDlg);
    });
    EXPECT_EQ(IDOK, nResult);
    EXPECT_EQ(sLang, m_ini.Read(L"Options", L"Language"));
    EXPECT_STREQ(L"Dashed settings", GetLangString(IDS_SETTINGS_TITLE));
}

TEST_F(OptionsTest, NoLanguageSelectedKeepsTheLanguage)
{
    ASSERT_TRUE(m_ini.Write({}, {{L"Language", L"NoSuchLanguage"}}));
    INT_PTR nResult = Run([&](HWND hDlg) {
        CComboBox(hDlg, IDC_OPTIONS_LANGUAGE).SetCurSel(-1);
        Ok(hDlg);
    });
    EXPECT_EQ(IDOK, nResult);
    EXPECT_EQ(L"NoSuchLanguage", m_ini.Read(L"Options", L"Language"));
    EXPECT_STREQ(L"Zorvel Settings", GetLangString(IDS_SETTINGS_TITLE));
}

TEST_F(OptionsTest, TextsComeFromTheLanguageTable)
{
    ASSERT_TRUE(m_ini.Write({}, {}));
    std::wstring sAbout, sGroup, sPos0;
    Run([&](HWND hDlg) {
        sAbout = Text(hDlg, IDC_OPTIONS_ABOUT);
        sGroup = Text(hDlg, IDC_OPTIONS_RUNMODE_BOX);
        sPos0 = Entries(hDlg, IDC_OPTIONS_POSITION).at(0);
        Cancel(hDlg);
    });
    EXPECT_EQ(L"&About", sAbout);
    EXPECT_EQ(L"Run mode <-> Launch key", sGroup);
    EXPECT_EQ(L"Current file", sPos0);
}

TEST_F(OptionsTest, AboutOpensNestedAndReturnsToOptions)
{
    ASSERT_TRUE(m_ini.Write({}, {}));
    bool bAboutShown = false, bOptionsStayed = false;
    INT_PTR nResult = Run([&](HWND hDlg) {
        PostMessageW(hDlg, WM_COMMAND, IDC_OPTIONS_ABOUT, 0);
        HWND hAbout = WaitForDialog(L"About Zorvel");
        bAboutShown = hAbout != NULL && GetWindow(hAbout, GW_OWNER) == hDlg;
        if (hAbout != NULL)
        {
            PostMessageW(hAbout, WM_COMMAND, IDOK, 0);
            zt::WaitUntil(10000, [&] { return !IsWindow(hAbout); });
        }
        bOptionsStayed = IsWindowVisible(hDlg) != FALSE;
        Cancel(hDlg);
    });
    EXPECT_TRUE(bAboutShown) << "About opens owned by Options";
    EXPECT_TRUE(bOptionsStayed);
    EXPECT_EQ(IDCANCEL, nResult);
}

} // namespace
