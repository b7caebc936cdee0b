// File-manager lines to file names, file groups by extension, merging of list-mode groups, the
// editor lookup of a group, and the editors' command lines.
#include <gtest/gtest.h>
#include "testsupport.h"
#include "longpath.h"
#include "standin.h"
#include "commander.h"
#include "config.h"
#include <string>
#include <vector>

namespace {

// Keeps the test's log and INI file apart from the prefix's real ones (end-to-end tests read
// C:\Zorvel.log while unit tests may run at the same time).
class CommanderTest : public ::testing::Test
{
protected:
    zt::TempDir m_dir{L"cmdr"};
    WCHAR m_sOldLog[PATH_CCH];
    WCHAR m_sOldIni[PATH_CCH];

    void SetUp() override
    {
        wcscpy(m_sOldLog, g_szLogPath);
        wcscpy(m_sOldIni, g_szIniPath);
        wcscpy(g_szLogPath, m_dir.File(L"test.log").c_str());
        wcscpy(g_szIniPath, m_dir.File(L"Zorvel.ini").c_str());
    }
    void TearDown() override
    {
        wcscpy(g_szLogPath, m_sOldLog);
        wcscpy(g_szIniPath, m_sOldIni);
    }
    void Touch(const std::wstring& sName) { ASSERT_TRUE(zt::WriteTextFile(m_dir.File(sName), "x")); }

    static std::vector<std::wstring> Files(const CFileGroup* pGroup)
    {
        std::vector<std::wstring> out;
        for (const CFileNode* p = pGroup->m_pFiles; p != nullptr; p = p->m_pNext)
            out.push_back(p->m_sFile);
        return out;
    }
    static std::vector<const CFileGroup*> Groups(const CCommander& c)
    {
        std::vector<const CFileGroup*> out;
        for (const CFileGroup* p = c.m_pFirstGroup; p != nullptr; p = p->m_pNext)
            out.push_back(p);
        return out;
    }
};

const std::wstring kColumns = L" 1234 01.02.2024 12:34 -a--";

TEST_F(CommanderTest, FetchFileNameTakesTheNameOfAListLine)
{
    struct Case { std::wstring sLine; LONG_PTR nStyle; const WCHAR* pszName; };
    const Case cases[] = {
        {L"a.txt" + kColumns, 0, L"a.txt"},
        // Blanks are counted from the end, so a name with blanks survives.
        {L"report 2007 final.txt" + kColumns, 0, L"report 2007 final.txt"},
        {L"sub <DIR> 01.02.2024 12:34 ----", 0, nullptr},
        {L"a<b.txt", 0, nullptr},
        {L"name >link", 0, L"name"},
        // '>' cannot begin a file name: nothing is before it to cut, the line names no file.
        {L">weird 1 2 3 4", 0, nullptr},
        {L"few blanks.txt 12", 0, L"few blanks.txt 12"},
        // The first character is not examined: three blanks after it leave the line whole.
        {L" a b c", 0, L" a b c"},
        // A multi-column list shows bare names: blanks and angle brackets included.
        {L"a b c d e.txt", LBS_MULTICOLUMN, L"a b c d e.txt"},
        {L"sub <DIR> x y z", LBS_MULTICOLUMN | LBS_EXTENDEDSEL, L"sub <DIR> x y z"},
        {L"", 0, L""},
    };
    for (const Case& c : cases)
    {
        std::vector<WCHAR> buf(c.sLine.begin(), c.sLine.end());
        buf.push_back(0);
        WCHAR* pResult = CCommander::FetchFileName(buf.data(), c.nStyle);
        if (c.pszName == nullptr)
            EXPECT_EQ(nullptr, pResult) << "line [" << testing::PrintToString(c.sLine) << "]";
        else
        {
            ASSERT_EQ(buf.data(), pResult) << testing::PrintToString(c.sLine);
            EXPECT_EQ(std::wstring(c.pszName), std::wstring(pResult));
        }
    }
}

TEST_F(CommanderTest, FetchFileNameOfALineLongerThanAPathBuffer)
{
    // 250 characters of name plus the columns: more than the 260 units of a path buffer.
    std::wstring sName = std::wstring(246, L'n') + L".txt";
    std::wstring sLine = sName + kColumns;
    ASSERT_GT(sLine.size(), 260u);
    std::vector<WCHAR> buf(sLine.begin(), sLine.end());
    buf.push_back(0);
    EXPECT_EQ(sName, std::wstring(CCommander::FetchFileName(buf.data(), 0)));
}

TEST_F(CommanderTest, AddFileGroupsByExtensionInOrderOfFirstAppearance)
{
    for (const WCHAR* f : {L"a.TXT", L"b.txt", L"c.doc", L"d.Txt", L"readme", L"notes."})
        Touch(f);
    CreateDirectoryW(m_dir.File(L"sub.d").c_str(), NULL);
    Touch(L"sub.d\\plain");

    CCommander c(m_dir.Path().c_str());
    for (const WCHAR* f : {L"a.TXT", L"b.txt", L"c.doc", L"readme", L"d.Txt", L"sub.d\\plain", L"notes."})
    {
        std::wstring s = f;
        c.AddFile(&s[0]);
    }
    c.AddFile(nullptr);   // a line that was not a file

    auto groups = Groups(c);
    ASSERT_EQ(3u, groups.size());
    EXPECT_STREQ(L"TXT", groups[0]->m_sExtension);
    EXPECT_EQ((std::vector<std::wstring>{L"a.TXT", L"b.txt", L"d.Txt"}), Files(groups[0]));
    EXPECT_STREQ(L"doc", groups[1]->m_sExtension);
    EXPECT_EQ((std::vector<std::wstring>{L"c.doc"}), Files(groups[1]));
    // No dot, a dot only in a folder, a dot at the end: all share the group of no extension.
    EXPECT_STREQ(L"", groups[2]->m_sExtension);
    EXPECT_EQ((std::vector<std::wstring>{L"readme", L"sub.d\\plain", L"notes."}), Files(groups[2]));
    for (const CFileGroup* g : groups)
    {
        EXPECT_EQ(c.m_sDir, g->m_pszDir);
        EXPECT_EQ(0, g->m_nMode);
        EXPECT_EQ(0, g->m_nShellOpen);
        EXPECT_STREQ(L"", g->m_sEditor);
    }
}

TEST_F(CommanderTest, TrailingColumnsAreCutBlankByBlankUntilAFileExists)
{
    Touch(L"report 2007.txt");
    CreateDirectoryW(m_dir.File(L"report 2007.txt 99").c_str(), NULL);   // a folder is no file
    CCommander c(m_dir.Path().c_str());

    // A size column with a blank in it leaves one column after FetchFileName.
    std::wstring sLine = L"report 2007.txt 1 234 01.02.2024 12:34 -a--";
    std::vector<WCHAR> buf(sLine.begin(), sLine.end());
    buf.push_back(0);
    c.AddFile(CCommander::FetchFileName(buf.data(), 0));
    std::wstring sFolderFirst = L"report 2007.txt 99 12:34";
    c.AddFile(&sFolderFirst[0]);

    auto groups = Groups(c);
    ASSERT_EQ(1u, groups.size());
    EXPECT_EQ((std::vector<std::wstring>{L"report 2007.txt", L"report 2007.txt"}), Files(groups[0]));
    EXPECT_STREQ(L"txt", groups[0]->m_sExtension);
}

// A name that fits the path buffer only cut is no file of the list, though the cut path may name
// one: the system drops trailing blanks and dots, so "b.txt ....<cut>" would be taken whole, with
// another extension than the file's. Its trailing column is dropped instead, as for any name
// that names no file.
TEST_F(CommanderTest, ANameThatFitsOnlyCutIsNotTakenWhole)
{
    Touch(L"b.txt");
    CCommander c(m_dir.Path().c_str());
    std::wstring sName = L"b.txt " + std::wstring(300, L'.');
    c.AddFile(&sName[0]);
    auto groups = Groups(c);
    ASSERT_EQ(1u, groups.size());
    EXPECT_EQ(std::vector<std::wstring>{L"b.txt"}, Files(groups[0]));
    EXPECT_STREQ(L"txt", groups[0]->m_sExtension);
}

TEST_F(CommanderTest, AFileNameOf250CharactersIsKeptWhole)
{
    std::wstring sName = std::wstring(246, L'n') + L".txt";
    std::wstring sLine = sName + kColumns;
    // The full path would pass the path limit in the test folder; the lines carry full paths
    // in a search result, so use a short folder of its own.
    std::wstring sDir = L"C:\\zl\\";
    CreateDirectoryW(L"C:\\zl", NULL);
    ASSERT_TRUE(zt::WriteTextFile(sDir + sName, "x"));

    CCommander c(sDir.c_str());
    std::vector<WCHAR> buf(sLine.begin(), sLine.end());
    buf.push_back(0);
    c.AddFile(CCommander::FetchFileName(buf.data(), 0));
    auto groups = Groups(c);
    ASSERT_EQ(1u, groups.size());
    EXPECT_EQ(std::vector<std::wstring>{sName}, Files(groups[0]));
    zt::RemoveTree(L"C:\\zl\\");
}

// Extensions are one group when they are equal without case as the file system compares names,
// on every locale: a linguistic comparison (the user's locale) ignores a soft hyphen or takes
// "\u00DF" for "ss", and would give both files one editor. The Turkish thread locale is set
// too, for a system that honours it there (this Wine compares "I" and "i" alike either way).
TEST_F(CommanderTest, ExtensionsAreGroupedByTheirOrdinalCaseFolding)
{
    struct Case { const WCHAR* pszA; const WCHAR* pszB; bool bSameGroup; };
    const Case cases[] = {
        {L"INI", L"ini", true},
        {L"\u00C4RG", L"\u00E4rg", true},              // Latin letters beyond ASCII fold too
        {L"\u0422\u0425\u0422", L"\u0442\u0445\u0442", true},   // Cyrillic
        {L"TXT", L"T\u00ADXT", false},                  // a soft hyphen is a character of the name
        {L"ss", L"\u00DF", false},
        {L"ae", L"\u00E6", false},
        {L"\u00E9", L"e\u0301", false},                // composed and decomposed are two names
        {L"k", L"\u212A", false},                       // the Kelvin sign is no letter K
        {L"I", L"\u0131", false},                       // dotless i
        {L"i", L"\u0130", false},                       // capital I with dot
    };
    const LCID lcidOld = GetThreadLocale();
    for (LCID lcid : {lcidOld, (LCID)MAKELCID(MAKELANGID(LANG_TURKISH, SUBLANG_TURKISH_TURKEY), SORT_DEFAULT)})
    {
        SetThreadLocale(lcid);
        for (const Case& c : cases)
        {
            std::wstring sA = std::wstring(L"a.") + c.pszA, sB = std::wstring(L"b.") + c.pszB;
            Touch(sA);
            Touch(sB);
            CCommander cmd(m_dir.Path().c_str());
            cmd.AddFile(&sA[0]);
            cmd.AddFile(&sB[0]);
            auto groups = Groups(cmd);
            EXPECT_EQ(c.bSameGroup ? 1u : 2u, groups.size()) << testing::PrintToString(sA) << " " << testing::PrintToString(sB) << " locale " << lcid;
            if (!groups.empty())
            {
                EXPECT_STREQ(c.pszA, groups[0]->m_sExtension);
            }
        }
    }
    SetThreadLocale(lcidOld);
}

// Files whose full paths pass MAX_PATH, as the file manager gives them: names in a deep panel
// folder, a relative path of a branch view, full paths of a search result with their columns.
// Each is found as Windows without the long-path opt-in answers, and its line opens it.
TEST_F(CommanderTest, FilesPastMaxPathAreFoundAndOpenWhole)
{
    const std::wstring sDeep = zt::MakeDeepFolder(m_dir.Path(), 400);
    ASSERT_EQ(400u, sDeep.size());
    const std::wstring sSub = sDeep + std::wstring(120, L's') + L"\\";
    ASSERT_TRUE(CreateDirectoryW(sSub.c_str(), NULL));
    for (const std::wstring& f : {sDeep + L"a b.txt", sDeep + L"c.txt", sSub + L"d.txt", sDeep + L"e 1.log"})
        ASSERT_TRUE(zt::WriteTextFile(f, "x"));
    struct Case
    {
        const char* pszName;
        std::wstring sDir;                  // the commander's folder
        std::vector<std::wstring> lines;    // one-column list lines
        std::vector<std::wstring> files;    // the group's files, all in one group
    };
    const Case cases[] = {
        {"panel", sDeep, {L"a b.txt" + kColumns, L"c.txt" + kColumns}, {L"a b.txt", L"c.txt"}},
        {"branch view", sDeep, {L"c.txt" + kColumns, sSub.substr(400) + L"d.txt" + kColumns},
         {L"c.txt", sSub.substr(400) + L"d.txt"}},
        {"search result", L"", {sDeep + L"a b.txt" + kColumns, sSub + L"d.txt" + kColumns}, {sDeep + L"a b.txt", sSub + L"d.txt"}},
    };
    zt::WindowsPathLimit limit;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        CCommander c(m_dir.Path().c_str());
        wcscpy(c.m_sDir, k.sDir.c_str());
        for (const std::wstring& sLine : k.lines)
        {
            std::vector<WCHAR> buf(sLine.begin(), sLine.end());
            buf.push_back(0);
            c.AddFile(CCommander::FetchFileName(buf.data(), 0));
        }
        auto groups = Groups(c);
        ASSERT_EQ(1u, groups.size());
        EXPECT_EQ(k.files, Files(groups[0]));
        // The editor gets each path whole, as the file manager gave it.
        CFileGroup* pGroup = c.m_pFirstGroup;
        wcscpy(pGroup->m_sEditor, L"D:\\Ed\\ed.exe");
        const CFileNode* pFile = pGroup->m_pFiles;
        for (size_t i = 0; i < k.files.size(); i++, pFile = pFile->m_pNext)
        {
            WCHAR s[EACH_CMD_CCH];
            ASSERT_GT(pGroup->BuildFileCommand(pFile, s, EACH_CMD_CCH), 0);
            EXPECT_EQ(L"\"D:\\Ed\\ed.exe\"  \"" + k.sDir + k.files[i] + L"\"", std::wstring(s));
        }
    }
    // A name with blanks past MAX_PATH still loses its trailing columns one by one.
    CCommander c(sDeep.c_str());
    std::wstring sName = L"e 1.log 12 345";
    c.AddFile(&sName[0]);
    ASSERT_EQ(1u, Groups(c).size());
    EXPECT_EQ(std::vector<std::wstring>{L"e 1.log"}, Files(Groups(c)[0]));
    EXPECT_EQ(0, limit.Refused()) << "a plain path past MAX_PATH reached the system";
}

// The shell takes no path past MAX_PATH: such a file is given to it in its short form, which
// names the same file; a path within the limit goes as it always did.
TEST_F(CommanderTest, TheShellGetsTheShortFormOfAPathPastMaxPath)
{
    const std::wstring sDeep = zt::MakeDeepFolder(m_dir.Path(), 400);
    ASSERT_EQ(400u, sDeep.size());
    ASSERT_TRUE(zt::WriteTextFile(sDeep + L"a b.txt", "x"));
    Touch(L"near.txt");
    CFileGroup group(sDeep.c_str(), L"a b.txt");
    CFileGroup nearGroup(m_dir.Path().c_str(), L"near.txt");
    WCHAR sShort[MAX_PATH];
    {
        zt::WindowsPathLimit limit;
        EXPECT_EQ(SHELL_FORM_AS_GIVEN, nearGroup.ShellForm(nearGroup.m_pFiles, sShort));
        ASSERT_EQ(SHELL_FORM_SHORT, group.ShellForm(group.m_pFiles, sShort));
        WCHAR sBack[LONG_PATH_CCH];
        ASSERT_GT(GetLongPathNameW(sShort, sBack, LONG_PATH_CCH), 0u);
        EXPECT_EQ(0, _wcsicmp((sDeep + L"a b.txt").c_str(), sBack)) << zt::ToUtf8(sShort);
    }
    zt::WindowsPathLimit noShortNames(false);
    EXPECT_EQ(SHELL_FORM_NONE, group.ShellForm(group.m_pFiles, sShort));
}

TEST_F(CommanderTest, RelativeFolderPrefixOfTheCurrentLine)
{
    struct Case { std::wstring sDir, sCurrent, sExpected; };
    const Case cases[] = {
        // Branch view: the base folder is the command line's folder less the line's prefix.
        {L"D:\\Base\\sub\\", L"sub\\a.txt" + kColumns, L"D:\\Base\\"},
        {L"D:\\Base\\Sub\\deep\\", L"sub\\DEEP\\a.txt", L"D:\\Base\\"},
        // Search result: full paths, no folder.
        {L"D:\\Base\\", L"E:\\x\\a.txt" + kColumns, L""},
        // A plain name: the folder stays.
        {L"D:\\Base\\", L"a.txt" + kColumns, L"D:\\Base\\"},
        // A prefix that the folder does not end with gives no base: the folder stays.
        {L"D:\\Base\\sub\\", L"other\\a.txt", L"D:\\Base\\sub\\"},
        {L"D:\\", L"very\\long\\prefix\\a.txt", L"D:\\"},
    };
    for (const Case& c : cases)
    {
        CCommander cmd(c.sDir.c_str());
        cmd.AdjustDir(c.sCurrent.c_str());
        EXPECT_EQ(c.sExpected, std::wstring(cmd.m_sDir)) << testing::PrintToString(c.sCurrent);
    }
}

// Groups built by hand: merging and command lines need no files on disk.
class GroupTest : public CommanderTest
{
protected:
    CCommander* m_pCommander = nullptr;
    void SetUp() override
    {
        CommanderTest::SetUp();
        m_pCommander = new CCommander(L"D:\\W\\");
    }
    void TearDown() override
    {
        delete m_pCommander;
        CommanderTest::TearDown();
    }
    CFileGroup* AddGroup(std::initializer_list<const WCHAR*> files, const WCHAR* pszEditor, int nMode)
    {
        auto it = files.begin();
        CFileGroup* pGroup = new CFileGroup(m_pCommander->m_sDir, *it);
        for (++it; it != files.end(); ++it)
            pGroup->AppendFile(*it);
        wcscpy(pGroup->m_sEditor, pszEditor);
        pGroup->m_nMode = (SHORT)nMode;
        CFileGroup** pp = &m_pCommander->m_pFirstGroup;
        while (*pp != nullptr)
            pp = &(*pp)->m_pNext;
        *pp = pGroup;
        return pGroup;
    }
};

TEST_F(GroupTest, MergeSameEditor)
{
    struct Case { const WCHAR* pszFirst; int nFirstMode; const WCHAR* pszSecond; int nSecondMode; bool bMerged; };
    const Case cases[] = {
        {L"D:\\Ed\\ed.exe", 1, L"D:\\Ed\\ed.exe", 1, true},
        // The earlier group's mode decides how the merged files open.
        {L"D:\\Ed\\ed.exe", 0, L"D:\\Ed\\ed.exe", 1, true},
        {L"D:\\Ed\\ed.exe", 1, L"D:\\Ed\\ed.exe", 0, false},
        {L"D:\\Ed\\ed.exe", 1, L"D:\\ED\\ED.EXE", 1, false},
        {L"D:\\Ed\\ed.exe", 1, L"D:\\Ed\\other.exe", 1, false},
    };
    for (const Case& c : cases)
    {
        delete m_pCommander;
        m_pCommander = new CCommander(L"D:\\W\\");
        CFileGroup* pTxt = AddGroup({L"a.txt", L"b.txt"}, c.pszFirst, c.nFirstMode);
        CFileGroup* pLog = AddGroup({L"c.log", L"d.log"}, c.pszSecond, c.nSecondMode);
        EXPECT_EQ(1, m_pCommander->MergeSameEditor(pTxt));
        EXPECT_EQ(1, m_pCommander->MergeSameEditor(pLog));
        if (c.bMerged)
        {
            EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.log", L"d.log"}), Files(pTxt));
            EXPECT_EQ(nullptr, pLog->m_pFiles);
            EXPECT_STREQ(L"log", pLog->m_sExtension);   // still points into the moved node
            EXPECT_EQ(nullptr, pLog->Execute());        // an emptied group launches nothing
        }
        else
        {
            EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt"}), Files(pTxt));
            EXPECT_EQ((std::vector<std::wstring>{L"c.log", L"d.log"}), Files(pLog));
        }
    }
}

// ExecuteAll hands back the process of the last editor actually started: a later group that
// starts nothing must not close it and give null instead (the entry waits on it).
TEST_F(GroupTest, ExecuteAllKeepsTheLastEditorStarted)
{
    const std::wstring sStub = zt::ExeDir() + L"StubEditor.exe";
    enum Result { kNull, kNoGroups, kProcess };
    struct Case { const char* pszName; std::vector<bool> started; Result result; };
    const Case cases[] = {
        {"StartedThenNothing", {true, false}, kProcess},
        {"NothingThenStarted", {false, true}, kProcess},
        {"StartedThenNothingTwice", {true, false, false}, kProcess},
        {"NothingStarted", {false, false}, kNull},
        {"NoGroups", {}, kNoGroups},
    };
    for (const Case& c : cases)
    {
        delete m_pCommander;
        m_pCommander = new CCommander(L"D:\\W\\");
        for (bool bStarted : c.started)
            AddGroup({L"a.txt"}, bStarted ? sStub.c_str() : L"", 0);
        HANDLE h = m_pCommander->ExecuteAll();
        if (c.result == kProcess)
        {
            ASSERT_TRUE(h != nullptr && h != NO_GROUPS_HANDLE) << c.pszName;
            EXPECT_NE(0u, GetProcessId(h)) << c.pszName << ": not a process handle";
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 15000)) << c.pszName;
            CloseHandle(h);
        }
        else
            EXPECT_EQ(c.result == kNull ? nullptr : NO_GROUPS_HANDLE, h) << c.pszName;
    }
}

TEST_F(GroupTest, MergeTakesTheFirstGroupWithTheSameEditor)
{
    CFileGroup* pTxt = AddGroup({L"a.txt"}, L"D:\\Ed\\ed.exe", 1);
    CFileGroup* pDoc = AddGroup({L"b.doc"}, L"D:\\Ed\\ed.exe", 0);
    CFileGroup* pLog = AddGroup({L"c.log"}, L"D:\\Ed\\ed.exe", 1);
    for (CFileGroup* g : {pTxt, pDoc, pLog})
        m_pCommander->MergeSameEditor(g);
    // The doc group is mode 0 and keeps its file; the log group goes to the first group.
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"c.log"}), Files(pTxt));
    EXPECT_EQ((std::vector<std::wstring>{L"b.doc"}), Files(pDoc));
    EXPECT_EQ(nullptr, pLog->m_pFiles);
}

std::wstring EachFileLine(CFileGroup* pGroup, const CFileNode* pFile)
{
    WCHAR s[EACH_CMD_CCH];
    return pGroup->BuildFileCommand(pFile, s, EACH_CMD_CCH) < 0 ? L"<too long>" : s;
}

std::wstring ListLine(CFileGroup* pGroup, int* pnTaken = nullptr)
{
    std::vector<WCHAR> s(LIST_CMD_CCH);
    int nLen = pGroup->BuildListLead(s.data(), s.size());
    int nTaken = 0;
    int nEnd = pGroup->AppendListFiles(s.data(), s.size(), nLen, LIST_CMD_LIMIT, &nTaken);
    EXPECT_EQ((size_t)nEnd, wcslen(s.data()));
    if (pnTaken)
        *pnTaken = nTaken;
    return s.data();
}

TEST_F(GroupTest, CommandLineLayouts)
{
    struct Case { const WCHAR* pszDir; const WCHAR* pszParam; std::wstring sEachA, sEachB, sList; };
    const Case cases[] = {
        {L"D:\\W\\", L"", L"\"D:\\Ed\\ed.exe\"  \"D:\\W\\a.txt\"", L"\"D:\\Ed\\ed.exe\"  \"D:\\W\\b c.txt\"",
         L"\"D:\\Ed\\ed.exe\"   \"D:\\W\\a.txt\" \"D:\\W\\b c.txt\""},
        // Parameters go in as they stand, nothing in them is replaced.
        {L"D:\\W\\", L"-n %1 \"x\"", L"\"D:\\Ed\\ed.exe\" -n %1 \"x\" \"D:\\W\\a.txt\"",
         L"\"D:\\Ed\\ed.exe\" -n %1 \"x\" \"D:\\W\\b c.txt\"",
         L"\"D:\\Ed\\ed.exe\" -n %1 \"x\"  \"D:\\W\\a.txt\" \"D:\\W\\b c.txt\""},
        // Full paths from a search result: no folder.
        {L"", L"", L"\"D:\\Ed\\ed.exe\"  \"a.txt\"", L"\"D:\\Ed\\ed.exe\"  \"b c.txt\"",
         L"\"D:\\Ed\\ed.exe\"   \"a.txt\" \"b c.txt\""},
    };
    for (const Case& c : cases)
    {
        CFileGroup group(c.pszDir, L"a.txt");
        group.AppendFile(L"b c.txt");
        wcscpy(group.m_sEditor, L"D:\\Ed\\ed.exe");
        wcscpy(group.m_sParam, c.pszParam);
        EXPECT_EQ(c.sEachA, EachFileLine(&group, group.m_pFiles));
        EXPECT_EQ(c.sEachB, EachFileLine(&group, group.m_pFiles->m_pNext));
        int nTaken = 0;
        EXPECT_EQ(c.sList, ListLine(&group, &nTaken));
        EXPECT_EQ(2, nTaken);
    }
}

// Every start of a group's editor, in order: the command line and the start folder.
struct EditorStart
{
    std::wstring sCmd, sDir;
    bool operator==(const EditorStart& o) const { return sCmd == o.sCmd && sDir == o.sDir; }
};
void PrintTo(const EditorStart& s, std::ostream* os) { *os << testing::PrintToString(s.sCmd + L" | " + s.sDir); }

std::vector<EditorStart> Starts(const CFileGroup& group)
{
    std::vector<EditorStart> out;
    WCHAR sDir[PATH_CCH];
    if (group.m_nMode == 0)
    {
        WCHAR s[EACH_CMD_CCH];
        for (const CFileNode* p = group.m_pFiles; p != nullptr; p = p->m_pNext)
            out.push_back(group.BuildFileStart(p, s, EACH_CMD_CCH, sDir, PATH_CCH) < 0 ? EditorStart{L"<too long>", L""}
                                                                                       : EditorStart{s, sDir});
        return out;
    }
    std::vector<WCHAR> s(LIST_CMD_CCH);
    for (const CFileNode* p = group.m_pFiles; p != nullptr;)
    {
        int nTaken = 0;
        p = group.BuildListStart(p, s.data(), s.size(), LIST_CMD_LIMIT, sDir, PATH_CCH, &nTaken);
        out.push_back(nTaken == 0 ? EditorStart{L"<skipped>", L""} : EditorStart{s.data(), sDir});
    }
    return out;
}

// Param and StartDir to command lines and folders; a Param without placeholders is the layout of
// CommandLineLayouts, whatever else it holds.
TEST_F(GroupTest, ParamTemplatesAndStartFolders)
{
    SetEnvironmentVariableW(L"ZORVEL_TEST_SD", L"E:\\Env");
    const std::wstring ed = L"\"D:\\Ed\\ed.exe\" ";
    const std::wstring a = L"\"D:\\W\\a.txt\"", b = L"\"D:\\W\\sub\\b c.md\"";
    struct Case { const char* pszName; const WCHAR* pszParam; const WCHAR* pszStartDir; std::vector<EditorStart> each, list; };
    const Case cases[] = {
        {"NoTemplate", L"-n %1 %PATH% %Foo 100%%", L"",
         {{ed + L"-n %1 %PATH% %Foo 100%% " + a, L""}, {ed + L"-n %1 %PATH% %Foo 100%% " + b, L""}},
         {{ed + L"-n %1 %PATH% %Foo 100%%  " + a + L" " + b, L""}}},
        {"FileBeforeAnOption", L"%F -x", L"", {{ed + a + L" -x", L""}, {ed + b + L" -x", L""}},
         {{ed + a + L" " + b + L" -x", L""}}},
        {"FileInAnOption", L"--file=%f", L"", {{ed + L"--file=" + a, L""}, {ed + L"--file=" + b, L""}},
         {{ed + L"--file=" + a + L" " + b, L""}}},
        {"FileTwice", L"%F -o %F", L"", {{ed + a + L" -o " + a, L""}, {ed + b + L" -o " + b, L""}},
         {{ed + a + L" " + b + L" -o " + a + L" " + b, L""}}},
        {"NameParts", L"-d \"%P\" %N %O.%E 50%% %PATH% %F_x", L"",
         {{ed + L"-d \"D:\\W\\\" a.txt a.txt 50% %PATH% %F_x", L""},
          {ed + L"-d \"D:\\W\\sub\\\" b c.md b c.md 50% %PATH% %F_x", L""}},
         {{ed + L"-d \"D:\\W\\\" a.txt a.txt 50% %PATH% %F_x", L""}}},   // the first file's parts
        {"StartInTheFilesFolder", L"", L"%P", {{ed + L" " + a, L"D:\\W\\"}, {ed + L" " + b, L"D:\\W\\sub\\"}},
         {{ed + L"  " + a + L" " + b, L"D:\\W\\"}}},
        {"StartDirWithEnvironment", L"%N", L"%ZORVEL_TEST_SD%\\%O",
         {{ed + L"a.txt", L"E:\\Env\\a"}, {ed + L"b c.md", L"E:\\Env\\b c"}},
         {{ed + L"a.txt", L"E:\\Env\\a"}}},
        {"StartDirAsWritten", L"-p", L"C:\\Tools", {{ed + L"-p " + a, L"C:\\Tools"}, {ed + L"-p " + b, L"C:\\Tools"}},
         {{ed + L"-p  " + a + L" " + b, L"C:\\Tools"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CFileGroup group(L"D:\\W\\", L"a.txt");
        group.AppendFile(L"sub\\b c.md");
        wcscpy(group.m_sEditor, L"D:\\Ed\\ed.exe");
        wcscpy(group.m_sParam, c.pszParam);
        wcscpy(group.m_sStartDir, c.pszStartDir);
        group.m_nMode = 0;
        EXPECT_EQ(c.each, Starts(group));
        group.m_nMode = 1;
        EXPECT_EQ(c.list, Starts(group));
    }
    SetEnvironmentVariableW(L"ZORVEL_TEST_SD", NULL);
}

// Past 8191 characters the list goes on in another start of the editor: every file once, in
// order, each whole, and every line within the limit, with or without a template.
TEST_F(GroupTest, AListPastOneCommandLineGoesOnInTheNextStart)
{
    for (const WCHAR* pszParam : {L"-m", L"--files %F --first=%N"})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(pszParam)));
        CFileGroup group(L"D:\\Work\\", L"f000.txt");
        std::vector<std::wstring> files = {L"f000.txt"};
        for (int i = 1; i < 300; i++)
        {
            WCHAR s[PATH_CCH];
            swprintf(s, PATH_CCH, L"%03d %ls.txt", i, std::wstring(150 + i % 50, (WCHAR)(L'a' + i % 26)).c_str());
            files.push_back(s);
            group.AppendFile(s);
        }
        wcscpy(group.m_sEditor, L"D:\\Ed\\ed.exe");
        wcscpy(group.m_sParam, pszParam);
        group.m_nMode = 1;
        std::vector<EditorStart> starts = Starts(group);
        ASSERT_GE(starts.size(), 6u) << "300 parts of about 180 characters need at least 6 lines";
        size_t nFile = 0;
        for (const EditorStart& st : starts)
        {
            EXPECT_LE(st.sCmd.size(), 8191u);
            ASSERT_EQ(0u, st.sCmd.find(L"\"D:\\Ed\\ed.exe\" ")) << "each line starts the same editor";
            // The files of this line, in order, each quoted whole.
            size_t nAt = 0, nInLine = 0;
            while (nFile < files.size())
            {
                std::wstring sPart = L"\"D:\\Work\\" + files[nFile] + L"\"";
                size_t n = st.sCmd.find(sPart, nAt);
                if (n == std::wstring::npos)
                    break;
                nAt = n + sPart.size();
                nFile++;
                nInLine++;
            }
            EXPECT_GT(nInLine, 0u);
            // The next file's part (a blank, the quoted path) would have passed the limit.
            if (nFile < files.size())
            {
                EXPECT_GT(st.sCmd.size() + wcslen(L" \"D:\\Work\\\"") + files[nFile].size(), 8191u);
            }
        }
        EXPECT_EQ(files.size(), nFile) << "every file opened once";
    }
}

// A 32-bit editor behind a 64-bit file manager gets System32 paths in their Sysnative form, whole
// paths or a folder and name; every other path, and every path for an editor that sees System32
// as the file manager does, stays as the file manager gave it.
TEST_F(GroupTest, SysnativeFilesOnlyForSystem32Paths)
{
    WCHAR sWin[PATH_CCH];
    ASSERT_GT(GetSystemWindowsDirectoryW(sWin, PATH_CCH), 0u);
    const std::wstring w = sWin;
    const std::wstring sSys = w + L"\\System32\\";
    const std::wstring sNat = w + L"\\Sysnative\\";
    struct Case { const char* pszName; std::wstring sDir, sA, sB; bool bSysnative; std::wstring sPathA, sPathB; };
    const Case cases[] = {
        {"FolderAndName", sSys, L"a.txt", L"b c.txt", true, sNat + L"a.txt", sNat + L"b c.txt"},
        {"FolderOfBranchLines", w + L"\\", L"System32\\a.txt", L"b c.txt", true, sNat + L"a.txt", w + L"\\b c.txt"},
        {"WholePaths", L"", sSys + L"a.txt", L"D:\\W\\b c.txt", true, sNat + L"a.txt", L"D:\\W\\b c.txt"},
        {"SysWow64", w + L"\\SysWOW64\\", L"a.txt", L"b c.txt", true, w + L"\\SysWOW64\\a.txt", w + L"\\SysWOW64\\b c.txt"},
        {"LookAlike", w + L"\\System32x\\", L"a.txt", L"b c.txt", true, w + L"\\System32x\\a.txt", w + L"\\System32x\\b c.txt"},
        {"EditorSeesTheNativeFolder", sSys, L"a.txt", L"b c.txt", false, sSys + L"a.txt", sSys + L"b c.txt"},
    };
    for (const Case& c : cases)
    {
        CFileGroup group(c.sDir.c_str(), c.sA.c_str());
        group.AppendFile(c.sB.c_str());
        wcscpy(group.m_sEditor, L"D:\\Ed\\ed.exe");
        wcscpy(group.m_sParam, L"-p");
        group.m_bSysnativeFiles = c.bSysnative;
        const std::wstring sLead = L"\"D:\\Ed\\ed.exe\" -p ";
        EXPECT_EQ(sLead + L"\"" + c.sPathA + L"\"", EachFileLine(&group, group.m_pFiles)) << c.pszName;
        EXPECT_EQ(sLead + L"\"" + c.sPathB + L"\"", EachFileLine(&group, group.m_pFiles->m_pNext)) << c.pszName;
        EXPECT_EQ(sLead + L" \"" + c.sPathA + L"\" \"" + c.sPathB + L"\"", ListLine(&group)) << c.pszName;
    }
}

// The longest editor path and parameters with a path of 1,000 characters still fit an each-file
// line; only a template that names such a path several times can pass the line's buffer.
TEST_F(GroupTest, AnEachFileLineThatDoesNotFitIsNotCut)
{
    std::wstring sDir = L"D:\\" + std::wstring(254, L'd') + L"\\" + std::wstring(482, L'e') + L"\\";
    std::wstring sName = std::wstring(255, L'n') + L".txt";
    ASSERT_EQ(1000u, sDir.size() + sName.size());
    CFileGroup group(sDir.c_str(), sName.c_str());
    const std::wstring sEditor = L"D:\\" + std::wstring(250, L'e') + L".exe";
    wcscpy(group.m_sEditor, sEditor.c_str());
    wcscpy(group.m_sParam, std::wstring(259, L'p').c_str());
    EXPECT_EQ(L"\"" + sEditor + L"\" " + std::wstring(259, L'p') + L" \"" + sDir + sName + L"\"",
              EachFileLine(&group, group.m_pFiles));

    wcscpy(group.m_sParam, L"%F %F %F %F %F");
    std::vector<EditorStart> starts = Starts(group);
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(L"<too long>", starts[0].sCmd);
    group.m_pFiles->m_pNext = new CFileNode(L"a.txt");
    starts = Starts(group);
    ASSERT_EQ(2u, starts.size());
    EXPECT_EQ(L"<too long>", starts[0].sCmd);
    EXPECT_EQ(L"\"" + sEditor + L"\" \"" + sDir + L"a.txt\" \"" + sDir + L"a.txt\" \"" + sDir + L"a.txt\" \"" + sDir +
                  L"a.txt\" \"" + sDir + L"a.txt\"",
              starts[1].sCmd);
}

TEST_F(GroupTest, AListLineStopsAtTheLastWholeFileWithin8191Characters)
{
    // 40 parts of 3 + 9 + 240 characters pass the 8191 limit after 32 of them.
    CFileGroup group(L"D:\\Work\\", (std::wstring(236, L'a') + L".txt").c_str());
    for (int i = 1; i < 40; i++)
    {
        std::wstring s = std::wstring(233, (WCHAR)(L'a' + i % 26)) + std::to_wstring(100 + i) + L".txt";
        group.AppendFile(s.c_str());
    }
    wcscpy(group.m_sEditor, L"D:\\Ed\\ed.exe");
    int nTaken = 0;
    std::wstring sLine = ListLine(&group, &nTaken);
    const size_t nLead = wcslen(L"\"D:\\Ed\\ed.exe\"  ");
    const size_t nPart = 3 + 8 + 240;
    EXPECT_EQ((int)((8191 - nLead) / nPart), nTaken);
    EXPECT_EQ(nLead + nTaken * nPart, sLine.size());
    EXPECT_LE(sLine.size(), 8191u);
    EXPECT_EQ(L".txt\"", sLine.substr(sLine.size() - 5));
    // The last part taken is whole: its file's name ends the line.
    const CFileNode* p = group.m_pFiles;
    for (int i = 1; i < nTaken; i++)
        p = p->m_pNext;
    EXPECT_EQ(std::wstring(L" \"D:\\Work\\") + p->m_sFile + L"\"", sLine.substr(sLine.size() - nPart));
}

TEST_F(CommanderTest, FindEditorTakesTheBestMatchOrTheDefaultEditor)
{
    std::wstring sStub = m_dir.File(L"ed.exe");
    ASSERT_TRUE(zt::WriteTextFile(sStub, "MZ"));
    SetEnvironmentVariableW(L"ZORVEL_TEST_EDDIR", m_dir.Path().c_str());
    struct Case { const WCHAR* pszDefaultName; const WCHAR* pszExt; int nFound; const WCHAR* pszParam; int nMode; };
    const Case cases[] = {
        {L"Def", L"txt", 1, L"-one", 1},
        {L"Def", L"TXT", 1, L"-one", 1},
        {L"Def", L"log", 1, L"-two", 0},
        {L"Def", L"xyz", 1, L"-def", 0},   // no match: the default editor
        {L"", L"xyz", 0, L"", 0},          // no match and no default editor: the menu decides
    };
    for (const Case& c : cases)
    {
        std::wstring ini = std::wstring(L"[General]\r\nCount=3\r\n") +
            L"[Program0]\r\nName=" + c.pszDefaultName + L"\r\nPath=" + sStub + L"\r\nParam=-def\r\nMode=0\r\nType=\r\n" +
            L"[Program1]\r\nName=One\r\nPath=%ZORVEL_TEST_EDDIR%ed.exe\r\nParam=-one\r\nMode=65537\r\nType=txt,\r\n" +
            L"[Program2]\r\nName=Two\r\nPath=" + sStub + L"\r\nParam=-two\r\nMode=0\r\nType=l?g,txt,\r\n";
        ASSERT_TRUE(zt::WriteTextFileW(g_szIniPath, ini));
        CFileGroup group(L"D:\\W\\", (std::wstring(L"a.") + c.pszExt).c_str());
        EXPECT_EQ(c.nFound, group.FindEditor()) << testing::PrintToString(std::wstring(c.pszExt));
        EXPECT_STREQ(c.nFound ? sStub.c_str() : L"", group.m_sEditor);
        EXPECT_STREQ(c.pszParam, group.m_sParam);
        EXPECT_EQ(c.nMode, group.m_nMode);
        EXPECT_EQ(0, group.m_nShellOpen);
    }
    SetEnvironmentVariableW(L"ZORVEL_TEST_EDDIR", NULL);
}

// F4 on the caret line's file names it as the line does, in another case, or by its short (8.3)
// name: each is the line's file, while another file of the folder or a new one is not.
TEST_F(CommanderTest, TheCaretLinesFileIsKnownByEachOfItsNames)
{
    Touch(L"A Long File Name.txt");
    Touch(L"other.txt");
    WCHAR sShort[MAX_PATH];
    ASSERT_GT(GetShortPathNameW(m_dir.File(L"A Long File Name.txt").c_str(), sShort, MAX_PATH), 0u);
    const WCHAR* pszShortName = wcsrchr(sShort, L'\\') + 1;
    const bool bShortNames = _wcsicmp(pszShortName, L"A Long File Name.txt") != 0;
    const std::wstring sLine = L"A Long File Name.txt" + kColumns;
    struct Case { const char* pszName; const WCHAR* pszCommandFile; bool bOnLine; };
    const Case cases[] = {
        {"the line's name", L"A Long File Name.txt", true},
        {"the line's name in another case", L"a long file name.TXT", true},
        {"its short name", pszShortName, true},
        {"another file of the folder", L"other.txt", false},
        {"a new file", L"new.txt", false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        CCommander c(m_dir.Path().c_str());
        EXPECT_EQ(k.bOnLine, c.IsCommandFileOnLine(sLine.c_str(), 0, k.pszCommandFile));
    }
    if (!bShortNames)
        GTEST_SKIP() << "no 8.3 names on this file system: the short name was the long one";
}

// The file manager's new-file command in a deep folder names a file that the caret line is not:
// the command line's file is meant there as in any other folder, and a new one is taken for the
// editor to make, while F4 on the caret line's own file still reads the lines.
TEST_F(CommanderTest, TheCommandLinesFileInAFolderPastMaxPathIsToldFromTheCaretLine)
{
    const std::wstring sDeep = zt::MakeDeepFolder(m_dir.Path(), 400);
    ASSERT_EQ(400u, sDeep.size());
    for (const WCHAR* f : {L"a.txt", L"b.txt"})
        ASSERT_TRUE(zt::WriteTextFile(sDeep + f, "x"));
    const std::wstring sLine = L"a.txt" + kColumns;
    struct Case { const char* pszName; const WCHAR* pszCommandFile; bool bOnLine; };
    const Case cases[] = {
        {"a new file", L"new.txt", false},
        {"another file of the folder", L"b.txt", false},
        {"the caret line's file", L"a.txt", true},
        {"the caret line's file in upper case", L"A.TXT", true},
    };
    zt::WindowsPathLimit limit;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        CCommander c(sDeep.c_str());
        EXPECT_EQ(k.bOnLine, c.IsCommandFileOnLine(sLine.c_str(), 0, k.pszCommandFile));
    }
    CCommander c(sDeep.c_str());
    c.AddGivenFile(L"new.txt");
    ASSERT_EQ(1u, Groups(c).size());
    EXPECT_EQ(std::vector<std::wstring>{L"new.txt"}, Files(Groups(c)[0]));
    EXPECT_FALSE(zt::FileExists(sDeep + L"new.txt"));
    EXPECT_EQ(0, limit.Refused()) << "a plain path past MAX_PATH reached the system";
}

} // namespace
