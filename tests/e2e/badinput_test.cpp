// Bad input on every channel, end to end: Zorvel.exe started by F4 in the stand-in file manager
// with a broken command line, list lines, Zorvel.ini, language file or editor path. Each row
// passes when Zorvel ends within the time limit with exit code 0 (a crash ends otherwise or
// hangs in the crash dialog), opens what the row names or nothing, and leaves Zorvel.ini as it
// was unless the row says it may change. Message boxes, dialogs and menus that appear are closed
// as a user who gives up would close them. RunMode=3 with no key held: background mode.
#include <gtest/gtest.h>
#include "menusupport.h"
#include "standin.h"
#include "inifile.h"
#include <functional>
#include <string>
#include <vector>

namespace {

class BadInputTest;
using Setup = std::function<void(BadInputTest&)>;

struct BadInputCase
{
    const char* pszName;
    Setup setup;
    const WCHAR* pszOpens;    // text that the one editor command line must hold; null: nothing opens
    bool bIniMayChange = false;
};
ZT_PRINT_AS_NAME(BadInputCase)

class BadInputTest : public ::testing::TestWithParam<BadInputCase>
{
public:
    zt::ProgramFolder m_prog;
    zt::TempDir m_files{L"panel"};   // the folder shown in the file manager's panel
    zt::TempDir m_work{L"work"};     // Zorvel's working directory
    zt::StandIn m_tc;
    zt::Process m_zorvel;

    // What a row may change; the defaults are an ordinary F4 on a.txt with a text editor set up.
    std::wstring m_sArgs;
    std::wstring m_sCurDir;
    std::vector<zt::ListLine> m_lines;
    zt::StandInOptions m_options;
    std::string m_sIni;              // the file's bytes
    std::string m_sLanguage;         // bytes of language\zt.lng, written when not empty
    std::vector<std::pair<std::wstring, std::wstring>> m_env;

    std::wstring Stub() const { return zt::StubEditorPath(); }
    std::wstring Panel(const std::wstring& sName) const { return m_files.File(sName); }

    static std::string Utf16(const std::wstring& s)
    {
        return std::string("\xFF\xFE", 2) + std::string((const char*)s.data(), s.size() * sizeof(WCHAR));
    }
    // The INI text with the editor for txt files at Program1 and background mode.
    std::wstring IniText(const std::wstring& sEditorKeys, const std::wstring& sCount = L"2") const
    {
        return L"[General]\r\nCount=" + sCount + L"\r\n[Program0]\r\n[Program1]\r\n" + sEditorKeys +
               L"[Options]\r\nRunMode=3\r\nLanguage=zt\r\n";
    }
    std::wstring EditorKeys(const std::wstring& sPath) const
    {
        return L"Name=Text\r\nPath=" + sPath + L"\r\nType=txt,\r\n";
    }

    void SetUp() override
    {
        zt::ClearLog();
        ASSERT_TRUE(zt::WriteTextFile(Panel(L"a.txt"), "text"));
        CreateDirectoryW(Panel(L"sub").c_str(), NULL);
        m_sArgs = L"\"" + Panel(L"a.txt") + L"\"";
        m_sCurDir = m_work.Path();
        m_lines = {{zt::DirLine(L"sub")}, {zt::FileLine(L"a.txt"), false, true}};
        m_sIni = Utf16(IniText(EditorKeys(Stub())));
    }

    // The command lines of the editors that Zorvel started, from its log: a command whose start
    // failed is followed by the line of its error.
    static std::vector<std::wstring> Launched()
    {
        std::vector<std::wstring> lines;
        std::wstring log = zt::ReadLog();
        for (size_t pos = 0; pos < log.size();)
        {
            size_t end = log.find(L"\r\n", pos);
            if (end == std::wstring::npos)
                end = log.size();
            lines.push_back(log.substr(pos, end - pos));
            pos = end + 2;
        }
        std::vector<std::wstring> out;
        for (size_t i = 0; i < lines.size(); i++)
        {
            for (const WCHAR* pszPrefix : {L"command=[", L"f scommand=["})
            {
                if (lines[i].compare(0, wcslen(pszPrefix), pszPrefix) != 0)
                    continue;
                bool bFailed = i + 1 < lines.size() && lines[i + 1].compare(0, 20, L"CreateProcess error ") == 0;
                if (!bFailed)
                    out.push_back(lines[i].substr(wcslen(pszPrefix)));
            }
        }
        return out;
    }

    void RunRow()
    {
        const BadInputCase& c = GetParam();
        if (c.setup)
            c.setup(*this);
        ASSERT_TRUE(zt::WriteTextFile(m_prog.Ini(), m_sIni));
        if (!m_sLanguage.empty())
        {
            CreateDirectoryW((m_prog.Dir() + L"language").c_str(), NULL);
            ASSERT_TRUE(zt::WriteTextFile(m_prog.Dir() + L"language\\zt.lng", m_sLanguage));
        }
        ASSERT_TRUE(m_tc.Start(m_lines, m_options));
        std::vector<std::pair<std::wstring, std::wstring>> env = m_env;
        env.push_back({L"ZORVEL_STUB_LOG", m_work.File(L"stub.txt")});
        ASSERT_TRUE(m_zorvel.Start(m_prog.Exe(), m_sArgs, m_sCurDir, env));

        // Give up on whatever Zorvel shows, until it ends.
        std::vector<std::wstring> shown;
        bool bEnded = zt::WaitUntil(30000, [&] {
            if (!m_zorvel.Running())
                return true;
            // Message boxes, and the Settings dialog that follows the start hint: cancelled.
            if (HWND hBox = zt::FindProcessWindow(m_zorvel.Pid(), L"#32770"))
            {
                WCHAR sTitle[128] = L"";
                GetWindowTextW(hBox, sTitle, 128);
                shown.push_back(std::wstring(sTitle) + L": " + zt::MessageBoxText(hBox));
                PostMessageW(hBox, WM_COMMAND, IDCANCEL, 0);
                zt::WaitUntil(5000, [&] { return !IsWindow(hBox); });
            }
            for (HWND hMenu : zt::FindMenuWindows(m_zorvel.Pid()))
            {
                shown.push_back(L"menu");
                PostMessageW(hMenu, WM_CANCELMODE, 0, 0);
                zt::WaitUntil(5000, [&] { return !IsWindowVisible(hMenu); });
            }
            return false;
        });
        std::string sShown;
        for (const std::wstring& s : shown)
            sShown += zt::ToUtf8(s.substr(0, 200)) + "\n";
        ASSERT_TRUE(bEnded) << "Zorvel did not end (a hang, or a crash dialog)\n" << sShown;
        DWORD nExit = 99;
        ASSERT_TRUE(m_zorvel.Wait(1000, &nExit));
        EXPECT_EQ(0u, nExit) << "a crash ends with an exception code\n" << sShown;

        std::vector<std::wstring> launched = Launched();
        if (c.pszOpens == nullptr)
        {
            EXPECT_TRUE(launched.empty()) << "opened " << zt::ToUtf8(launched.empty() ? L"" : launched[0]) << "\n" << sShown;
        }
        else
        {
            ASSERT_EQ(1u, launched.size()) << sShown;
            EXPECT_NE(std::wstring::npos, launched[0].find(c.pszOpens)) << zt::ToUtf8(launched[0]);
        }
        if (!c.bIniMayChange)
        {
            EXPECT_EQ(m_sIni, zt::ReadBytes(m_prog.Ini())) << "Zorvel.ini changed";
        }
    }
};

std::string CaseName(const ::testing::TestParamInfo<BadInputCase>& info)
{
    return info.param.pszName;
}

// ---- The command line ----

class CommandLineInput : public BadInputTest {};
TEST_P(CommandLineInput, EndsSoundly) { RunRow(); }

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineInput,
    ::testing::Values(
        BadInputCase{"Empty", [](BadInputTest& t) { t.m_sArgs = L""; }, nullptr},
        BadInputCase{"UnbalancedQuote", [](BadInputTest& t) { t.m_sArgs = L"\"" + t.Panel(L"a.txt"); }, nullptr},
        BadInputCase{"ThirtyTwoThousandCharacters",
                     [](BadInputTest& t) { t.m_sArgs = L"\"C:\\" + std::wstring(32000, L'x') + L"\\a.txt\""; }, nullptr},
        BadInputCase{"DeviceName", [](BadInputTest& t) { t.m_sArgs = L"CON"; }, nullptr},
        BadInputCase{"DeviceNameNul", [](BadInputTest& t) { t.m_sArgs = L"NUL"; }, nullptr},
        BadInputCase{"LongPathPrefix", [](BadInputTest& t) { t.m_sArgs = L"\"\\\\?\\" + t.Panel(L"a.txt") + L"\""; }, nullptr},
        BadInputCase{"Unc", [](BadInputTest& t) { t.m_sArgs = L"\\\\server\\share\\a.txt"; }, nullptr},
        BadInputCase{"RelativeWithDotDot",
                     [](BadInputTest& t) {
                         std::wstring sPanel = t.m_files.Path();
                         sPanel.pop_back();
                         t.m_sArgs = L"..\\" + sPanel.substr(sPanel.rfind(L'\\') + 1) + L"\\a.txt";
                     },
                     L"a.txt"},
        BadInputCase{"FolderInsteadOfFile", [](BadInputTest& t) { t.m_sArgs = L"sub"; t.m_sCurDir = t.m_files.Path(); }, nullptr},
        BadInputCase{"FolderInQuotes", [](BadInputTest& t) { t.m_sArgs = L"\"" + t.Panel(L"sub") + L"\""; }, L"a.txt"}),
    CaseName);

// ---- List lines ----

class ListLineInput : public BadInputTest {};
TEST_P(ListLineInput, EndsSoundly) { RunRow(); }

const WCHAR kOddName[] = L"100% ^&[x] (y) {z}.txt";

INSTANTIATE_TEST_SUITE_P(
    Rows, ListLineInput,
    ::testing::Values(
        // A current line without text: the file of the command line is taken.
        BadInputCase{"Empty", [](BadInputTest& t) { t.m_lines = {{L"", false, true}}; }, L"a.txt"},
        BadInputCase{"OnlyBlanks", [](BadInputTest& t) { t.m_lines = {{L"     ", false, true}}; }, nullptr},
        BadInputCase{"FiveThousandCharacters", [](BadInputTest& t) { t.m_lines = {{std::wstring(5000, L'x'), false, true}}; }, nullptr},
        BadInputCase{"FewerColumns", [](BadInputTest& t) { t.m_lines = {{L"a.txt 12", false, true}}; }, L"a.txt"},
        BadInputCase{"PercentCaretAmpersandBrackets",
                     [](BadInputTest& t) {
                         zt::WriteTextFile(t.Panel(kOddName), "x");
                         // F4 on that line: the command line names its file.
                         t.m_sArgs = L"\"" + t.Panel(kOddName) + L"\"";
                         t.m_lines = {{zt::FileLine(kOddName), false, true}};
                     },
                     kOddName},
        BadInputCase{"FiveThousandSelected",
                     [](BadInputTest& t) {
                         t.m_lines.clear();
                         for (int i = 0; i < 5000; i++)
                             t.m_lines.push_back({zt::FileLine(L"f" + std::to_wstring(i) + L".txt"), true, i == 0});
                     },
                     nullptr},
        BadInputCase{"ListDestroyedWhileRead",
                     [](BadInputTest& t) {
                         t.m_lines = {{zt::FileLine(L"a.txt"), true, true}, {zt::FileLine(L"b.txt"), true}};
                         t.m_options.nDestroyAfter = 1;
                     },
                     L"a.txt"},
        BadInputCase{"FocusOffTheList", [](BadInputTest& t) { t.m_options.bFocusMain = true; }, L"a.txt"},
        BadInputCase{"NoLines", [](BadInputTest& t) { t.m_lines.clear(); }, L"a.txt"}),
    CaseName);

// ---- Zorvel.ini ----

class IniInput : public BadInputTest {};
TEST_P(IniInput, EndsSoundly) { RunRow(); }

INSTANTIATE_TEST_SUITE_P(
    Rows, IniInput,
    ::testing::Values(
        BadInputCase{"AnsiOfAnotherCodePage",
                     [](BadInputTest& t) {
                         t.m_sIni = "[General]\r\nCount=2\r\n[Program1]\r\nName=\xC0\xE9\xFE\r\nPath=" + zt::ToUtf8(t.Stub()) +
                                    "\r\nType=txt,\r\n[Options]\r\nRunMode=3\r\n";
                     },
                     L"a.txt", true},
        BadInputCase{"Utf8WithoutMark",
                     [](BadInputTest& t) { t.m_sIni = zt::ToUtf8(t.IniText(L"Name=\x0420\x0435\x0434\r\nPath=" + t.Stub() + L"\r\nType=txt,\r\n")); },
                     L"a.txt", true},
        BadInputCase{"PlainAsciiOnlyRead", [](BadInputTest& t) { t.m_sIni = zt::ToUtf8(t.IniText(t.EditorKeys(t.Stub()))); }, L"a.txt"},
        BadInputCase{"Utf16", [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(L"Name=\x0420\x0435\x0434\r\nPath=" + t.Stub() + L"\r\nType=txt,\r\n")); },
                     L"a.txt"},
        BadInputCase{"NoGeneralSection",
                     [](BadInputTest& t) { t.m_sIni = t.Utf16(L"[Program1]\r\n" + t.EditorKeys(t.Stub()) + L"[Options]\r\nRunMode=3\r\n"); },
                     nullptr},
        // No editor takes txt: every loop over the records runs to Count before the menu shows.
        BadInputCase{"CountHuge",
                     [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(L"Name=Doc\r\nPath=" + t.Stub() + L"\r\nType=doc,\r\n", L"2000000000")); },
                     nullptr},
        BadInputCase{"CountNegative", [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(t.Stub()), L"-5")); }, L"a.txt"},
        BadInputCase{"CountNotANumber", [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(t.Stub()), L"abc")); }, L"a.txt"},
        BadInputCase{"DuplicateSections",
                     [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(t.Stub()) + L"[Program1]\r\nName=Other\r\nPath=C:\\x.exe\r\n")); },
                     L"a.txt"},
        BadInputCase{"ValuesInQuotes",
                     [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(L"Name=\"Text\"\r\nPath=\"" + t.Stub() + L"\"\r\nParam=\"-x y\"\r\nType=\"txt,\"\r\n")); },
                     L"-x y \""},
        BadInputCase{"ModeHuge", [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(t.Stub()) + L"Mode=99999999999\r\n")); }, L"a.txt"},
        BadInputCase{"TypeOfFiveThousandCharacters",
                     [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(L"Name=Text\r\nPath=" + t.Stub() + L"\r\nType=txt," + std::wstring(5000, L'x') + L"\r\n")); },
                     L"a.txt"},
        BadInputCase{"PathWithUndefinedVariable",
                     [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(L"%ZT_NO_SUCH_VARIABLE%\\StubEditor.exe"))); }, nullptr},
        BadInputCase{"PathExpandingPastTheBuffer",
                     [](BadInputTest& t) {
                         t.m_env.push_back({L"ZT_LONG", L"C:\\" + std::wstring(300, L'd')});
                         t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(L"%ZT_LONG%\\StubEditor.exe")));
                     },
                     nullptr},
        BadInputCase{"BinaryGarbage",
                     [](BadInputTest& t) {
                         std::string s;
                         unsigned n = 12345;
                         for (int i = 0; i < 4096; i++)
                             s.push_back((char)((n = n * 1103515245u + 12345u) >> 24));
                         t.m_sIni = s;
                     },
                     nullptr, true}),
    CaseName);

// ---- Language files ----
// The editor cannot be found, so Zorvel shows message 87, a text with arguments, from the file.

class LanguageInput : public BadInputTest
{
};
TEST_P(LanguageInput, EndsSoundly)
{
    m_sIni = Utf16(IniText(EditorKeys(zt::MissingProgram())));
    RunRow();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LanguageInput,
    ::testing::Values(
        BadInputCase{"BinaryGarbage",
                     [](BadInputTest& t) {
                         unsigned n = 777;
                         for (int i = 0; i < 8192; i++)
                             t.m_sLanguage.push_back((char)((n = n * 1103515245u + 12345u) >> 24));
                     },
                     nullptr},
        BadInputCase{"Utf16", [](BadInputTest& t) { t.m_sLanguage = t.Utf16(L"Test\r\n87=Editor %d [%s] for %s\r\n"); }, nullptr},
        BadInputCase{"MegabyteLine", [](BadInputTest& t) { t.m_sLanguage = "87=" + std::string(1 << 20, 'x') + "\r\n"; }, nullptr},
        BadInputCase{"IdsOutOfRange", [](BadInputTest& t) { t.m_sLanguage = "89=a\r\n-1=b\r\n99999999999=c\r\n4294967383=d\r\n"; }, nullptr},
        BadInputCase{"PercentN", [](BadInputTest& t) { t.m_sLanguage = "87=%n%n%n\r\n"; }, nullptr},
        BadInputCase{"StringsForANumber", [](BadInputTest& t) { t.m_sLanguage = "87=%s%s%s\r\n"; }, nullptr},
        BadInputCase{"NoLineEndAtTheEnd", [](BadInputTest& t) { t.m_sLanguage = "87=Editor %d [%s] for %s"; }, nullptr}),
    CaseName);

// ---- Editor paths ----

class EditorPathInput : public BadInputTest
{
};
TEST_P(EditorPathInput, EndsSoundly) { RunRow(); }

// A copy of the stub editor whose full path is exactly nLength units long.
std::wstring StubOfLength(BadInputTest& t, size_t nLength)
{
    std::wstring sDir = t.m_work.Path() + std::wstring(120, L'd') + L"\\";
    CreateDirectoryW((L"\\\\?\\" + sDir).c_str(), NULL);
    std::wstring sPath = sDir + std::wstring(nLength - sDir.size() - 4, L'e') + L".exe";
    EXPECT_TRUE(CopyFileW(t.Stub().c_str(), (L"\\\\?\\" + sPath).c_str(), FALSE)) << nLength;
    return sPath;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditorPathInput,
    ::testing::Values(
        BadInputCase{"Missing", [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(zt::MissingProgram()))); }, nullptr},
        BadInputCase{"Folder", [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(t.Panel(L"sub")))); }, nullptr},
        BadInputCase{"DocumentInsteadOfProgram",
                     [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(t.Panel(L"a.txt")))); }, nullptr},
        BadInputCase{"Length259", [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(StubOfLength(t, 259)))); }, L"a.txt"},
        BadInputCase{"Length260", [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(StubOfLength(t, 260)))); }, nullptr},
        BadInputCase{"Length261", [](BadInputTest& t) { t.m_sIni = t.Utf16(t.IniText(t.EditorKeys(StubOfLength(t, 261)))); }, nullptr}),
    CaseName);

} // namespace
