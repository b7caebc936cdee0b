// The modal dialog base in this process, on the program's own templates: how a dialog ends, the
// small icon, a second ShowModal while the dialog runs, and a dialog opened from another one.
#include <gtest/gtest.h>
#include "dialogabout.h"
#include "dialogsupport.h"
#include "menusupport.h"
#include "resource.h"
#include "globals.h"
#include "language.h"
#include "standin.h"

namespace {

// Values from WM_APP up are reserved for an application's own messages, so these do not clash with
// the ones the system sends to a dialog.
const UINT WM_TEST_NESTED = WM_APP + 1;     // open About from the dialog's own thread
const UINT WM_TEST_SHOWAGAIN = WM_APP + 2;  // call ShowModal of the running dialog
const UINT WM_TEST_PING = WM_APP + 3;       // counted, to see that the dialog still gets its messages

// About's template with a dialog procedure that records what the base does.
class CProbeDialog : public CDialogBase
{
public:
    int m_nPings = 0;
    // -99 is none of the results the tests expect, so a handler that did not run cannot look like
    // one that returned 0 or IDCANCEL.
    INT_PTR m_nShowAgain = -99;
    INT_PTR m_nNested = -99;
    // It starts as this object, so the null expected later can only come from the handler having
    // stored it.
    CDialogBase* m_pCurrentAfterNested = this;

    CProbeDialog() : CDialogBase(IDD_ABOUT, zt::EnsureHost()) {}
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        switch (uMsg)
        {
        case WM_TEST_NESTED:
        {
            CDialogAbout about(IDD_ABOUT, m_hWnd);
            m_nNested = about.ShowModal();
        }
            // The inner block has ended, so About is already destructed when the global is read.
            // The nested test expects null here, not the outer dialog.
            m_pCurrentAfterNested = g_pCurrentDialog;
            return TRUE;
        case WM_TEST_SHOWAGAIN:
            m_nShowAgain = ShowModal();
            return TRUE;
        case WM_TEST_PING:
            m_nPings++;
            return TRUE;
        }
        return CDialogBase::DialogProc(hWnd, uMsg, wParam, lParam);
    }
};

// Dialogs of this process other than hOuter, visible.
HWND WaitForOtherDialog(HWND hOuter, DWORD nMs)
{
    HWND hFound = NULL;
    zt::WaitUntil(nMs, [&] {
        // The result is cleared on each round, so a dialog seen earlier but gone since is not
        // returned.
        hFound = NULL;
        for (HWND h = FindWindowExW(NULL, NULL, L"#32770", NULL); h != NULL; h = FindWindowExW(NULL, h, L"#32770", NULL))
        {
            DWORD nPid = 0;
            GetWindowThreadProcessId(h, &nPid);
            // Dialogs of other programs have the same window class, hence the process check. A
            // NULL hOuter excludes no dialog.
            if (nPid == GetCurrentProcessId() && h != hOuter && IsWindowVisible(h))
                hFound = h;
        }
        return hFound != NULL;
    });
    return hFound;
}

// PressKey takes no window, so the dialog must be in front before a key is sent. The wait ends
// after three seconds even if the switch did not happen.
void Foreground(HWND h)
{
    SetForegroundWindow(h);
    zt::WaitUntil(3000, [&] { return GetForegroundWindow() == h; });
}

struct EndCase
{
    const char* pszName;
    std::function<void(HWND)> act;
    INT_PTR nExpected;
};
ZT_PRINT_AS_NAME(EndCase)

class DialogEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(DialogEndTest, EndsWithTheCommandsResult)
{
    // Both results are declared outside the block because they are checked after the dialog object
    // is gone.
    HWND hDlg = NULL;
    INT_PTR nResult = -99;
    {
        CProbeDialog dlg;
        EXPECT_EQ(&dlg, g_pCurrentDialog);
        // The helper must exist before ShowModal, which does not return until the dialog ends.
        // From then on only the helper can act on the dialog.
        zt::Helper helper([&] {
            hDlg = WaitForOtherDialog(NULL, 10000);
            if (hDlg == NULL)
                return;
            Foreground(hDlg);
            GetParam().act(hDlg);
            // Never leave the test hanging in the modal loop.
            if (!zt::WaitForGone(hDlg, 5000))
                PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
        });
        nResult = dlg.ShowModal();
        EXPECT_EQ(nullptr, dlg.m_hWnd) << "the handle outlived the dialog";
    }
    ASSERT_NE(nullptr, hDlg) << "the dialog did not appear";
    EXPECT_EQ(GetParam().nExpected, nResult);
    EXPECT_EQ(nullptr, g_pCurrentDialog);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DialogEndTest,
    ::testing::Values(EndCase{"Escape", [](HWND) { zt::PressKey(VK_ESCAPE); }, IDCANCEL},
                      EndCase{"CloseBox", [](HWND h) { PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
                      EndCase{"Enter", [](HWND) { zt::PressKey(VK_RETURN); }, IDOK},
                      EndCase{"OkButtonClicked",
                              [](HWND h) {
                                  // The rectangle is in screen coordinates, as are the cursor
                                  // position and WindowFromPoint, so its centre needs no
                                  // conversion.
                                  RECT rc;
                                  GetWindowRect(GetDlgItem(h, IDOK), &rc);
                                  POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
                                  // The button under the cursor first: a busy machine may still
                                  // be delivering an earlier position.
                                  zt::MoveMouse(pt.x, pt.y);
                                  zt::WaitUntil(3000, [&] {
                                      POINT cur;
                                      return GetCursorPos(&cur) && WindowFromPoint(cur) == GetDlgItem(h, IDOK);
                                  });
                                  zt::Click(pt.x, pt.y);
                              },
                              IDOK}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.pszName); });

// A dialog that only overrides the steps, with no dialog procedure of its own: the base calls
// each override. Its first Cancel is refused and asks for OK instead.
class CStepsDialog : public CDialogBase
{
public:
    int m_nInit = 0, m_nCancel = 0, m_nOK = 0;
    bool m_bBoundAtInit = false;
    CStepsDialog() : CDialogBase(IDD_ABOUT, zt::EnsureHost()) {}
    BOOL OnInitDialog() override
    {
        m_nInit++;
        m_bBoundAtInit = m_hWnd != NULL && IsWindow(m_hWnd);
        // The message is posted so that it is handled only after initialization has returned.
        // Sending it would run OnCancel inside OnInitDialog.
        PostMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return CDialogBase::OnInitDialog();
    }
    INT_PTR OnCancel() override
    {
        // The count is tested before it is raised: the first Cancel sees 0, posts OK and returns
        // without calling the base, so the dialog stays open. A second one would see 1 and close
        // it.
        if (m_nCancel++ == 0)
        {
            PostMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
            return TRUE;
        }
        return CDialogBase::OnCancel();
    }
    INT_PTR OnOK() override
    {
        m_nOK++;
        return CDialogBase::OnOK();
    }
};

TEST(DialogBaseTest, TheBaseCallsEveryOverriddenStep)
{
    CStepsDialog dlg;
    // No helper is needed, since the dialog drives itself: initialization posts Cancel, the
    // refused Cancel posts OK, and OK ends it. Each step is therefore counted once.
    EXPECT_EQ(IDOK, dlg.ShowModal());
    EXPECT_EQ(1, dlg.m_nInit);
    EXPECT_TRUE(dlg.m_bBoundAtInit);
    EXPECT_EQ(1, dlg.m_nCancel);
    EXPECT_EQ(1, dlg.m_nOK);
}

TEST(DialogBaseTest, ShowsTheSmallProgramIconAndRefusesASecondShowModal)
{
    CProbeDialog dlg;
    HICON hIcon = NULL;
    zt::Helper helper([&] {
        HWND h = WaitForOtherDialog(NULL, 10000);
        if (h == NULL)
            return;
        hIcon = (HICON)SendMessageW(h, WM_GETICON, ICON_SMALL, 0);
        // Sending waits for the handler, so the second ShowModal has returned and its result is
        // stored before OK is posted.
        SendMessageW(h, WM_TEST_SHOWAGAIN, 0, 0);
        PostMessageW(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, dlg.ShowModal());
    EXPECT_EQ(0, dlg.m_nShowAgain);
    ASSERT_NE(nullptr, hIcon);
    ICONINFO ii = {};
    ASSERT_TRUE(GetIconInfo(hIcon, &ii));
    BITMAP bm = {};
    // A black and white icon has no colour bitmap. Its mask is twice as high but equally wide, so
    // the width can be checked on either one.
    GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), bm.bmWidth);
    // GetIconInfo creates these bitmaps for the caller, who has to delete them.
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
}

TEST(DialogBaseTest, OuterDialogKeepsItsMessagesAfterANestedOne)
{
    CProbeDialog dlg;
    bool bInnerSeen = false;
    zt::Helper helper([&] {
        HWND hOuter = WaitForOtherDialog(NULL, 10000);
        if (hOuter == NULL)
            return;
        // This one must be posted. Its handler stays in About's modal loop, so sending would block
        // the helper, which is the one that has to close About.
        PostMessageW(hOuter, WM_TEST_NESTED, 0, 0);
        HWND hInner = WaitForOtherDialog(hOuter, 10000);
        bInnerSeen = hInner != NULL;
        if (hInner != NULL)
        {
            Foreground(hInner);
            zt::PressKey(VK_ESCAPE);
            zt::WaitForGone(hInner, 5000);
        }
        // The pings are sent, so both are counted before Enter closes the outer dialog.
        SendMessageW(hOuter, WM_TEST_PING, 0, 0);
        SendMessageW(hOuter, WM_TEST_PING, 0, 0);
        Foreground(hOuter);
        zt::PressKey(VK_RETURN);
        if (!zt::WaitForGone(hOuter, 5000))
            PostMessageW(hOuter, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDOK, dlg.ShowModal());
    EXPECT_TRUE(bInnerSeen);
    EXPECT_EQ(IDCANCEL, dlg.m_nNested);
    EXPECT_EQ(nullptr, dlg.m_pCurrentAfterNested);
    EXPECT_EQ(2, dlg.m_nPings);
}

TEST(DialogBaseTest, MissingTemplateFailsWithoutShowingAnything)
{
    CDialogBase dlg(4242, zt::EnsureHost());
    // The program has to have no template with this number for the call to fail with -1. End must
    // then cope with a dialog that was not created and return 0.
    EXPECT_EQ(-1, dlg.ShowModal());
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_EQ(0, dlg.End(IDOK));
}

// Addresses of the links' tests; a build may give its own (version.h), the default has none.
const WCHAR kHome[] = L"https://zorvel.test/home/";
const WCHAR kMail[] = L"zorvel@zorvel.test";

// The links: only their text reacts to the mouse, with the hand cursor; the labels beside them
// keep the arrow.
TEST(AboutDialogTest, HandCursorOverTheLinkTextOnly)
{
    CDialogAbout dlg(IDD_ABOUT, zt::EnsureHost(), kHome, kMail);
    bool bHandOnLink = false, bArrowOnLabel = false, bArrowBeside = false, bFontUnderlined = false;
    zt::Helper helper([&] {
        HWND h = WaitForOtherDialog(NULL, 10000);
        if (h == NULL)
            return;
        Foreground(h);
        RECT rc;
        GetWindowRect(GetDlgItem(h, IDC_ABOUT_HOMEPAGE), &rc);
        auto CursorAt = [&](int x, int y, LPCWSTR pszCursor) {
            zt::MoveMouse(x, y);
            return zt::WaitUntil(3000, [&] {
                CURSORINFO ci = {};
                ci.cbSize = sizeof(ci);
                return GetCursorInfo(&ci) && ci.hCursor == LoadCursorW(NULL, pszCursor);
            });
        };
        int y = (rc.top + rc.bottom) / 2;
        bHandOnLink = CursorAt((rc.left + rc.right) / 2, y, IDC_HAND);
        bArrowOnLabel = CursorAt(rc.left - 20, y, IDC_ARROW);
        bArrowBeside = CursorAt(rc.right + 15, y, IDC_ARROW);
        LOGFONTW lf = {};
        HFONT hFont = (HFONT)SendMessageW(GetDlgItem(h, IDC_ABOUT_EMAIL), WM_GETFONT, 0, 0);
        bFontUnderlined = GetObjectW(hFont, sizeof(lf), &lf) == sizeof(lf) && lf.lfUnderline;
        PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dlg.ShowModal());
    EXPECT_TRUE(bHandOnLink);
    EXPECT_TRUE(bArrowOnLabel);
    EXPECT_TRUE(bArrowBeside) << "the link reaches beyond its text";
    EXPECT_TRUE(bFontUnderlined);
}

// A click on each link hands its target to the shell: the homepage as it stands, the e-mail
// address after "mailto:". The stub registered for both schemes records what it was given.
TEST(AboutDialogTest, ClickedLinksGoToTheShell)
{
    zt::TempDir work(L"about");
    std::wstring sLog = work.File(L"stub.txt");
    SetEnvironmentVariableW(L"ZORVEL_STUB_LOG", sLog.c_str());   // the shell's children inherit it
    zt::LinkHandlerScope handlers(zt::StubEditorPath());
    CDialogAbout dlg(IDD_ABOUT, zt::EnsureHost(), kHome, kMail);
    std::vector<zt::StubRecord> starts;
    bool bShown = false;
    zt::Helper helper([&] {
        HWND h = WaitForOtherDialog(NULL, 10000);
        if (h == NULL)
            return;
        bShown = IsWindowVisible(GetDlgItem(h, IDC_ABOUT_HOMEPAGE)) && IsWindowVisible(GetDlgItem(h, IDC_ABOUT_EMAIL_LABEL)) &&
                 zt::ItemText(h, IDC_ABOUT_HOMEPAGE) == kHome && zt::ItemText(h, IDC_ABOUT_EMAIL) == kMail;
        for (int nID : {IDC_ABOUT_HOMEPAGE, IDC_ABOUT_EMAIL})
        {
            PostMessageW(h, WM_COMMAND, MAKEWPARAM(nID, STN_CLICKED), (LPARAM)GetDlgItem(h, nID));
            size_t nWanted = nID == IDC_ABOUT_HOMEPAGE ? 1 : 2;
            zt::WaitUntil(15000, [&] {
                starts = zt::StartRecords(zt::ReadStubRecords(sLog));
                return starts.size() >= nWanted;
            });
        }
        PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dlg.ShowModal());
    SetEnvironmentVariableW(L"ZORVEL_STUB_LOG", NULL);
    EXPECT_TRUE(bShown) << "both rows with their addresses";
    ASSERT_EQ(2u, starts.size());
    EXPECT_NE(std::wstring::npos, starts[0].sCmd.find(std::wstring(L"\"") + kHome + L"\"")) << zt::ToUtf8(starts[0].sCmd);
    EXPECT_NE(std::wstring::npos, starts[1].sCmd.find(std::wstring(L"\"mailto:") + kMail + L"\"")) << zt::ToUtf8(starts[1].sCmd);
}

// The notice line is a text of the language table, like the title and the OK button.
TEST(AboutDialogTest, NoticeLineFollowsTheLanguage)
{
    ResetLanguageTable();
    ASSERT_EQ(1, LoadLanguage(L"German"));
    CDialogAbout dlg(IDD_ABOUT, zt::EnsureHost());
    std::wstring sNotice, sTitle;
    zt::Helper helper([&] {
        HWND h = WaitForOtherDialog(NULL, 10000);
        if (h == NULL)
            return;
        sNotice = zt::ItemText(h, IDC_ABOUT_NOTICE);
        WCHAR s[128] = {};
        GetWindowTextW(h, s, _countof(s));
        sTitle = s;
        PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dlg.ShowModal());
    std::wstring sGerman = g_pszLangText[IDS_ABOUT_NOTICE];
    ResetLanguageTable();
    EXPECT_EQ(L"Freie Software: nutzen, teilen, verbessern.", sNotice);
    EXPECT_EQ(sGerman, sNotice);
    EXPECT_NE(std::wstring(GetBuiltInLangString(IDS_ABOUT_TITLE)), sTitle);
}

} // namespace
