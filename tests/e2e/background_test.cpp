// From F4 to the editors in background mode: Zorvel.exe reads the stand-in file manager's list,
// groups the files, finds each group's editor in Zorvel.ini and starts the stub editor, which
// records its command line. RunMode=3 with no key held chooses background mode.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>
#include <algorithm>
#include "longpath.h"
#include "standin.h"
#include <algorithm>

namespace {

using zt::ListLine;

// A shortcut to the program, as the shell saves one.
bool MakeShortcut(const std::wstring& sLink, const std::wstring& sTarget)
{
    HRESULT hrCom = CoInitialize(NULL);
    bool bSaved = false;
    IShellLinkW* pLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkW, (void**)&pLink)))
    {
        IPersistFile* pFile = nullptr;
        if (SUCCEEDED(pLink->SetPath(sTarget.c_str())) &&
            SUCCEEDED(pLink->QueryInterface(IID_IPersistFile, (void**)&pFile)))
        {
            bSaved = SUCCEEDED(pFile->Save(sLink.c_str(), TRUE));
            pFile->Release();
        }
        pLink->Release();
    }
    if (SUCCEEDED(hrCom))
        CoUninitialize();
    return bSaved;
}
using zt::StubRecord;

class BackgroundTest : public ::testing::Test
{
protected:
    zt::ProgramFolder m_prog;
    zt::TempDir m_files{L"panel"};   // the folder shown in the file manager's panel
    zt::TempDir m_work{L"work"};     // Zorvel's working directory, the stub log, a second editor
    zt::StandIn m_tc;
    zt::Process m_zorvel;
    std::string m_sIniBefore;
    std::vector<std::pair<std::wstring, std::wstring>> m_extraEnv;   // for the stub, beside its log

    // The log is read by content later, so text from an earlier test must not be in it.
    void SetUp() override { zt::ClearLog(); }

    // StartZorvel hands this path over in ZORVEL_STUB_LOG. Tests that start Zorvel several times
    // delete the file between the runs, since WaitForStubs counts all records in it.
    std::wstring StubLog() const { return m_work.File(L"stub.txt"); }
    std::wstring Stub() const { return zt::StubEditorPath(); }
    // A copy of the stub: another program path for the same behaviour.
    std::wstring OtherStub()
    {
        std::wstring s = m_work.File(L"EdTwo.exe");
        // The copy is made on the first call only; later calls in the same test return the same
        // path.
        if (!zt::FileExists(s))
            CopyFileW(Stub().c_str(), s.c_str(), FALSE);
        return s;
    }
    // A failed ASSERT_TRUE leaves only this helper, not the calling test. It also requires a void
    // function, which is why the helpers that assert return nothing.
    void Touch(const std::wstring& sPath) { ASSERT_TRUE(zt::WriteTextFile(sPath, "text")) << zt::ToUtf8(sPath); }

    void WriteIni(const std::vector<zt::EditorDef>& editors,
                  std::vector<std::pair<std::wstring, std::wstring>> options = {})
    {
        // RunMode goes first and the caller's options follow it, so each INI file written here
        // selects background mode.
        options.insert(options.begin(), {L"RunMode", L"3"});
        ASSERT_TRUE(zt::WriteIni(m_prog.Ini(), editors, options));
        // Read back from disk instead of rebuilt from the arguments, so that the later comparison
        // is byte for byte.
        m_sIniBefore = zt::ReadBytes(m_prog.Ini());
    }

    // Starts Zorvel as the file manager does for F4: the current file's full path in quotes.
    void StartZorvel(const std::wstring& sCurrentFile, DWORD nLiveMs = 0, bool bQuoted = true)
    {
        std::vector<std::pair<std::wstring, std::wstring>> env = {{L"ZORVEL_STUB_LOG", StubLog()}};
        if (nLiveMs > 0)
            env.push_back({L"ZORVEL_STUB_LIVE_MS", std::to_wstring(nLiveMs)});
        env.insert(env.end(), m_extraEnv.begin(), m_extraEnv.end());
        std::wstring sArg = bQuoted ? L"\"" + sCurrentFile + L"\"" : sCurrentFile;
        ASSERT_TRUE(m_zorvel.Start(m_prog.Exe(), sArg, m_work.Path(), env));
    }

    // Checks the end of a run: in time, with exit code 0 and with the INI file untouched. A small
    // nMs also proves that Zorvel did not wait for an editor that lives longer.
    void ExpectZorvelEndsWithZero(DWORD nMs = 20000)
    {
        // Starts at a value other than 0, so that an exit code that was never filled in cannot
        // pass as success.
        DWORD nExit = 99;
        ASSERT_TRUE(m_zorvel.Wait(nMs, &nExit)) << "Zorvel did not end\n" << zt::ToUtf8(zt::ReadLog());
        EXPECT_EQ(0u, nExit);
        EXPECT_EQ(m_sIniBefore, zt::ReadBytes(m_prog.Ini())) << "background mode must not write the INI file";
    }

    // The stub records once every started stub has written START and END.
    std::vector<StubRecord> WaitForStubs(size_t nStarts)
    {
        // Declared outside the lambda so that the last state read survives the polling: it is
        // returned even after a timeout, and the caller's comparison then shows what was there.
        std::vector<StubRecord> records;
        bool bDone = zt::WaitUntil(15000, [&] {
            records = zt::ReadStubRecords(StubLog());
            size_t nStart = 0, nEnd = 0;
            for (const StubRecord& r : records)
                (r.sKind == L"START" ? nStart : nEnd)++;
            // nStarts is a minimum. Surplus starts are returned as well and show up when the
            // caller compares the full list of commands. Equal counts mean that no recorded stub
            // is still running.
            return nStart >= nStarts && nEnd == nStart;
        });
        EXPECT_TRUE(bDone) << "expected " << nStarts << " editor starts, records:\n" << zt::ReadBytes(StubLog());
        return records;
    }

    // The stubs run side by side and write their records in no fixed order, so the commands are
    // sorted; an expected list of more than one entry has to go through Sorted.
    static std::vector<std::wstring> Commands(const std::vector<StubRecord>& records)
    {
        std::vector<std::wstring> out;
        for (const StubRecord& r : zt::StartRecords(records))
            out.push_back(r.sCmd);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::wstring> Sorted(std::vector<std::wstring> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }

    // Zorvel's log lines that start with the prefix, in order, without the prefix.
    static std::vector<std::wstring> LogLines(const std::wstring& sPrefix)
    {
        std::vector<std::wstring> out;
        std::wstring log = zt::ReadLog();
        size_t pos = 0;
        // The prefix must directly follow a line break. "command=[" therefore does not match
        // inside "f scommand=[", and the very first line of the log is not considered.
        while ((pos = log.find(L"\r\n" + sPrefix, pos)) != std::wstring::npos)
        {
            // Skips the two characters of the line break and the prefix. With the prefix
            // "command=[" and a match at 0, start is 2 + 9 = 11.
            size_t start = pos + 2 + sPrefix.size();
            size_t end = log.find(L"\r\n", start);
            // Without a closing line break end is npos, the length becomes huge and substr stops
            // at the end of the log.
            out.push_back(log.substr(start, end - start));
            // Continues at start, not behind the line's end: the line break that closes this line
            // is also the one that opens the next match.
            pos = start;
        }
        return out;
    }

    // The window in which Zorvel waits for Done.
    HWND WaitWindow() const
    {
        return zt::FindProcessWindow(m_zorvel.Pid(), L"#32770", L"Zorvel: waiting for the editor");
    }

    HWND WaitForZorvelBox()
    {
        // The process id keeps dialogs of other programs out. The result is null after the
        // timeout, which the tests assert before they use it.
        return zt::WaitForProcessWindow(m_zorvel.Pid(), L"#32770", L"Zorvel", 15000);
    }
    // Answers a message box of Zorvel with a real key press.
    void AnswerBox(HWND hBox, WORD vk)
    {
        // Keyboard input goes to the foreground window, so the box has to be there before the key
        // is pressed.
        SetForegroundWindow(hBox);
        zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hBox; });
        zt::PressKey(vk);
        EXPECT_TRUE(zt::WaitUntil(10000, [&] { return !IsWindow(hBox); })) << "the box did not close";
    }

    std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }
};

// Covers grouping by editor, both modes and the merging of groups. Mode 0 gives each file its own
// start, mode 1 puts all files on one command line.
TEST_F(BackgroundTest, GroupsOpenInOrderEachFileOrAsOneListMergedAcrossGroups)
{
    const std::wstring d = m_files.Path();
    for (const WCHAR* f : {L"a.TXT", L"b.txt", L"c.doc", L"d.Txt", L"e.log", L"f g.log", L"z.txt"})
        Touch(d + f);
    CreateDirectoryW((d + L"sub").c_str(), NULL);
    std::wstring sTwo = OtherStub();
    // Two entries share the program sTwo in mode 1. The second one's parameter must not appear
    // anywhere, because its files join the command line that the first one began.
    WriteIni({{L"", L"", L"", L"", 0},
              {L"Each", Stub(), L"-e", L"txt,", 0},
              {L"List", sTwo, L"", L"doc,", 1},
              {L"List too", sTwo, L"-ignored", L"log,", 1}});
    // The two flags of a line are selected and current. The list indexes run from 0 for the folder
    // to 7 for "f g.log"; z.txt at 4 is not selected and must neither open nor become selected.
    ASSERT_TRUE(m_tc.Start({{zt::DirLine(L"sub")},
                            {zt::FileLine(L"a.TXT"), true, true},
                            {zt::FileLine(L"b.txt"), true},
                            {zt::FileLine(L"c.doc"), true},
                            {zt::FileLine(L"z.txt"), false},
                            {zt::FileLine(L"d.Txt"), true},
                            {zt::FileLine(L"e.log"), true},
                            {zt::FileLine(L"f g.log"), true}}));

    StartZorvel(d + L"a.TXT");
    ExpectZorvelEndsWithZero();
    // Three starts for the txt files and a single one for the merged doc and log files.
    auto records = WaitForStubs(4);

    // A command is the quoted program, a blank, the parameter, a blank and the file. In list mode
    // each file brings a further blank in front, so an empty parameter leaves two blanks in mode 0
    // and three in mode 1.
    const std::wstring sEach = Quoted(Stub()) + L" -e ";
    const std::vector<std::wstring> expected = {
        sEach + Quoted(d + L"a.TXT"), sEach + Quoted(d + L"b.txt"), sEach + Quoted(d + L"d.Txt"),
        // The log group has the same program in list mode: its files join the doc group's line.
        Quoted(sTwo) + L"   " + Quoted(d + L"c.doc") + L" " + Quoted(d + L"e.log") + L" " + Quoted(d + L"f g.log")};
    EXPECT_EQ(Sorted(expected), Commands(records));
    for (const StubRecord& r : zt::StartRecords(records))
        EXPECT_EQ(m_work.Path().substr(0, m_work.Path().size() - 1), r.sDir) << "editors start in Zorvel's folder";

    // The launch order is the group order; the log shows it (the stubs themselves race).
    std::vector<std::wstring> logged = LogLines(L"command=[");
    // The list mode command is logged with another prefix and is therefore fetched separately. If
    // it is absent an empty entry takes its place, which then fails the comparison instead of
    // indexing an empty vector.
    logged.push_back(LogLines(L"f scommand=[").empty() ? L"" : LogLines(L"f scommand=[")[0]);
    for (size_t i = 0; i < expected.size() && i < logged.size(); i++)
        EXPECT_EQ(expected[i] + L"]", logged[i]);
    // The loop stops at the shorter list, so only this check notices a missing or surplus log
    // line.
    EXPECT_EQ(expected.size(), logged.size());

    EXPECT_EQ((std::vector<int>{1, 2, 3, 5, 6, 7}), m_tc.Selection()) << "the user's selection stays";
    // With a selection present Zorvel has no reason to change it, so the list must not have
    // received a single selection message.
    EXPECT_TRUE(m_tc.SetSelTrace().empty());
    // Reading the focus from outside must leave the file manager where it was, ready for F4 again.
    EXPECT_EQ(m_tc.Main(), GetForegroundWindow());
    GUITHREADINFO gti = {};
    // GetGUIThreadInfo fails unless cbSize is set beforehand.
    gti.cbSize = sizeof(gti);
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(m_tc.Main(), NULL), &gti));
    EXPECT_EQ(m_tc.List(), gti.hwndFocus);
}

TEST_F(BackgroundTest, F4TwiceInTheSameFileManager)
{
    const std::wstring d = m_files.Path();
    Touch(d + L"a.txt");
    Touch(d + L"b.txt");
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"a.txt"), false, true}, {zt::FileLine(L"b.txt")}}));
    for (int i = 0; i < 2; i++)
    {
        SCOPED_TRACE(i);
        // Otherwise the first pass's records would satisfy WaitForStubs(1) at once and be counted
        // again.
        DeleteFileW(StubLog().c_str());
        StartZorvel(d + L"a.txt");
        ExpectZorvelEndsWithZero();
        EXPECT_EQ(std::vector<std::wstring>{Quoted(Stub()) + L"  " + Quoted(d + L"a.txt")}, Commands(WaitForStubs(1)));
    }
}

TEST_F(BackgroundTest, DefaultEditorOpensWhatNoEditorMatches)
{
    const std::wstring d = m_files.Path();
    Touch(d + L"x.xyz");
    Touch(d + L"y.txt");
    // The first entry has no types and serves as the fallback. "t?t" also shows that ? stands for
    // one character: y.txt goes to /t, while x.xyz matches nothing and goes to /d.
    WriteIni({{L"Default", Stub(), L"/d", L"", 0}, {L"Text", Stub(), L"/t", L"t?t,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"x.xyz"), true, true}, {zt::FileLine(L"y.txt"), true}}));

    StartZorvel(d + L"x.xyz");
    ExpectZorvelEndsWithZero();
    EXPECT_EQ(Sorted({Quoted(Stub()) + L" /d " + Quoted(d + L"x.xyz"), Quoted(Stub()) + L" /t " + Quoted(d + L"y.txt")}),
              Commands(WaitForStubs(2)));
}

TEST_F(BackgroundTest, WithoutSelectionTheCaretLineIsSelectedAndDeselectedAgain)
{
    const std::wstring d = m_files.Path();
    for (const WCHAR* f : {L"a.txt", L"b.txt", L"c.txt"})
        Touch(d + f);
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"a.txt")}, {zt::FileLine(L"b.txt"), false, true}, {zt::FileLine(L"c.txt")}}));
    ASSERT_TRUE(m_tc.Selection().empty());

    StartZorvel(d + L"b.txt");
    ExpectZorvelEndsWithZero();
    EXPECT_EQ(std::vector<std::wstring>{Quoted(Stub()) + L"  " + Quoted(d + L"b.txt")}, Commands(WaitForStubs(1)));
    EXPECT_EQ((std::vector<std::string>{"SETSEL 1 1", "SETSEL 0 1"}), m_tc.SetSelTrace());
    EXPECT_TRUE(m_tc.Selection().empty());
}

// (A list without lines has no current line to read: the command line's file is taken, see the
// bad-input rows.)
TEST_F(BackgroundTest, ACaretLineThatIsNoFileOpensNothing)
{
    const std::wstring d = m_files.Path();
    Touch(d + L"a.txt");
    CreateDirectoryW((d + L"sub").c_str(), NULL);
    // Both entries name a program, so an empty stub log can only come from the caret line and not
    // from a lack of editors. The command line's a.txt exists too and must not be taken instead.
    WriteIni({{L"Default", Stub(), L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 0}});
    struct Case { const char* pszName; std::vector<ListLine> lines; };
    const Case cases[] = {
        {"folder line", {{zt::FileLine(L"a.txt")}, {zt::DirLine(L"sub"), false, true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        zt::StandIn tc;
        ASSERT_TRUE(tc.Start(c.lines));
        StartZorvel(d + L"a.txt");
        ExpectZorvelEndsWithZero();
        // An editor started by mistake would write its record only after Zorvel has ended, so it
        // gets time to do so.
        Sleep(300);
        EXPECT_EQ("", zt::ReadBytes(StubLog()));
        EXPECT_TRUE(tc.Selection().empty());
        // For a multiple-selection list box the index -1 means every line, which would wipe out or
        // replace the user's whole selection.
        for (const std::string& t : tc.SetSelTrace())
            EXPECT_EQ(std::string::npos, t.find("-1")) << "all lines were (de)selected: " << t;
    }
}

TEST_F(BackgroundTest, NamesWithBlanksAndColumnsThatAreNotFiles)
{
    const std::wstring d = m_files.Path();
    for (const WCHAR* f : {L"report 2007.txt", L"two  blanks.txt", L"size.txt", L"plain.txt"})
        Touch(d + f);
    // A folder whose name has a matching extension: only its being a folder can keep it out of the
    // command.
    CreateDirectoryW((d + L"folder.txt").c_str(), NULL);
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 1}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"report 2007.txt"), true, true},
                            {zt::FileLine(L"two  blanks.txt"), true},
                            // A size column with a blank in it: AddFile cuts what FetchFileName left.
                            {zt::FileLine(L"size.txt", L"1 234"), true},
                            {zt::DirLine(L"folder.txt"), true},
                            {L">odd 1234 01.02.2024 12:34 -a--", true},
                            {zt::FileLine(L"plain.txt"), true}}));

    StartZorvel(d + L"report 2007.txt");
    ExpectZorvelEndsWithZero();
    // One command in list order. The double blank inside a name survives, and the folder and the
    // ">odd" line are absent without holding up plain.txt behind them.
    EXPECT_EQ(std::vector<std::wstring>{Quoted(Stub()) + L"   " + Quoted(d + L"report 2007.txt") + L" " +
                                        Quoted(d + L"two  blanks.txt") + L" " + Quoted(d + L"size.txt") + L" " +
                                        Quoted(d + L"plain.txt")},
              Commands(WaitForStubs(1)));
}

TEST_F(BackgroundTest, ALineThatNamesNoFileIsReportedAndTheOthersStillOpen)
{
    const std::wstring d = m_files.Path();
    Touch(d + L"a.txt");
    Touch(d + L"c.txt");
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"a.txt"), true, true},
                            {zt::FileLine(L"ghost file.txt"), true},
                            {zt::FileLine(L"c.txt"), true}}));

    StartZorvel(d + L"a.txt");
    HWND hBox = WaitForZorvelBox();
    ASSERT_NE(nullptr, hBox) << "no message box for the missing file";
    // The name is cut blank by blank from the end before Zorvel gives up.
    std::wstring sText = zt::MessageBoxText(hBox);
    // "ghost file.txt" is first tried whole and then shortened at its blank to "ghost", which is
    // the name the message shows. Trailing line breaks of the text are trimmed before comparing.
    EXPECT_EQ(L"Cannot find file [ghost] in Dir [" + d + L"]", sText.substr(0, sText.find_last_not_of(L"\r\n") + 1));
    // The message comes up in the middle of the run: Zorvel stays until it is answered and goes on
    // with the remaining files after that.
    EXPECT_TRUE(m_zorvel.Running());
    AnswerBox(hBox, VK_RETURN);

    ExpectZorvelEndsWithZero();
    EXPECT_EQ(Sorted({Quoted(Stub()) + L"  " + Quoted(d + L"a.txt"), Quoted(Stub()) + L"  " + Quoted(d + L"c.txt")}),
              Commands(WaitForStubs(2)));
}

TEST_F(BackgroundTest, MultiColumnLinesAreWholeNames)
{
    const std::wstring d = m_files.Path();
    for (const WCHAR* f : {L"a b c d e.txt", L"f.txt", L"g.txt"})
        Touch(d + f);
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"-m", L"*", 1}});
    zt::StandInOptions opt;
    opt.bMultiColumn = true;
    // In this view a line holds nothing but the name, so the lines are given without FileLine's
    // columns, and no blank in "a b c d e.txt" may be taken for the start of a column.
    ASSERT_TRUE(m_tc.Start({{L"a b c d e.txt", true, true}, {L"f.txt", false}, {L"g.txt", true}}, opt));

    StartZorvel(d + L"a b c d e.txt");
    ExpectZorvelEndsWithZero();
    EXPECT_EQ(std::vector<std::wstring>{Quoted(Stub()) + L" -m  " + Quoted(d + L"a b c d e.txt") + L" " +
                                        Quoted(d + L"g.txt")},
              Commands(WaitForStubs(1)));
}

TEST_F(BackgroundTest, MoreFilesThanMaxFilesAskFirst)
{
    struct Case { WORD vk; std::vector<const WCHAR*> opened; };
    const Case cases[] = {
        {VK_RETURN, {L"f0.txt", L"f2.txt", L"f3.txt"}},   // OK: the first three selected in list order
        {VK_ESCAPE, {}},                                   // Cancel: nothing opens
    };
    const std::wstring d = m_files.Path();
    for (int i = 0; i < 7; i++)
        Touch(d + L"f" + std::to_wstring(i) + L".txt");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vk == VK_RETURN ? "OK" : "Cancel");
        DeleteFileW(StubLog().c_str());
        WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 1}}, {{L"MaxFiles", L"3"}});
        zt::StandIn tc;
        std::vector<ListLine> lines;
        // Selects 0, 2, 3, 5 and 6, five files against a limit of 3. The current line is 5, which
        // shows that the caret's file gets no preference: f0, f2 and f3 open.
        for (int i = 0; i < 7; i++)
            lines.push_back({zt::FileLine(L"f" + std::to_wstring(i) + L".txt"), i != 1 && i != 4, i == 5});
        ASSERT_TRUE(tc.Start(lines));

        StartZorvel(d + L"f5.txt");
        HWND hBox = WaitForZorvelBox();
        ASSERT_NE(nullptr, hBox) << "no question for too many files";
        EXPECT_EQ(L"Too many files selected, only open the first 3 files.", zt::MessageBoxText(hBox));
        AnswerBox(hBox, c.vk);
        ExpectZorvelEndsWithZero();

        if (c.opened.empty())
        {
            Sleep(500);   // give a wrongly started editor the time to show up
            EXPECT_EQ("", zt::ReadBytes(StubLog()));
        }
        else
        {
            // Ends with two blanks; the loop adds the third together with the first file.
            std::wstring sCmd = Quoted(Stub()) + L"  ";
            for (const WCHAR* f : c.opened)
                sCmd += L" " + Quoted(d + f);
            EXPECT_EQ(std::vector<std::wstring>{sCmd}, Commands(WaitForStubs(1)));
        }
        // The selection is the same after either answer, including the files that were not opened.
        EXPECT_EQ((std::vector<int>{0, 2, 3, 5, 6}), tc.Selection());
    }
}

LRESULT CALLBACK PlainWndProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

TEST_F(BackgroundTest, AnotherForegroundWindowGivesTheF4Hint)
{
    const std::wstring d = m_files.Path();
    Touch(d + L"a.txt");
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"a.txt"), true, true}}));

    // Another program was activated between F4 and Zorvel's start.
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainWndProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"ZorvelTestOtherApp";
    // The class stays registered until the process ends. If the test is repeated in one process
    // this call fails, and CreateWindowExW uses the earlier registration.
    RegisterClassW(&wc);
    HWND hOther = CreateWindowExW(0, wc.lpszClassName, L"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                                  NULL, NULL, wc.hInstance, NULL);
    ASSERT_NE(nullptr, hOther);
    SetForegroundWindow(hOther);
    // The window belongs to this thread, so its messages have to be dispatched while waiting;
    // without that it could not process its own activation.
    ASSERT_TRUE(zt::WaitUntil(5000, [&] {
        MSG msg;
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        return GetForegroundWindow() == hOther;
    }));

    StartZorvel(d + L"a.txt");
    HWND hBox = WaitForZorvelBox();
    ASSERT_NE(nullptr, hBox) << "no error message";
    EXPECT_EQ(L"Please use Total Commander shortcut key F4 to launch Zorvel.\n\n"
              L"You can set it by Configuration -> Options -> Edit/View -> Editor for F4.",
              zt::MessageBoxText(hBox));
    AnswerBox(hBox, VK_RETURN);
    // Even after the error message the exit code is 0.
    ExpectZorvelEndsWithZero();
    DestroyWindow(hOther);
    Sleep(300);
    EXPECT_EQ("", zt::ReadBytes(StubLog()));
}

// An editor that runs past the few seconds in which one hands its file on is simply waited for.
TEST_F(BackgroundTest, AFileOfTheTemporaryFolderKeepsZorvelUntilItsEditorEnds)
{
    std::wstring sFile = zt::WriteTcTempFile(L"packed");
    ASSERT_FALSE(sFile.empty());
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 0}});
    // The panel shows the archive; only the unpacked file is opened.
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"archive.zip"), true, true}}));

    StartZorvel(sFile, 7000);
    ASSERT_TRUE(zt::WaitUntil(15000, [&] { return !zt::StartRecords(zt::ReadStubRecords(StubLog())).empty(); }))
        << "the editor did not start";
    EXPECT_TRUE(m_zorvel.Running()) << "Zorvel must wait while the editor runs";
    bool bWaitWindow = false;
    zt::WaitUntil(20000, [&] {
        bWaitWindow = bWaitWindow || WaitWindow() != NULL;
        return !m_zorvel.Running();
    });
    EXPECT_FALSE(bWaitWindow) << "no Done window while the editor's own process can be waited for";
    ExpectZorvelEndsWithZero();
    auto records = zt::ReadStubRecords(StubLog());
    ASSERT_EQ(2u, records.size()) << "the editor must have ended before Zorvel";
    EXPECT_EQ(L"END", records[1].sKind);
    EXPECT_EQ(Quoted(Stub()) + L"  " + Quoted(sFile), records[0].sCmd);
    std::wstring sLog = zt::ReadLog();
    EXPECT_NE(std::wstring::npos, sLog.find(L"Waiting for the editor process " + std::to_wstring(records[0].nPid) + L"\r\n"));
    EXPECT_NE(std::wstring::npos, sLog.find(L"Wait complete\r\n"));
    DeleteFileW(sFile.c_str());
}

// An editor that hands the file to its copy already running and ends at once: Zorvel cannot
// see when the copy is done with the file, so the user says so, in a window beside the file line.
TEST_F(BackgroundTest, AnEditorThatHandsTheFileOnKeepsZorvelUntilDone)
{
    std::wstring sFile = zt::WriteTcTempFile(L"handed");
    ASSERT_FALSE(sFile.empty());
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"archive.zip"), true, true}}));
    m_extraEnv = {{L"ZORVEL_STUB_HANDOFF", L"1"}};

    StartZorvel(sFile, 1500);   // the copy stays that long
    HWND hWait = NULL;
    ASSERT_TRUE(zt::WaitUntil(15000, [&] { return (hWait = WaitWindow()) != NULL; }))
        << "no wait window; log:\n" << zt::ToUtf8(zt::ReadLog());
    // Both programs end; Zorvel stays.
    ASSERT_TRUE(zt::WaitUntil(15000, [&] { return zt::ReadStubRecords(StubLog()).size() == 4; }))
        << zt::ReadBytes(StubLog());
    Sleep(500);
    ASSERT_TRUE(m_zorvel.Running()) << "Zorvel ended while the file may still be open";
    EXPECT_NE(hWait, GetForegroundWindow()) << "the window must not take the focus from the editor";

    WCHAR sText[1024] = L"";
    GetDlgItemTextW(hWait, 1040, sText, 1024);
    std::wstring sName = sFile.substr(sFile.rfind(L'\\') + 1);
    EXPECT_EQ(L"\"" + sName + L"\" may still be open in an editor.\n\nWhen you have saved it and closed it there, "
              L"press Done: the file manager then takes the file back.", sText);
    // Beside the file line: its top left corner lies in the file manager's list.
    RECT rcWait, rcList;
    GetWindowRect(hWait, &rcWait);
    GetWindowRect(m_tc.List(), &rcList);
    POINT ptCorner = {rcWait.left, rcWait.top};
    EXPECT_TRUE(PtInRect(&rcList, ptCorner)) << rcWait.left << "," << rcWait.top;

    HWND hDone = GetDlgItem(hWait, IDOK);
    WCHAR sDone[64] = L"";
    GetWindowTextW(hDone, sDone, 64);
    EXPECT_STREQ(L"&Done", sDone);
    RECT rcDone;
    GetWindowRect(hDone, &rcDone);
    zt::Click((rcDone.left + rcDone.right) / 2, (rcDone.top + rcDone.bottom) / 2);
    ExpectZorvelEndsWithZero(10000);
    std::wstring sLog = zt::ReadLog();
    EXPECT_NE(std::wstring::npos, sLog.find(L"ms: waiting for Done\r\n")) << zt::ToUtf8(sLog);
    EXPECT_NE(std::wstring::npos, sLog.find(L"Done pressed: wait complete\r\n"));
    DeleteFileW(sFile.c_str());
}

// A program that does not start is named to the user with the system's reason, in background
// mode too; nothing else opens.
TEST_F(BackgroundTest, AnEditorThatIsNoProgramIsReported)
{
    const std::wstring d = m_files.Path();
    Touch(d + L"a.txt");
    const std::wstring sBad = m_work.File(L"NotAProgram.exe");
    Touch(sBad);
    WriteIni({{L"", L"", L"", L"", 0}, {L"Bad", sBad, L"", L"txt,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"a.txt"), true, true}}));

    StartZorvel(d + L"a.txt");
    HWND hBox = WaitForZorvelBox();
    ASSERT_NE(nullptr, hBox) << "no message; log:\n" << zt::ToUtf8(zt::ReadLog());
    std::wstring sText = zt::MessageBoxText(hBox);
    const std::wstring sHead = L"Cannot start the editor \"" + sBad + L"\".\n\n";
    EXPECT_EQ(0u, sText.find(sHead)) << zt::ToUtf8(sText);
    std::wstring sReason = sText.substr(std::min(sHead.size(), sText.size()));
    // The system's text says "%1" for the program ("%1 is not a valid Win32 application.").
    EXPECT_NE(std::wstring::npos, sReason.find(sBad)) << zt::ToUtf8(sReason);
    EXPECT_EQ(std::wstring::npos, sReason.find(L"%1"));
    AnswerBox(hBox, VK_RETURN);
    ExpectZorvelEndsWithZero();
    EXPECT_EQ("", zt::ReadBytes(StubLog()));
    EXPECT_NE(std::wstring::npos, zt::ReadLog().find(L"[" + sBad + L"] not started: "));
}

// A shortcut that CreateProcessW refuses: the shell follows it to its program, which gets the
// parameters and the file.
TEST_F(BackgroundTest, AShortcutPickedAsEditorStartsItsProgram)
{
    const std::wstring d = m_files.Path();
    Touch(d + L"a.txt");
    const std::wstring sLink = m_work.File(L"Stub editor.lnk");
    ASSERT_TRUE(MakeShortcut(sLink, Stub()));
    WriteIni({{L"", L"", L"", L"", 0}, {L"Link", sLink, L"-l", L"txt,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"a.txt"), true, true}}));

    StartZorvel(d + L"a.txt");
    ExpectZorvelEndsWithZero();
    std::vector<std::wstring> commands = Commands(WaitForStubs(1));
    ASSERT_EQ(1u, commands.size()) << zt::ToUtf8(zt::ReadLog());
    EXPECT_NE(std::wstring::npos, commands[0].find(L"-l " + Quoted(d + L"a.txt"))) << zt::ToUtf8(commands[0]);
}

// Background mode shows nothing: it loads no library of the menu and dialogs and not the display
// driver. Seen in a run that waits for its editor (a file of the temporary folder), while it waits.
TEST_F(BackgroundTest, LoadsNoLibraryOfTheMenuDialogsOrDisplay)
{
    std::wstring sFile = zt::WriteTcTempFile(L"libs");
    ASSERT_FALSE(sFile.empty());
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"archive.zip"), true, true}}));
    StartZorvel(sFile, 7000);   // past the hand-off time: Zorvel waits on the process, showing nothing
    ASSERT_TRUE(zt::WaitUntil(15000, [&] { return !zt::StartRecords(zt::ReadStubRecords(StubLog())).empty(); }))
        << "the editor did not start";
    HMODULE aModules[512];
    DWORD cbNeeded = 0;
    ASSERT_TRUE(EnumProcessModulesEx(m_zorvel.Handle(), aModules, sizeof(aModules), &cbNeeded, LIST_MODULES_ALL));
    std::vector<std::wstring> names;
    for (DWORD i = 0; i < cbNeeded / sizeof(HMODULE) && i < 512; i++)
    {
        WCHAR sName[MAX_PATH] = L"";
        GetModuleBaseNameW(m_zorvel.Handle(), aModules[i], sName, MAX_PATH);
        CharLowerW(sName);
        names.push_back(sName);
    }
    ASSERT_NE(names.end(), std::find(names.begin(), names.end(), L"user32.dll")) << "the modules were not listed";
    for (const wchar_t* pszUnused : {L"ole32.dll", L"shell32.dll", L"comctl32.dll", L"comdlg32.dll", L"winex11.drv"})
        EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), pszUnused)) << zt::ToUtf8(pszUnused);
    ExpectZorvelEndsWithZero();
    DeleteFileW(sFile.c_str());
}

TEST_F(BackgroundTest, ARelativeFileNameOpensWithoutWaiting)
{
    Touch(m_work.File(L"here.txt"));
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"other.txt"), true, true}}));

    // The name is passed without quotes and without a folder. It is found in m_work, Zorvel's
    // working directory, and not in the panel, whose selected line is another file.
    StartZorvel(L"here.txt", 3000, false);
    // The editor lives for 3000 ms, so an end within 2500 ms shows that Zorvel did not wait for
    // it.
    ExpectZorvelEndsWithZero(2500);
    auto records = WaitForStubs(1);
    EXPECT_EQ(std::vector<std::wstring>{Quoted(Stub()) + L"  " + Quoted(m_work.File(L"here.txt"))}, Commands(records));
}

TEST_F(BackgroundTest, AFileNameOf250CharactersOpens)
{
    // The line is the name plus its columns, longer than a path buffer; the folder is short so
    // that the full path stays within the platform's path limit.
    const std::wstring d = L"C:\\zle2e\\";
    CreateDirectoryW(L"C:\\zle2e", NULL);
    // 1 + 240 + 9 characters make 250. With the 9 characters of the folder the full path has 259,
    // which together with the terminating null just fills MAX_PATH (260).
    std::wstring sName = L"x" + std::wstring(240, L'n') + L" long.txt";
    ASSERT_EQ(250u, sName.size());
    Touch(d + sName);
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 0}});
    ASSERT_TRUE(m_tc.Start({{zt::FileLine(L"short.txt")}, {zt::FileLine(sName), true, true}}));
    // Guards the test's own premise: the list line with its columns really is longer than 260
    // characters.
    ASSERT_GT(SendMessageW(m_tc.List(), LB_GETTEXTLEN, 1, 0), 260);

    StartZorvel(d + sName);
    ExpectZorvelEndsWithZero();
    EXPECT_EQ(std::vector<std::wstring>{Quoted(Stub()) + L"  " + Quoted(d + sName)}, Commands(WaitForStubs(1)));
    // This folder lies outside the TempDir members, so the test has to remove it itself.
    zt::RemoveTree(d);
}

// A deep project folder: its files' paths pass MAX_PATH. They open in the editor as the file
// manager gives them, one by one and as a list, from the panel and from a search result, whose
// lines carry the whole path before their columns.
TEST_F(BackgroundTest, FilesAtA400CharacterPathOpen)
{
    const std::wstring d = zt::MakeDeepFolder(m_files.Path(), 400);
    ASSERT_EQ(400u, d.size());
    for (const WCHAR* f : {L"deep one.txt", L"two.txt"})
        Touch(d + f);
    ASSERT_TRUE(zt::FileExists(d + L"deep one.txt")) << "this platform could not make the file";
    const std::wstring a = Quoted(d + L"deep one.txt"), b = Quoted(d + L"two.txt");
    struct Case { const char* pszName; int nMode; bool bFullPaths; std::vector<std::wstring> cmds; };
    const Case cases[] = {
        {"panel, each file", 0, false, {Quoted(Stub()) + L"  " + a, Quoted(Stub()) + L"  " + b}},
        {"panel, list", 1, false, {Quoted(Stub()) + L"   " + a + L" " + b}},
        {"search result, each file", 0, true, {Quoted(Stub()) + L"  " + a, Quoted(Stub()) + L"  " + b}},
        {"search result, list", 1, true, {Quoted(Stub()) + L"   " + a + L" " + b}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        DeleteFileW(StubLog().c_str());
        WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", c.nMode}});
        const std::wstring sPrefix = c.bFullPaths ? d : L"";
        zt::StandIn tc;
        ASSERT_TRUE(tc.Start({{zt::FileLine(sPrefix + L"deep one.txt"), true, true}, {zt::FileLine(sPrefix + L"two.txt"), true}}));
        if (c.bFullPaths)
        {
            ASSERT_GT(SendMessageW(tc.List(), LB_GETTEXTLEN, 0, 0), 420);
        }
        StartZorvel(d + L"deep one.txt");
        ExpectZorvelEndsWithZero();
        EXPECT_EQ(Sorted(c.cmds), Commands(WaitForStubs(c.cmds.size())));
        EXPECT_EQ(std::wstring::npos, zt::ReadLog().find(L"Cannot find file"));
    }
}

TEST_F(BackgroundTest, BranchViewSearchResultAndAForeignFolderPrefix)
{
    const std::wstring d = m_files.Path();
    // CreateDirectoryW creates only the last level, so "sub" has to come before "sub\\deep".
    for (const WCHAR* s : {L"sub", L"sub2", L"sub\\deep"})
        CreateDirectoryW((d + s).c_str(), NULL);
    for (const WCHAR* f : {L"sub\\a.txt", L"sub2\\b.txt", L"sub\\deep\\c.txt", L"top.txt"})
        Touch(d + f);
    struct Case
    {
        const char* pszName;
        std::wstring sCommandLineFile;
        std::vector<std::wstring> lines;   // all selected, the first one current
        std::vector<std::wstring> opened;
    };
    // In the branch view case the command line's folder ends with "sub\\", the prefix of the
    // current line, so that part is dropped before the lines are appended: "sub2\\b.txt" is found
    // beside "sub", not below it.
    const Case cases[] = {
        // Branch view: paths relative to the panel's folder.
        {"branch view", d + L"sub\\a.txt", {L"sub\\a.txt", L"sub2\\b.txt", L"top.txt"},
         {d + L"sub\\a.txt", d + L"sub2\\b.txt", d + L"top.txt"}},
        // Search result: full paths.
        {"search result", d + L"sub2\\b.txt", {d + L"sub2\\b.txt", d + L"sub\\deep\\c.txt"},
         {d + L"sub2\\b.txt", d + L"sub\\deep\\c.txt"}},
        // A prefix that the command line's folder does not end with: the folder is kept.
        {"foreign prefix", d + L"sub\\a.txt", {L"deep\\c.txt"}, {d + L"sub\\deep\\c.txt"}},
    };
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"", L"txt,", 1}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        DeleteFileW(StubLog().c_str());
        zt::StandIn tc;
        std::vector<ListLine> lines;
        for (const std::wstring& l : c.lines)
            lines.push_back({zt::FileLine(l), true, lines.empty()});
        ASSERT_TRUE(tc.Start(lines));
        StartZorvel(c.sCommandLineFile);
        ExpectZorvelEndsWithZero();
        std::wstring sCmd = Quoted(Stub()) + L"  ";
        for (const std::wstring& f : c.opened)
            sCmd += L" " + Quoted(f);
        EXPECT_EQ(std::vector<std::wstring>{sCmd}, Commands(WaitForStubs(1)));
    }
}

// A few rows of the Param and StartDir table (unit tests) as the editor receives them.
TEST_F(BackgroundTest, ParamTemplateAndStartDirReachTheEditor)
{
    const std::wstring d = m_files.Path();
    Touch(d + L"a b.txt");
    Touch(d + L"c.txt");
    const std::wstring sStart = m_work.File(L"start");
    CreateDirectoryW(sStart.c_str(), NULL);
    SetEnvironmentVariableW(L"ZORVEL_E2E_START", sStart.c_str());
    const std::wstring sZorvelDir = m_work.Path().substr(0, m_work.Path().size() - 1);
    const std::wstring a = Quoted(d + L"a b.txt"), c = Quoted(d + L"c.txt");
    struct Case { const char* pszName; std::wstring sParam, sStartDir; int nMode; std::vector<std::wstring> cmds; std::wstring sDir; };
    const Case cases[] = {
        {"each file, in its folder", L"--file=%F -n %N", L"%P", 0,
         {L" --file=" + a + L" -n a b.txt", L" --file=" + c + L" -n c.txt"}, d.substr(0, d.size() - 1)},
        {"list, folder from the environment", L"%F -x", L"%ZORVEL_E2E_START%", 1, {L" " + a + L" " + c + L" -x"}, sStart},
        // A folder that does not exist: the files still open, in Zorvel's folder.
        {"list without template, no such folder", L"-m", L"C:\\no such folder", 1, {L" -m  " + a + L" " + c}, sZorvelDir},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        DeleteFileW(StubLog().c_str());
        zt::EditorDef ed = {L"Text", Stub(), k.sParam, L"txt,", k.nMode};
        ed.sStartDir = k.sStartDir;
        WriteIni({{L"", L"", L"", L"", 0}, ed});
        zt::StandIn tc;
        ASSERT_TRUE(tc.Start({{zt::FileLine(L"a b.txt"), true, true}, {zt::FileLine(L"c.txt"), true}}));
        StartZorvel(d + L"a b.txt");
        ExpectZorvelEndsWithZero();
        auto records = WaitForStubs(k.cmds.size());
        std::vector<std::wstring> expected;
        for (const std::wstring& sTail : k.cmds)
            expected.push_back(Quoted(Stub()) + sTail);
        EXPECT_EQ(Sorted(expected), Commands(records));
        for (const StubRecord& r : zt::StartRecords(records))
            EXPECT_EQ(k.sDir, r.sDir);
    }
    SetEnvironmentVariableW(L"ZORVEL_E2E_START", NULL);
}

// The quoted parts of a command line after the program's own.
std::vector<std::wstring> QuotedArguments(const std::wstring& sCmd)
{
    std::vector<std::wstring> out;
    size_t n = sCmd.find(L'"', sCmd.find(L'"', 1) + 1);
    while (n != std::wstring::npos)
    {
        size_t nEnd = sCmd.find(L'"', n + 1);
        if (nEnd == std::wstring::npos)
            break;
        out.push_back(sCmd.substr(n + 1, nEnd - n - 1));
        n = sCmd.find(L'"', nEnd + 1);
    }
    return out;
}

// More files than one command line holds: the same editor starts again with the rest, so that
// every selected file opens, each line within 8191 characters and no file split.
TEST_F(BackgroundTest, ThreeHundredLongNamesOpenAcrossSeveralStarts)
{
    // A short folder keeps the full paths within the platform's path limit.
    const std::wstring d = L"C:\\zl300\\";
    CreateDirectoryW(L"C:\\zl300", NULL);
    std::vector<std::wstring> names;
    std::vector<ListLine> lines;
    for (int i = 0; i < 300; i++)
    {
        WCHAR s[32];
        swprintf(s, 32, L"%03d ", i);
        names.push_back(s + std::wstring(190, (WCHAR)(L'a' + i % 26)) + L".txt");
        Touch(d + names.back());
        lines.push_back({zt::FileLine(names.back()), true, i == 0});
    }
    WriteIni({{L"", L"", L"", L"", 0}, {L"Text", Stub(), L"-m", L"txt,", 1}}, {{L"MaxFiles", L"999"}});
    ASSERT_TRUE(m_tc.Start(lines));

    StartZorvel(d + names[0]);
    ExpectZorvelEndsWithZero(60000);
    // Each file part is a blank and the quoted path: 210 characters.
    const size_t nLead = (Quoted(Stub()) + L" -m ").size();
    const size_t nPerLine = (8191 - nLead) / 210;
    const size_t nStarts = (300 + nPerLine - 1) / nPerLine;
    ASSERT_GE(nStarts, 8u);
    auto records = WaitForStubs(nStarts);
    std::vector<std::vector<std::wstring>> starts;
    for (const StubRecord& r : zt::StartRecords(records))
    {
        EXPECT_LE(r.sCmd.size(), 8191u);
        EXPECT_EQ(0u, r.sCmd.find(Quoted(Stub()) + L" -m  \"")) << "the same editor and parameters every time";
        starts.push_back(QuotedArguments(r.sCmd));
    }
    EXPECT_EQ(nStarts, starts.size());
    // The starts race each other: put them in the order of their first files, then every file
    // must come once, in list order.
    std::sort(starts.begin(), starts.end());
    std::vector<std::wstring> opened;
    for (const auto& st : starts)
        opened.insert(opened.end(), st.begin(), st.end());
    std::vector<std::wstring> expected;
    for (const std::wstring& n : names)
        expected.push_back(d + n);
    EXPECT_EQ(expected, opened);
    zt::RemoveTree(d);
}

} // namespace
