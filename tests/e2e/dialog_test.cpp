// The dialogs that the selection menu opens, as the user meets them: Zorvel.exe started as the
// file manager's F4 editor next to the stand-in, its menu and the About dialog driven with real
// keys and clicks from this process.
#include <gtest/gtest.h>
#include "dialogsupport.h"
#include "menusupport.h"
#include "resource.h"
#include "version.h"
#include <algorithm>

namespace {

using zt::EditorDef;
using zt::ListLine;

const WCHAR kEditTitle[] = L"Zorvel Editor Modify";
const WCHAR kStubDescription[] = L"Stub Editor for Tests";

// Item layout of the main menu, for computing item rectangles from the menu window.
std::vector<bool> Layout(bool bDefault, int nOrdinary)
{
    std::vector<bool> seps = {false};
    if (bDefault)
        seps.push_back(false);
    seps.push_back(true);
    for (int i = 0; i < nOrdinary; i++)
        seps.push_back(false);
    seps.insert(seps.end(), {false, true, false, false});
    return seps;
}

class DialogE2ETest : public ::testing::Test
{
protected:
    zt::ProgramFolder m_prog;
    zt::TempDir m_files{L"panel"};
    zt::TempDir m_work{L"work"};
    zt::StandIn m_tc;
    zt::Process m_zorvel;
    std::vector<bool> m_layout;

    void SetUp() override { zt::ClearLog(); }

    std::wstring StubLog() const { return m_work.File(L"stub.txt"); }
    std::wstring Stub() const { return zt::StubEditorPath(); }
    static std::wstring Tool(const std::wstring& sName) { return zt::ExeDir() + sName; }
    static std::wstring ToolDir()
    {
        std::wstring s = zt::ExeDir();
        return s.substr(0, s.size() - 1);
    }
    EditorDef Ed(const std::wstring& sName, const std::wstring& sPath, const std::wstring& sParam = L"",
                 const std::wstring& sType = L"") const
    {
        return EditorDef{sName, sPath, sParam, sType, 0};
    }

    // Foreground mode for a plain F4, no tooltips; the editors and the layout of their menu.
    void WriteIni(const std::vector<EditorDef>& editors)
    {
        ASSERT_TRUE(zt::WriteIni(m_prog.Ini(), editors, {{L"RunMode", L"12"}, {L"Tooltips", L"0"}}));
        bool bDefault = !editors.empty() && !editors[0].sName.empty();
        m_layout = Layout(bDefault, editors.empty() ? 0 : (int)editors.size() - 1);
    }
    int OtherProgramPosition() const { return (int)m_layout.size() - 4; }
    int AboutPosition() const { return (int)m_layout.size() - 1; }

    // F4 on a.txt of the stand-in's list; gives the menu window.
    HWND StartOnTxt()
    {
        EXPECT_TRUE(zt::WriteTextFile(m_files.File(L"a.txt"), "text"));
        EXPECT_TRUE(m_tc.Start({{zt::FileLine(L"a.txt"), false, true}})) << "the stand-in did not start";
        EXPECT_TRUE(m_zorvel.Start(m_prog.Exe(), L"\"" + m_files.File(L"a.txt") + L"\"", m_work.Path(),
                                   {{L"ZORVEL_STUB_LOG", StubLog()}, {L"ZORVEL_TOOLDIR", ToolDir()}}));
        return WaitForMenu();
    }

    HWND WaitForMenu(size_t nCount = 1)
    {
        HWND h = zt::WaitForMenuWindow(m_zorvel.Pid(), 15000, nCount);
        EXPECT_NE(nullptr, h) << "no menu window appeared; log:\n" << zt::ToUtf8(zt::ReadLog());
        // A menu shown again after a dialog can meet the previous one still on screen: take the
        // window once it has kept its place and size for a moment.
        RECT rcLast = {};
        int nSame = 0;
        zt::WaitUntil(5000, [&] {
            std::vector<HWND> menus = zt::FindMenuWindows(m_zorvel.Pid());
            if (menus.size() < nCount)
            {
                nSame = 0;
                return false;
            }
            h = menus[0];
            RECT rc;
            GetWindowRect(h, &rc);
            nSame = EqualRect(&rc, &rcLast) ? nSame + 1 : 0;
            rcLast = rc;
            Sleep(30);
            return nSame >= 3;
        });
        return h;
    }

    void ClickItem(HWND hMenuWnd, int nPosition)
    {
        std::vector<RECT> rects = zt::ItemRects(hMenuWnd, m_layout);
        POINT pt = zt::Center(rects[nPosition]);
        zt::Click(pt.x, pt.y);
    }

    HWND WaitForEditDialog()
    {
        HWND h = zt::WaitForDialog(m_zorvel.Pid(), kEditTitle, 15000);
        EXPECT_NE(nullptr, h) << "the editor dialog did not open; log:\n" << zt::ToUtf8(zt::ReadLog());
        if (h != NULL)
            zt::WaitUntil(3000, [&] { return GetForegroundWindow() == h; });
        return h;
    }

    // The message box of Zorvel over its dialog; gives its text and answers it with the key.
    std::wstring AnswerBox(WORD vk)
    {
        HWND hBox = NULL;
        zt::WaitUntil(10000, [&] { return (hBox = zt::FindMessageBox(m_zorvel.Pid())) != NULL; });
        if (hBox == NULL)
            return L"(no message box)";
        std::wstring sText = zt::MessageBoxText(hBox);
        zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hBox; });
        zt::PressKey(vk);
        EXPECT_TRUE(zt::WaitForGone(hBox, 10000)) << "the message box stayed";
        return sText;
    }

    void ExpectZorvelEnds()
    {
        DWORD nExit = 99;
        ASSERT_TRUE(m_zorvel.Wait(20000, &nExit)) << "Zorvel did not end; log:\n" << zt::ToUtf8(zt::ReadLog());
        EXPECT_EQ(0u, nExit);
    }
    // Esc on the menu shown again; Zorvel then ends without opening anything.
    void EscapeMenu()
    {
        ASSERT_NE(nullptr, WaitForMenu()) << "the menu was not shown again";
        zt::PressKey(VK_ESCAPE);
        ExpectZorvelEnds();
    }

    std::vector<zt::StubRecord> Starts(size_t nExpected)
    {
        std::vector<zt::StubRecord> records;
        zt::WaitUntil(15000, [&] {
            records = zt::StartRecords(zt::ReadStubRecords(StubLog()));
            return records.size() >= nExpected;
        });
        return records;
    }

    std::wstring Ini(const std::wstring& sSection, const std::wstring& sKey) const
    {
        WCHAR s[1024];
        GetPrivateProfileStringW(sSection.c_str(), sKey.c_str(), L"", s, 1024, m_prog.Ini().c_str());
        return s;
    }
    std::vector<std::wstring> IniNames() const
    {
        std::vector<std::wstring> names;
        int n = GetPrivateProfileIntW(L"General", L"Count", 0, m_prog.Ini().c_str());
        for (int i = 0; i < n; i++)
            names.push_back(Ini(L"Program" + std::to_wstring(i), L"Name"));
        return names;
    }
    // How often the main menu returned, from "ShowMainMenu ID=%d".
    static size_t MenuShowings()
    {
        std::wstring log = zt::ReadLog();
        size_t n = 0;
        for (size_t pos = 0; (pos = log.find(L"ShowMainMenu ID=", pos)) != std::wstring::npos; pos++)
            n++;
        return n;
    }
};

// ---- About ----

TEST_F(DialogE2ETest, AboutShowsTheVersionAndOpensBothLinksWithTheShell)
{
    zt::LinkHandlerScope handlers(Stub());
    WriteIni({Ed(L"Def", Tool(L"PlainMenu.exe"))});
    HWND hMenu = StartOnTxt();
    ASSERT_NE(nullptr, hMenu);
    ClickItem(hMenu, AboutPosition());
    HWND hAbout = zt::WaitForDialog(m_zorvel.Pid(), L"About Zorvel", 15000);
    ASSERT_NE(nullptr, hAbout) << "About did not open";
    EXPECT_EQ(0u, zt::ItemText(hAbout, IDC_ABOUT_VERSION).find(L"Version " ZT_WIDEN(ZORVEL_VERSION_TEXT) L" Unicode ("))
        << zt::ToUtf8(zt::ItemText(hAbout, IDC_ABOUT_VERSION));
    EXPECT_EQ(L"&OK", zt::ItemText(hAbout, IDOK));
    zt::ShotOf(hAbout, L"about.bmp");

    // A click on each link hands its target to the shell (the cursor and the link's extent are
    // checked in-process, where the cursor handles compare).
    RECT rcLink, rcMail;
    GetWindowRect(GetDlgItem(hAbout, IDC_ABOUT_HOMEPAGE), &rcLink);
    GetWindowRect(GetDlgItem(hAbout, IDC_ABOUT_EMAIL), &rcMail);
    zt::Click((rcLink.left + rcLink.right) / 2, (rcLink.top + rcLink.bottom) / 2);
    ASSERT_EQ(1u, Starts(1).size()) << "the homepage was not opened";
    zt::Click((rcMail.left + rcMail.right) / 2, (rcMail.top + rcMail.bottom) / 2);
    std::vector<zt::StubRecord> starts = Starts(2);
    ASSERT_EQ(2u, starts.size()) << "the mail address was not opened";
    const std::wstring sHome = L"https://zorvel.example.org/", sMail = L"mailto:zorvel@example.org";
    EXPECT_NE(std::wstring::npos, starts[0].sCmd.find(L"\"" + sHome + L"\"")) << zt::ToUtf8(starts[0].sCmd);
    EXPECT_NE(std::wstring::npos, starts[1].sCmd.find(L"\"" + sMail + L"\"")) << zt::ToUtf8(starts[1].sCmd);
    std::wstring log = zt::ReadLog();
    EXPECT_NE(std::wstring::npos, log.find(L"DEGUG " + sHome + L"\r\n"));
    EXPECT_NE(std::wstring::npos, log.find(L"DEGUG " + sMail + L"\r\n"));

    // Still open after the clicks; Esc ends it and the menu comes back.
    ASSERT_TRUE(IsWindowVisible(hAbout));
    SetForegroundWindow(hAbout);
    zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hAbout; });
    zt::PressKey(VK_ESCAPE);
    EXPECT_TRUE(zt::WaitForGone(hAbout, 10000));
    EscapeMenu();
}

} // namespace
