// Every text of the five dialogs fits its control, in the built-in English and in every language
// file shipped next to the program, at 96 and at 144 DPI: the real dialogs, made from the program's
// templates with the language applied, measured with DrawText in the font each control draws with.
// A label fits when its wrapped lines fit its rectangle and reach no other control; a check box,
// radio button, push button or group box when its one line fits beside its box or inside its
// edges; a combo box when each of its entries fits its selection field.
#include <gtest/gtest.h>
#include "config.h"
#include "dialogabout.h"
#include "dialogedit.h"
#include "dialogoption.h"
#include "dialogsettings.h"
#include "waitwindow.h"
#include "dialogsupport.h"
#include "globals.h"
#include "language.h"
#include "menusupport.h"
#include "resource.h"
#include "standin.h"
#include <locale.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// Set in the copy of this program that measures at another resolution: the DPI it must run at.
const char* const kDpiVariable = "ZORVEL_FIT_DPI";

int RequestedDpi()
{
    const char* psz = getenv(kDpiVariable);
    return psz != nullptr ? atoi(psz) : 0;
}

// The language files next to the test program ("" is the built-in English). Files that other
// tests of this program write for a moment start with "zt-".
std::vector<std::wstring> ShippedLanguages()
{
    std::vector<std::wstring> names{L""};
    zt::LanguageFolderLock lock;
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW((zt::ExeDir() + L"language\\*.lng").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        std::wstring sName = fd.cFileName;
        if (sName.compare(0, 3, L"zt-") != 0)
            names.push_back(sName.substr(0, sName.size() - 4));
    } while (FindNextFileW(hFind, &fd));
    FindClose(hFind);
    return names;
}

std::string ClassOf(HWND h)
{
    WCHAR s[64] = {};
    GetClassNameW(h, s, _countof(s));
    return zt::ToUtf8(s);
}

RECT ScreenRect(HWND h)
{
    RECT rc;
    GetWindowRect(h, &rc);
    return rc;
}

bool IsGroupBox(HWND h)
{
    return ClassOf(h) == "Button" && (GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The measurer of one dialog: the faults found, one line each.
class CFitCheck
{
public:
    CFitCheck(HWND hDlg, const std::string& sWhere) : m_hDlg(hDlg), m_sWhere(sWhere)
    {
        HDC hDC = GetDC(hDlg);
        m_nDpi = GetDeviceCaps(hDC, LOGPIXELSY);
        ReleaseDC(hDlg, hDC);
    }
    int Dpi() const { return m_nDpi; }
    const std::vector<std::string>& Faults() const { return m_faults; }

    void CheckAll()
    {
        for (HWND h = GetWindow(m_hDlg, GW_CHILD); h != NULL; h = GetWindow(h, GW_HWNDNEXT))
        {
            if (IsWindowVisible(h))
                CheckControl(h);
        }
    }

private:
    HWND m_hDlg;
    std::string m_sWhere;
    int m_nDpi = 0;
    std::vector<std::string> m_faults;

    int Px(int n96) const { return MulDiv(n96, m_nDpi, 96); }

    // The text's size in the control's font: wrapped at nWidth, or on one line when nWidth is 0.
    SIZE Measure(HWND hCtl, const std::wstring& sText, int nWidth, UINT nFlags)
    {
        HDC hDC = GetDC(hCtl);
        HGDIOBJ hOld = SelectObject(hDC, (HFONT)SendMessageW(hCtl, WM_GETFONT, 0, 0));
        RECT rc = {0, 0, nWidth, 0};
        DrawTextW(hDC, sText.c_str(), -1, &rc, nFlags | DT_CALCRECT | (nWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
        SelectObject(hDC, hOld);
        ReleaseDC(hCtl, hDC);
        SIZE size = {rc.right - rc.left, rc.bottom - rc.top};
        return size;
    }

    void Fault(HWND hCtl, const std::wstring& sText, const std::string& sWhat)
    {
        m_faults.push_back(m_sWhere + ", control " + std::to_string(GetDlgCtrlID(hCtl)) + " \"" + zt::ToUtf8(sText) +
                           "\": " + sWhat);
    }

    // The text's ink (screen coordinates) must not reach another control, and must stay inside
    // the group box that it starts in.
    void CheckInk(HWND hCtl, const std::wstring& sText, const RECT& rcInk)
    {
        for (HWND h = GetWindow(m_hDlg, GW_CHILD); h != NULL; h = GetWindow(h, GW_HWNDNEXT))
        {
            if (h == hCtl || !IsWindowVisible(h))
                continue;
            RECT rcOther = ScreenRect(h), rcBoth;
            if (IsGroupBox(h))
            {
                POINT pt = {rcInk.left, rcInk.top};
                if (PtInRect(&rcOther, pt) && (rcInk.right > rcOther.right || rcInk.bottom > rcOther.bottom - Px(2)))
                    Fault(hCtl, sText, "runs out of its group box " + std::to_string(GetDlgCtrlID(h)));
            }
            else if (IntersectRect(&rcBoth, &rcInk, &rcOther))
                Fault(hCtl, sText, "reaches control " + std::to_string(GetDlgCtrlID(h)));
        }
    }

    void CheckControl(HWND hCtl)
    {
        std::string sClass = ClassOf(hCtl);
        LONG nStyle = GetWindowLongW(hCtl, GWL_STYLE);
        RECT rcClient;
        GetClientRect(hCtl, &rcClient);
        RECT rcWnd = ScreenRect(hCtl);
        std::wstring sText = zt::ItemText(m_hDlg, GetDlgCtrlID(hCtl));
        if (sClass == "ComboBox")
        {
            COMBOBOXINFO info = {};
            info.cbSize = sizeof(info);
            if (!GetComboBoxInfo(hCtl, &info))
                return Fault(hCtl, L"", "no combo box information");
            int nField = info.rcItem.right - info.rcItem.left;
            int nCount = (int)SendMessageW(hCtl, CB_GETCOUNT, 0, 0);
            for (int i = 0; i < nCount; i++)
            {
                WCHAR s[512] = {};
                if (SendMessageW(hCtl, CB_GETLBTEXTLEN, i, 0) >= (LRESULT)_countof(s))
                    continue;
                SendMessageW(hCtl, CB_GETLBTEXT, i, (LPARAM)s);
                SIZE size = Measure(hCtl, s, 0, DT_NOPREFIX);
                if (size.cx > nField - Px(2))
                    Fault(hCtl, s, "entry " + std::to_string(size.cx) + " px wide, its field " + std::to_string(nField));
            }
            return;
        }
        if (sText.empty())
            return;
        if (sClass == "Static")
        {
            LONG nType = nStyle & SS_TYPEMASK;
            if (nType != SS_LEFT && nType != SS_CENTER && nType != SS_RIGHT)
                return;
            UINT nFlags = DT_EXPANDTABS | ((nStyle & SS_NOPREFIX) ? DT_NOPREFIX : 0);
            SIZE size = Measure(hCtl, sText, rcClient.right, nFlags);
            if (size.cx > rcClient.right)
                Fault(hCtl, sText, "a word " + std::to_string(size.cx) + " px wide, the label " + std::to_string(rcClient.right));
            if (size.cy > rcClient.bottom)
                Fault(hCtl, sText, std::to_string(size.cy) + " px of lines, the label " + std::to_string(rcClient.bottom) + " high");
            RECT rcInk = {rcWnd.left, rcWnd.top, rcWnd.left + size.cx, rcWnd.top + size.cy};
            CheckInk(hCtl, sText, rcInk);
            return;
        }
        if (sClass != "Button")
            return;
        SIZE size = Measure(hCtl, sText, 0, 0);
        switch (nStyle & BS_TYPEMASK)
        {
        case BS_GROUPBOX:
            // The title stands one character cell in from each end of the frame.
            if (size.cx + Px(16) > rcClient.right)
                Fault(hCtl, sText, "title " + std::to_string(size.cx) + " px wide, the box " + std::to_string(rcClient.right));
            return;
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            if (size.cx + Px(8) > rcClient.right || size.cy > rcClient.bottom)
                Fault(hCtl, sText, std::to_string(size.cx) + " px of text, the button " + std::to_string(rcClient.right));
            return;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        {
            // The box, the gap after it, then the text on one line.
            int nLead = GetSystemMetrics(SM_CXMENUCHECK) + Px(4);
            if (nLead + size.cx > rcClient.right || size.cy > rcClient.bottom)
                Fault(hCtl, sText, std::to_string(nLead + size.cx) + " px with its box, the control " + std::to_string(rcClient.right));
            RECT rcInk = {rcWnd.left, rcWnd.top, rcWnd.left + nLead + size.cx, rcWnd.bottom};
            CheckInk(hCtl, sText, rcInk);
            return;
        }
        default:
            return;
        }
    }
};

struct DialogCase
{
    const char* pszName;
    int nProbeId;   // a control that tells this dialog from the others
    std::function<INT_PTR(CConfig*)> run;
    int nEndId = IDCANCEL;   // the command that ends it (the wait window ignores Esc)
};

const DialogCase s_aDialogs[] = {
    {"Options", IDC_OPTIONS_BACK_LABEL, [](CConfig*) { return CDialogOption(IDD_OPTIONS, g_hHostWnd).ShowModal(); }},
    {"Editor", IDC_EDIT_MODE_LABEL,
     [](CConfig* pConfig) { return CDialogEdit(IDD_EDIT, g_hHostWnd, pConfig, FALSE, 1, NULL).ShowModal(); }},
    {"Settings", IDC_SETTINGS_LIST, [](CConfig*) { return CDialogSettings(IDD_SETTINGS, g_hHostWnd).ShowModal(); }},
    {"About", IDC_ABOUT_NOTICE, [](CConfig*) { return CDialogAbout(IDD_ABOUT, g_hHostWnd).ShowModal(); }},
    {"Wait", IDC_WAIT_TEXT,
     [](CConfig*) {
         return CDialogWait(L"C:\\Users\\User\\AppData\\Local\\Temp\\_tc\\Quarterly report.txt", POINT{100, 100}, NULL)
             .ShowModal();
     },
     IDOK},
};

class DialogTextFitTest : public ::testing::TestWithParam<std::wstring>
{
protected:
    zt::IniScope m_ini;
    std::wstring m_sLocale;

    void SetUp() override
    {
        if (RequestedDpi() != 0)
            SetProcessDPIAware();   // as Zorvel.exe's manifest asks: the dialogs laid out at the real DPI
        ASSERT_NE(nullptr, zt::EnsureHost());
        m_sLocale = _wsetlocale(LC_ALL, nullptr);
        ResetLanguageTable();
    }
    void TearDown() override
    {
        ResetLanguageTable();
        _wsetlocale(LC_ALL, m_sLocale.c_str());
    }
};

TEST_P(DialogTextFitTest, EveryTextFitsItsControl)
{
    const std::wstring sLanguage = GetParam();
    zt::EditorDef def{L"Def", zt::ExistingProgram(), L"", L"txt", 0};
    zt::EditorDef alpha{L"Alpha", zt::ExistingProgram(), L"-a", L"htm,html", 1};
    ASSERT_TRUE(m_ini.Write({def, alpha}, {{L"Language", sLanguage}}));
    if (!sLanguage.empty())
    {
        ASSERT_EQ(1, LoadLanguage(sLanguage.c_str()));
    }
    CIniConfig config;
    for (const DialogCase& d : s_aDialogs)
    {
        std::vector<std::string> faults;
        int nDpi = 0;
        bool bSeen = false;
        {
            zt::Helper helper([&] {
                HWND hDlg = NULL;
                zt::WaitUntil(10000, [&] {
                    hDlg = zt::FindProcessWindow(GetCurrentProcessId(), L"#32770");
                    return hDlg != NULL && GetDlgItem(hDlg, d.nProbeId) != NULL;
                });
                if (hDlg == NULL || GetDlgItem(hDlg, d.nProbeId) == NULL)
                {
                    HWND hAny = zt::FindProcessWindow(GetCurrentProcessId(), L"#32770");
                    if (hAny != NULL)
                        PostMessageW(hAny, WM_COMMAND, d.nEndId, 0);
                    return;
                }
                bSeen = true;
                CFitCheck check(hDlg, d.pszName);
                check.CheckAll();
                faults = check.Faults();
                nDpi = check.Dpi();
                PostMessageW(hDlg, WM_COMMAND, d.nEndId, 0);
            });
            d.run(&config);
        }
        ASSERT_TRUE(bSeen) << d.pszName << " dialog did not open";
        if (RequestedDpi() != 0)
        {
            EXPECT_EQ(RequestedDpi(), nDpi) << "the dialog was not made at the resolution asked for";
        }
        for (const std::string& s : faults)
            ADD_FAILURE() << s << " (" << nDpi << " DPI)";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTextFitTest, ::testing::ValuesIn(ShippedLanguages()),
                         [](const ::testing::TestParamInfo<std::wstring>& info) {
                             return info.param.empty() ? std::string("BuiltIn") : zt::ToUtf8(info.param);
                         });

// The resolution is read when a process starts: the measuring above runs again in a copy of this
// program started with the prefix's screen resolution set to 144 DPI (put back afterwards).
class ResolutionScope
{
public:
    explicit ResolutionScope(DWORD nDpi)
    {
        DWORD cb = sizeof(m_nOld);
        m_bHad = RegGetValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", RRF_RT_REG_DWORD, NULL, &m_nOld, &cb) == ERROR_SUCCESS;
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", REG_DWORD, &nDpi, sizeof(nDpi));
    }
    ~ResolutionScope()
    {
        if (m_bHad)
            RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", REG_DWORD, &m_nOld, sizeof(m_nOld));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels");
    }
private:
    static constexpr const WCHAR* kKey = L"Control Panel\\Desktop";
    DWORD m_nOld = 96;
    bool m_bHad = false;
};

TEST(DialogTextFitAtDpiTest, EveryTextFitsItsControlAt144)
{
    zt::TempDir dir(L"fit");
    std::wstring sOut = dir.File(L"out.txt");
    SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
    HANDLE hOut = CreateFileW(sOut.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hOut);
    DWORD nExit = 1;
    {
        ResolutionScope dpi(144);
        SetEnvironmentVariableA(kDpiVariable, "144");
        WCHAR sExe[MAX_PATH];
        GetModuleFileNameW(NULL, sExe, MAX_PATH);
        std::wstring sCmd = L"\"" + std::wstring(sExe) + L"\" --gtest_filter=Languages/DialogTextFitTest.*";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = hOut;
        si.hStdError = hOut;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION pi = {};
        BOOL bStarted = CreateProcessW(NULL, &sCmd[0], NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
        SetEnvironmentVariableA(kDpiVariable, NULL);
        CloseHandle(hOut);
        ASSERT_TRUE(bStarted);
        bool bEnded = WaitForSingleObject(pi.hProcess, 100000) == WAIT_OBJECT_0;
        if (!bEnded)
            TerminateProcess(pi.hProcess, 1);
        EXPECT_TRUE(bEnded) << "the measuring copy did not end";
        GetExitCodeProcess(pi.hProcess, &nExit);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    std::string sLog = zt::ReadBytes(sOut);
    // Every language measured, none failed.
    std::string sPassed = "[  PASSED  ] " + std::to_string(ShippedLanguages().size()) + " test";
    if (nExit != 0 || sLog.find(sPassed) == std::string::npos)
        ADD_FAILURE() << "at 144 DPI (exit code " << nExit << "):\n" << sLog;
}

} // namespace
