// F4 that does not come from the current file line: the file manager's new-file command names a
// file that its list does not show at the caret, and its viewer (or another of its windows) can be
// in front when F4 is pressed there. Zorvel then takes the command line's file alone, in either
// mode; an F4 on the current line, with or without a selection, reads the lines as ever.
#include "menue2e.h"

namespace {

using zt::ListLine;

enum Mode { BACKGROUND, MENU };

struct ElsewhereCase
{
    const char* pszName;
    std::vector<ListLine> lines;     // one-column lines of the panel folder
    std::wstring sCommandFile;       // the command line's file in the panel folder
    bool bViewer;                    // the stand-in's viewer is in front
    std::vector<std::wstring> opened;   // files of the panel folder the editor gets, in order
    const WCHAR* pszError;           // the message box shown instead, or null
    bool bAtCursor;                  // the menu opens at the mouse cursor, else below the caret line
};

class ElsewhereTest : public zt::MenuE2ETest, public ::testing::WithParamInterface<Mode>
{
protected:
    // Runs one row: the files exist (all but a row's new file), the editor is the stub for
    // txt files, each file by itself.
    void RunRow(const ElsewhereCase& c)
    {
        for (const WCHAR* f : {L"a.txt", L"b.txt", L"c.txt", L"long name of a file.txt"})
            ASSERT_TRUE(zt::WriteTextFile(m_files.File(f), "text"));
        DeleteFileW(StubLog().c_str());
        zt::ClearLog();
        WriteIni({Ed(L"&Each", L"-e", L"txt,")}, {{L"RunMode", GetParam() == MENU ? L"12" : L"3"}});
        zt::StandIn tc;
        zt::StandInOptions opt;
        opt.bViewer = c.bViewer;
        ASSERT_TRUE(tc.Start(c.lines, opt));
        zt::MoveMouse(700, 333);
        POINT ptCursor;
        GetCursorPos(&ptCursor);
        int nCaret = 0;
        for (size_t i = 0; i < c.lines.size(); i++)
            if (c.lines[i].bCaret)
                nCaret = (int)i;
        RECT rcLine = {}, rcList = {};
        SendMessageW(tc.List(), LB_GETITEMRECT, (WPARAM)nCaret, (LPARAM)&rcLine);
        GetWindowRect(tc.List(), &rcList);

        zt::Process zorvel;
        ASSERT_TRUE(zorvel.Start(m_prog.Exe(), Q(m_files.File(c.sCommandFile)), m_work.Path(),
                                 {{L"ZORVEL_STUB_LOG", StubLog()}}));
        if (c.pszError != nullptr)
        {
            HWND hBox = zt::WaitForProcessWindow(zorvel.Pid(), L"#32770", L"Zorvel", 15000);
            ASSERT_NE(nullptr, hBox) << "no message box; log:\n" << zt::ToUtf8(zt::ReadLog());
            std::wstring sText = zt::MessageBoxText(hBox);
            EXPECT_EQ(c.pszError, sText.substr(0, sText.find_last_not_of(L"\r\n") + 1));
            PostMessageW(hBox, WM_COMMAND, IDOK, 0);
        }
        else if (GetParam() == MENU)
        {
            HWND hMenu = zt::WaitForMenuWindow(zorvel.Pid(), 15000, 1);
            ASSERT_NE(nullptr, hMenu) << "no menu; log:\n" << zt::ToUtf8(zt::ReadLog());
            // The menu window may still be moving into place.
            RECT rc = {};
            zt::WaitUntil(3000, [&] {
                GetWindowRect(hMenu, &rc);
                return c.bAtCursor ? rc.left == ptCursor.x : rc.top == rcLine.bottom + rcList.top;
            });
            if (c.bAtCursor)
            {
                EXPECT_EQ(ptCursor.x, rc.left);
                EXPECT_EQ(ptCursor.y, rc.top);
            }
            else
            {
                EXPECT_EQ(rcLine.left + rcList.left + (rcLine.right - rcLine.left) / 4, rc.left);
                EXPECT_EQ(rcLine.bottom + rcList.top, rc.top);
            }
            zt::PressKey('E');
        }
        DWORD nExit = 99;
        ASSERT_TRUE(zorvel.Wait(20000, &nExit)) << "Zorvel did not end; log:\n" << zt::ToUtf8(zt::ReadLog());
        EXPECT_EQ(0u, nExit);

        std::vector<zt::StubRecord> records;
        zt::WaitUntil(c.opened.empty() ? 500 : 15000, [&] {
            records = zt::StartRecords(zt::ReadStubRecords(StubLog()));
            return !c.opened.empty() && records.size() >= c.opened.size();
        });
        std::vector<std::wstring> cmds, expected;
        for (const zt::StubRecord& r : records)
            cmds.push_back(r.sCmd);
        for (const std::wstring& f : c.opened)
            expected.push_back(EachCmd(L"-e", f));
        std::sort(cmds.begin(), cmds.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, cmds) << "log:\n" << zt::ToUtf8(zt::ReadLog());
        bool bAnySelected = false;
        for (const ListLine& l : c.lines)
            bAnySelected = bAnySelected || l.bSelected;
        if (!bAnySelected && c.opened.size() == 1)
        {
            // The caret line is not the file's: it is not selected for it.
            EXPECT_TRUE(tc.SetSelTrace().empty());
        }
        EXPECT_FALSE(zt::FileExists(m_files.File(L"new.txt"))) << "Zorvel leaves making the file to the editor";
    }

    std::wstring ShortForm(const std::wstring& sName)
    {
        WCHAR s[MAX_PATH] = L"";
        GetShortPathNameW(m_files.File(sName).c_str(), s, MAX_PATH);
        std::wstring sShort = s;
        return sShort.substr(sShort.rfind(L'\\') + 1);
    }
};

TEST_P(ElsewhereTest, TheCommandLinesFileAloneWhenF4IsNotOnTheCurrentLine)
{
    auto F = [](const std::wstring& sName, bool bSelected = false, bool bCaret = false) {
        return ListLine{zt::FileLine(sName), bSelected, bCaret};
    };
    std::wstring sLongName = L"long name of a file.txt";
    ASSERT_TRUE(zt::WriteTextFile(m_files.File(sLongName), "text"));
    std::wstring sShort = ShortForm(sLongName);
    ASSERT_NE(sLongName, sShort) << "this system gives no short names";
    std::wstring sUpper = L"A.TXT";
    std::wstring sNoFolder = L"Cannot find file [new.txt] in Dir [" + m_files.File(L"gone\\") + L"]";

    const ElsewhereCase cases[] = {
        {"new file, the caret on another file", {F(L"a.txt", false, true), F(L"b.txt")}, L"new.txt", false,
         {L"new.txt"}, nullptr, false},
        {"new file in an empty folder", {{zt::DirLine(L".."), false, true}}, L"new.txt", false, {L"new.txt"}, nullptr, false},
        {"another file while two are selected", {F(L"a.txt", true, true), F(L"b.txt", true), F(L"c.txt")}, L"c.txt",
         false, {L"c.txt"}, nullptr, false},
        {"viewer in front", {F(L"a.txt", false, true), F(L"b.txt", true)}, L"b.txt", true, {L"b.txt"}, nullptr, true},
        {"viewer in front, new file", {F(L"a.txt", false, true)}, L"new.txt", true, {L"new.txt"}, nullptr, true},
        {"viewer in front, new file in no folder", {F(L"a.txt", false, true)}, L"gone\\new.txt", true, {},
         sNoFolder.c_str(), true},
        // As ever: the current line's file, named in another case or in its short form.
        {"the current line in upper case", {F(L"a.txt", true, true), F(L"b.txt", true)}, sUpper, false,
         {L"a.txt", L"b.txt"}, nullptr, false},
        {"the current line in its short form", {F(sLongName, true, true), F(L"b.txt", true)}, sShort, false,
         {sLongName, L"b.txt"}, nullptr, false},
    };
    for (const ElsewhereCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        RunRow(c);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ElsewhereTest, ::testing::Values(BACKGROUND, MENU),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return std::string(info.param == MENU ? "Menu" : "Background");
                         });

} // namespace

namespace {

using zt::MenuE2ETest;

// Two quick F4 presses: the second Zorvel starts while the first one's menu comes up or is open.
// It must show nothing and take nothing from the first: that menu stays in front and answers
// its keys. 0.3 s apart the second may still meet the first's start-up guard; once the first
// menu is idle it meets the menu itself.
TEST_F(MenuE2ETest, ASecondF4WhileTheMenuIsOpenEndsQuietly)
{
    struct Case { const char* pszName; bool bAfterIdle; WORD vk; };
    const Case cases[] = {
        {"0.3 s apart, then a letter", false, 'V'},
        {"after the menu is idle, then a letter", true, 'V'},
        {"after the menu is idle, then Esc", true, VK_ESCAPE},
    };
    WriteIni({Ed(L"Def", L"-d"), Ed(L"&Vim", L"-v")});
    StartPanel({L"note.txt"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        DeleteFileW(StubLog().c_str());
        zt::ClearLog();
        // The file manager in front again, as after the editor of the row before.
        SetForegroundWindow(m_tc.Main());
        ASSERT_TRUE(zt::WaitUntil(5000, [&] { return GetForegroundWindow() == m_tc.Main(); }));
        zt::Process first, second;
        std::vector<std::pair<std::wstring, std::wstring>> env = {{L"ZORVEL_STUB_LOG", StubLog()}};
        ASSERT_TRUE(first.Start(m_prog.Exe(), Q(m_files.File(L"note.txt")), m_work.Path(), env));
        if (c.bAfterIdle)
        {
            ASSERT_NE(nullptr, zt::WaitForMenuWindow(first.Pid(), 15000, 1));
            ASSERT_TRUE(zt::WaitUntil(10000, [] { return zt::ReadLog().find(L"Close mutex\r\n") != std::wstring::npos; }));
        }
        else
            Sleep(300);
        ASSERT_TRUE(second.Start(m_prog.Exe(), Q(m_files.File(L"note.txt")), m_work.Path(), env));
        bool bBox = false;
        bool bEnded = zt::WaitUntil(15000, [&] {
            bBox = bBox || zt::FindProcessWindow(second.Pid(), L"#32770") != NULL;
            return !second.Running();
        });
        if (!bEnded)
        {
            HWND hBox = zt::FindProcessWindow(second.Pid(), L"#32770");
            if (hBox != NULL)
                PostMessageW(hBox, WM_COMMAND, IDOK, 0);
            second.Wait(5000);
        }
        EXPECT_TRUE(bEnded) << "the second Zorvel did not end";
        EXPECT_FALSE(bBox) << "the second Zorvel showed a message box";
        std::wstring sLog = zt::ReadLog();
        if (c.bAfterIdle)
        {
            EXPECT_NE(std::wstring::npos, sLog.find(L"Another Zorvel is in front: this start ends quietly\r\n")) << zt::ToUtf8(sLog);
        }

        HWND hMenu = zt::WaitForMenuWindow(first.Pid(), 15000, 1);
        ASSERT_NE(nullptr, hMenu) << "the first menu is gone";
        EXPECT_NE(nullptr, zt::FindHostWindow(first.Pid()));
        zt::PressKey(c.vk);
        DWORD nExit = 99;
        bool bFirstEnded = first.Wait(10000, &nExit);
        if (!bFirstEnded)
        {
            PostMessageW(hMenu, WM_CANCELMODE, 0, 0);
            zt::Click(5, 5);
            first.Wait(5000);
        }
        ASSERT_TRUE(bFirstEnded) << "the first menu did not answer its key; log:\n" << zt::ToUtf8(zt::ReadLog());
        EXPECT_EQ(0u, nExit);
        if (c.vk == VK_ESCAPE)
            EXPECT_TRUE(Launched(0).empty());
        else
            EXPECT_EQ(std::vector<std::wstring>{EachCmd(L"-v", L"note.txt")}, Launched(1));
    }
}

} // namespace
