// Starting editors and waiting for them, in-process with the launch's system calls replaced
// where Wine cannot answer as Windows does: a program that asks for elevation goes through the
// shell's "open" (and a refused prompt stops the group without a message); a program that does
// not start is reported once per group; every started process may take the foreground; and the
// wait of a temporary file ends with its editor's process, or with Done where there is none to
// wait for or it ended at once.
#include <gtest/gtest.h>
#include "commander.h"
#include "filegroup.h"
#include "globals.h"
#include "launch.h"
#include "resource.h"
#include "menusupport.h"
#include "standin.h"
#include "testsupport.h"
#include "waitwindow.h"
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the replaced calls saw; each passes on to the real call unless a test says otherwise.
struct Recorded
{
    DWORD nCreateError = 0;    // not 0: CreateProcessW fails with it
    int nCreateCalls = 0;
    bool bShellGivesNoProcess = false;
    DWORD nShellError = 0;     // not 0: ShellExecuteExW fails with it
    std::vector<std::wstring> shellFiles, shellParams, shellDirs, shellVerbs;
    std::vector<DWORD> foreground;   // process ids given to AllowSetForegroundWindow
};
Recorded* s_pRec = nullptr;

BOOL WINAPI RecordCreateProcess(LPCWSTR pszApp, LPWSTR pszCmd, LPSECURITY_ATTRIBUTES pPa, LPSECURITY_ATTRIBUTES pTa,
                                BOOL bInherit, DWORD nFlags, LPVOID pEnv, LPCWSTR pszDir, LPSTARTUPINFOW pSi,
                                LPPROCESS_INFORMATION pPi)
{
    s_pRec->nCreateCalls++;
    if (s_pRec->nCreateError != 0)
    {
        SetLastError(s_pRec->nCreateError);
        return FALSE;
    }
    return CreateProcessW(pszApp, pszCmd, pPa, pTa, bInherit, nFlags, pEnv, pszDir, pSi, pPi);
}

BOOL WINAPI RecordShellExecute(SHELLEXECUTEINFOW* pSei)
{
    s_pRec->shellFiles.push_back(pSei->lpFile ? pSei->lpFile : L"");
    s_pRec->shellParams.push_back(pSei->lpParameters ? pSei->lpParameters : L"");
    s_pRec->shellDirs.push_back(pSei->lpDirectory ? pSei->lpDirectory : L"");
    s_pRec->shellVerbs.push_back(pSei->lpVerb ? pSei->lpVerb : L"");
    if (s_pRec->nShellError != 0)
    {
        SetLastError(s_pRec->nShellError);
        return FALSE;
    }
    if (s_pRec->bShellGivesNoProcess)
    {
        // As for a document handed to a running server by DDE: done, and no process to show.
        pSei->hInstApp = (HINSTANCE)42;
        pSei->hProcess = NULL;
        return TRUE;
    }
    return ShellExecuteExW(pSei);
}

BOOL WINAPI RecordAllowForeground(DWORD nPid)
{
    s_pRec->foreground.push_back(nPid);
    return TRUE;
}

class LaunchTest : public ::testing::Test
{
protected:
    Recorded m_rec;
    LaunchCalls m_saved = g_launchCalls;
    zt::TempDir m_dir{L"launch"};
    CCommander* m_pCommander = nullptr;

    void SetUp() override
    {
        s_pRec = &m_rec;
        g_launchCalls = {RecordCreateProcess, RecordShellExecute, RecordAllowForeground};
        SetEnvironmentVariableW(L"ZORVEL_STUB_LOG", StubLog().c_str());
        if (g_hInst == NULL)
            g_hInst = GetModuleHandleW(NULL);
        m_pCommander = new CCommander(m_dir.Path().c_str());
    }
    void TearDown() override
    {
        delete m_pCommander;
        g_launchCalls = m_saved;
        s_pRec = nullptr;
        SetEnvironmentVariableW(L"ZORVEL_STUB_LOG", NULL);
        SetEnvironmentVariableW(L"ZORVEL_STUB_LIVE_MS", NULL);
    }

    std::wstring StubLog() const { return m_dir.File(L"stub.txt"); }
    std::wstring Stub() const { return zt::StubEditorPath(); }

    // A group of files in the test folder, opened by the program with the parameters and mode.
    CFileGroup* AddGroup(const std::vector<std::wstring>& files, const std::wstring& sEditor,
                         const std::wstring& sParam = L"", int nMode = 0)
    {
        for (const std::wstring& f : files)
            EXPECT_TRUE(zt::WriteTextFile(m_dir.File(f), "text"));
        CFileGroup* pGroup = new CFileGroup(m_pCommander->m_sDir, files[0].c_str());
        for (size_t i = 1; i < files.size(); i++)
            pGroup->AppendFile(files[i].c_str());
        wcscpy(pGroup->m_sEditor, sEditor.c_str());
        wcscpy(pGroup->m_sParam, sParam.c_str());
        pGroup->m_nMode = (SHORT)nMode;
        CFileGroup** pp = &m_pCommander->m_pFirstGroup;
        while (*pp != nullptr)
            pp = &(*pp)->m_pNext;
        *pp = pGroup;
        return pGroup;
    }

    // The stub's start records once that many have started and ended.
    std::vector<zt::StubRecord> WaitForStubs(size_t nStarts)
    {
        std::vector<zt::StubRecord> records;
        zt::WaitUntil(15000, [&] {
            records = zt::ReadStubRecords(StubLog());
            return records.size() >= 2 * nStarts;
        });
        return zt::StartRecords(records);
    }
};

// ---- Elevation ----

struct ElevationCase
{
    const char* pszName;
    int nMode;
    std::vector<std::wstring> params;   // what the shell is given, one per start
};
ZT_PRINT_AS_NAME(ElevationCase)

class ElevationTest : public LaunchTest, public ::testing::WithParamInterface<ElevationCase> {};

TEST_P(ElevationTest, AProgramThatAsksForElevationStartsThroughTheShell)
{
    const ElevationCase& c = GetParam();
    m_rec.nCreateError = ERROR_ELEVATION_REQUIRED;
    CFileGroup* pGroup = AddGroup({L"a.txt", L"b.txt"}, Stub(), L"-p", c.nMode);
    zt::BoxAnswerer boxes;
    int nStarted = 0;
    HANDLE hProcess = m_pCommander->ExecuteAll(&nStarted);
    EXPECT_EQ(std::vector<std::wstring>{}, boxes.Stop()) << "no message: the program started";
    ASSERT_NE(nullptr, hProcess);
    EXPECT_EQ((int)c.params.size(), nStarted);
    EXPECT_EQ((int)c.params.size(), pGroup->m_nStarted);

    EXPECT_EQ(std::vector<std::wstring>(c.params.size(), Stub()), m_rec.shellFiles);
    EXPECT_EQ(std::vector<std::wstring>(c.params.size(), L"open"), m_rec.shellVerbs);
    std::vector<std::wstring> expected = c.params;
    for (std::wstring& e : expected)
    {
        size_t n;
        while ((n = e.find(L"<dir>")) != std::wstring::npos)
            e.replace(n, 5, m_dir.Path());
    }
    EXPECT_EQ(expected, m_rec.shellParams);

    // The shell started the program with those parameters, and each may take the foreground.
    std::vector<zt::StubRecord> starts = WaitForStubs(c.params.size());
    ASSERT_EQ(c.params.size(), starts.size());
    std::vector<DWORD> pids;
    for (const zt::StubRecord& r : starts)
    {
        pids.push_back(r.nPid);
        EXPECT_NE(std::wstring::npos, r.sCmd.find(L"-p ")) << zt::ToUtf8(r.sCmd);
    }
    std::sort(pids.begin(), pids.end());
    std::vector<DWORD> allowed = m_rec.foreground;
    std::sort(allowed.begin(), allowed.end());
    EXPECT_EQ(pids, allowed);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hProcess, 15000));
    CloseHandle(hProcess);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ElevationTest,
    ::testing::Values(ElevationCase{"EachFile", 0, {L"-p \"<dir>a.txt\"", L"-p \"<dir>b.txt\""}},
                      ElevationCase{"AllFilesAsAList", 1, {L"-p  \"<dir>a.txt\" \"<dir>b.txt\""}}));

// A refused elevation prompt is the user's answer: no message, and the group's other files are
// not asked again.
TEST_F(LaunchTest, ARefusedElevationStopsTheGroupWithoutAMessage)
{
    m_rec.nCreateError = ERROR_ELEVATION_REQUIRED;
    m_rec.nShellError = ERROR_CANCELLED;
    CFileGroup* pGroup = AddGroup({L"a.txt", L"b.txt", L"c.txt"}, Stub());
    zt::BoxAnswerer boxes;
    int nStarted = 0;
    EXPECT_EQ(nullptr, m_pCommander->ExecuteAll(&nStarted));
    EXPECT_EQ(std::vector<std::wstring>{}, boxes.Stop());
    EXPECT_EQ(0, nStarted);
    EXPECT_EQ(0, pGroup->m_nStarted);
    EXPECT_EQ(1u, m_rec.shellFiles.size()) << "one prompt for the group";
}

// ---- Failures ----

TEST_F(LaunchTest, AProgramThatDoesNotStartIsReportedOnceForItsGroup)
{
    m_rec.nCreateError = ERROR_FILE_NOT_FOUND;
    const std::wstring sEditor = m_dir.File(L"gone.exe");
    AddGroup({L"a.txt", L"b.txt", L"c.txt"}, sEditor);
    zt::BoxAnswerer answerer;
    int nStarted = 0;
    EXPECT_EQ(nullptr, m_pCommander->ExecuteAll(&nStarted));
    std::vector<std::wstring> boxes = answerer.Stop();
    EXPECT_EQ(0, nStarted);
    EXPECT_EQ(1, m_rec.nCreateCalls) << "the other files are not tried with the same program";
    EXPECT_TRUE(m_rec.shellFiles.empty()) << "only elevation and shortcuts go through the shell";
    WCHAR sReason[512] = L"";
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, ERROR_FILE_NOT_FOUND, 0, sReason,
                   512, NULL);
    std::wstring sFirstLine = sReason;
    sFirstLine = sFirstLine.substr(0, sFirstLine.find_first_of(L"\r\n"));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].find(L"Cannot start the editor \"" + sEditor + L"\".\n\n")) << zt::ToUtf8(boxes[0]);
    EXPECT_NE(std::wstring::npos, boxes[0].find(sFirstLine)) << "the system's reason";
}

// The system's texts about a program hold "%1" for its name; they end with a line break.
TEST(SystemErrorTextTest, NamesTheProgramAndEndsWithoutALineBreak)
{
    struct Case { DWORD nError; bool bNamesProgram; };
    const Case cases[] = {{ERROR_BAD_EXE_FORMAT, true}, {ERROR_FILE_NOT_FOUND, false}, {ERROR_ACCESS_DENIED, false}};
    for (const Case& c : cases)
    {
        WCHAR sText[512];
        int n = SystemErrorText(c.nError, L"C:\\Ed\\ed.exe", sText, _countof(sText));
        std::wstring s = sText;
        ASSERT_GT(n, 0) << c.nError;
        EXPECT_EQ((size_t)n, s.size());
        EXPECT_EQ(std::wstring::npos, s.find(L"%1")) << c.nError;
        EXPECT_EQ(c.bNamesProgram, s.find(L"C:\\Ed\\ed.exe") != std::wstring::npos) << zt::ToUtf8(s);
        EXPECT_TRUE(s.back() != L'\n' && s.back() != L'\r' && s.back() != L' ') << c.nError;
    }
    WCHAR sShort[8];
    SystemErrorText(ERROR_BAD_EXE_FORMAT, L"C:\\a very long program path.exe", sShort, _countof(sShort));
    EXPECT_EQ(7u, wcslen(sShort)) << "cut to the buffer, terminated";
    WCHAR sNone[64];
    SystemErrorText(0x2000FFFF, L"x", sNone, _countof(sNone));
    EXPECT_STREQ(L"Error 536936447", sNone);
}

// ---- The foreground ----

// Every process that Zorvel starts may take the foreground, through CreateProcessW and through
// the shell's "open" of the title item alike.
TEST_F(LaunchTest, EachStartedProcessMayTakeTheForeground)
{
    // The title item: the shell opens the files with the program of their association.
    const std::wstring sExt = L".zlt", sType = L"ZorvelLaunchTest.File";
    const std::wstring sCommand = L"\"" + Stub() + L"\" \"%1\"";
    RegSetKeyValueW(HKEY_CLASSES_ROOT, sExt.c_str(), NULL, REG_SZ, sType.c_str(),
                    (DWORD)((sType.size() + 1) * sizeof(WCHAR)));
    RegSetKeyValueW(HKEY_CLASSES_ROOT, (sType + L"\\shell\\open\\command").c_str(), NULL, REG_SZ, sCommand.c_str(),
                    (DWORD)((sCommand.size() + 1) * sizeof(WCHAR)));
    AddGroup({L"a.txt", L"b.txt"}, Stub(), L"", 0);
    AddGroup({L"c.log", L"d.log"}, Stub(), L"", 1);
    CFileGroup* pTitle = AddGroup({L"e.zlt"}, L"");
    pTitle->m_nShellOpen = 1;
    int nStarted = 0;
    HANDLE hLast = m_pCommander->ExecuteAll(&nStarted);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, sExt.c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, sType.c_str());
    ASSERT_NE(nullptr, hLast);
    EXPECT_EQ(4, nStarted);
    std::vector<zt::StubRecord> starts = WaitForStubs(4);
    ASSERT_EQ(4u, starts.size()) << zt::ReadBytes(StubLog());
    std::vector<DWORD> pids;
    for (const zt::StubRecord& r : starts)
        pids.push_back(r.nPid);
    std::sort(pids.begin(), pids.end());
    std::vector<DWORD> allowed = m_rec.foreground;
    std::sort(allowed.begin(), allowed.end());
    EXPECT_EQ(pids, allowed);
    EXPECT_EQ(GetProcessId(hLast), m_rec.foreground.back()) << "the title item's process, from the shell";
    WaitForSingleObject(hLast, 15000);
    CloseHandle(hLast);
}

// ---- Waiting for a temporary file's editor ----

// Runs WaitForEditor on a thread of its own, as Zorvel's last step.
class WaitRun
{
public:
    WaitRun(HANDLE hProcess, int nStarted, const std::wstring& sFile, POINT pt, DWORD nHandoffMs)
        : m_sFile(sFile)
    {
        RECT rcLine = {pt.x - 50, pt.y - 18, pt.x + 150, pt.y};
        m_thread = std::thread([=] {
            m_nResult = WaitForEditor(hProcess, nStarted, m_sFile.c_str(), pt, &rcLine, nHandoffMs);
            m_bReturned = true;
        });
    }
    ~WaitRun()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Returned() const { return m_bReturned; }
    int Result() const { return m_nResult; }
private:
    std::wstring m_sFile;
    std::atomic<bool> m_bReturned{false};
    std::atomic<int> m_nResult{-1};
    std::thread m_thread;
};

HWND FindWaitWindow()
{
    return zt::FindProcessWindow(GetCurrentProcessId(), L"#32770", L"Zorvel: waiting for the editor");
}

// The window stays until its Done button is clicked; it names the file and stands at the point.
void ExpectWaitUntilDone(WaitRun& run, const std::wstring& sFile, POINT pt)
{
    HWND hWait = NULL;
    ASSERT_TRUE(zt::WaitUntil(15000, [&] { return (hWait = FindWaitWindow()) != NULL; })) << "no wait window";
    Sleep(700);
    EXPECT_FALSE(run.Returned()) << "the wait must last until Done";
    WCHAR sText[1024] = L"";
    GetDlgItemTextW(hWait, IDC_WAIT_TEXT, sText, 1024);
    EXPECT_NE(std::wstring::npos, std::wstring(sText).find(L"\"" + sFile + L"\"")) << zt::ToUtf8(sText);
    RECT rc;
    GetWindowRect(hWait, &rc);
    EXPECT_EQ(pt.x, rc.left);
    EXPECT_EQ(pt.y, rc.top);
    // Esc does not end it: a key meant for the editor must not let the file go.
    PostMessageW(hWait, WM_COMMAND, IDCANCEL, 0);
    Sleep(300);
    EXPECT_TRUE(IsWindow(hWait)) << "Esc ended the wait";
    RECT rcDone;
    GetWindowRect(GetDlgItem(hWait, IDOK), &rcDone);
    POINT ptDone = zt::Center(rcDone);
    zt::Click(ptDone.x, ptDone.y);
    EXPECT_TRUE(zt::WaitUntil(10000, [&] { return run.Returned(); })) << "Done did not end the wait";
    EXPECT_EQ(WAITED_DONE, run.Result());
}

// The title item's shell "open" can start a program without giving its process (a running
// server takes the file): Zorvel has nothing to wait on and waits for Done.
TEST_F(LaunchTest, TitleItemWithoutAProcessWaitsUntilDone)
{
    m_rec.bShellGivesNoProcess = true;
    CFileGroup* pTitle = AddGroup({L"packed.txt"}, L"");
    pTitle->m_nShellOpen = 1;
    int nStarted = 0;
    HANDLE hProcess = m_pCommander->ExecuteAll(&nStarted);
    EXPECT_EQ(nullptr, hProcess);
    EXPECT_EQ(1, nStarted);
    EXPECT_EQ(std::vector<std::wstring>{L"packed.txt"}, m_rec.shellFiles);
    EXPECT_TRUE(m_rec.foreground.empty()) << "no process id to give the foreground to";
    WaitRun run(hProcess, nStarted, L"packed.txt", POINT{200, 150}, EDITOR_HANDOFF_MS);
    ExpectWaitUntilDone(run, L"packed.txt", POINT{200, 150});
}

struct WaitCase
{
    const char* pszName;
    int nStarted;
    DWORD nLiveMs;      // the editor's life; 0: no process at all
    DWORD nHandoffMs;
    int nResult;
};
ZT_PRINT_AS_NAME(WaitCase)

class WaitTest : public LaunchTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTest, WaitsOnTheProcessOrUntilDone)
{
    const WaitCase& c = GetParam();
    HANDLE hProcess = NULL;
    if (c.nLiveMs > 0)
    {
        SetEnvironmentVariableW(L"ZORVEL_STUB_LIVE_MS", std::to_wstring(c.nLiveMs).c_str());
        AddGroup({L"x.txt"}, Stub());
        int nStarted = 0;
        hProcess = m_pCommander->ExecuteAll(&nStarted);
        ASSERT_NE(nullptr, hProcess);
        ASSERT_EQ(1, nStarted);
    }
    const POINT pt = {260, 180};
    DWORD nStart = GetTickCount();
    WaitRun run(hProcess, c.nStarted, L"x.txt", pt, c.nHandoffMs);
    if (c.nResult == WAITED_DONE)
    {
        ExpectWaitUntilDone(run, L"x.txt", pt);
        return;
    }
    bool bWindow = false;
    EXPECT_TRUE(zt::WaitUntil(15000, [&] {
        bWindow = bWindow || FindWaitWindow() != NULL;
        return run.Returned();
    }));
    EXPECT_FALSE(bWindow) << "no window when the wait ends by itself";
    EXPECT_EQ(c.nResult, run.Result());
    if (c.nResult == WAITED_PROCESS)
    {
        EXPECT_GE(GetTickCount() - nStart, c.nLiveMs - 200) << "the editor's process was waited for";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitTest,
    ::testing::Values(WaitCase{"EditorRunsPastTheHandoffTime", 1, 1500, 300, WAITED_PROCESS},
                      WaitCase{"EditorEndsAtOnce", 1, 1, 5000, WAITED_DONE},
                      WaitCase{"NothingStarted", 0, 0, 5000, WAITED_NOTHING}));

} // namespace
