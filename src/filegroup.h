// The records of one start's selection: a group of files with the same extension and the editor
// chosen for it. Apart from the commander so that the menu, which fills in a group's editor,
// needs nothing else of the commander; the records know nothing of the menu.
#pragma once
#include <windows.h>
#include "pathutil.h"
#include "utility.h"

class CHandle;

// Command-line buffers of the editor launch: one file each, or all files of a group as a list.
// An each-file line holds the editor, its parameters (which may name the file more than once)
// and a path of up to LONG_PATH_CCH - 1 characters.
#define EACH_CMD_CCH   4096
#define LIST_CMD_CCH   16384
#define LIST_CMD_LIMIT 8191    // longest list command line, in characters
#define FULL_PATH_CCH  LONG_PATH_CCH   // a group's folder and a file's name joined

enum { SHELL_FORM_NONE = -1, SHELL_FORM_AS_GIVEN = 0, SHELL_FORM_SHORT = 1 };

class CFileNode
{
public:
    WCHAR m_sFile[LONG_PATH_CCH];   // relative to the group's directory (or a full path)
    CFileNode* m_pNext;          // owned

    explicit CFileNode(const WCHAR* pszFile);
    ~CFileNode();
};

class CFileGroup
{
public:
    CFileGroup* m_pNext;         // owned
    CFileNode* m_pFiles;         // owned; null after MergeSameEditor moved them away
    const WCHAR* m_pszDir;       // the commander's m_sDir
    const WCHAR* m_sExtension;   // points into the first file's name, without the dot
    SHORT m_nShellOpen;          // not 0: open each file with its system association
    SHORT m_nMode;               // 0 each file separately, else all files in one command line
    // The file manager's System32 paths name the native folder (see CCommander).
    bool m_bNativeSystemPaths;
    // Execute's choice for the program that opens the files: it is redirected as this 32-bit
    // Zorvel is, so its command lines carry System32 paths in their Sysnative form.
    bool m_bSysnativeFiles;
    WCHAR m_sEditor[PATH_CCH];
    WCHAR m_sParam[PATH_CCH];
    // The editor's "StartDir" as written (see paramtemplate.h); empty: Zorvel's own folder.
    WCHAR m_sStartDir[PATH_CCH];
    // Programs that Execute started, with or without a process handle to show for it.
    int m_nStarted;

    CFileGroup(const WCHAR* pszDir, const WCHAR* pszFile);
    ~CFileGroup();
    void AppendFile(const WCHAR* pszFile);
    int FindEditor();
    // m_sStartDir from the editor record nIndex of Zorvel.ini.
    void ReadStartDir(int nIndex);
    // Opens the group's files: the process handle of the last program started, or null.
    HANDLE Execute();
    // The three ways Execute opens them: each file through the shell's "open", each file in
    // the editor, or all files in one editor command line.
    HANDLE ShellOpenEach();
    HANDLE ExecuteEach();
    HANDLE ExecuteList();
    // One start of the editor (see launch.h); false when it did not start.
    bool StartEditor(WCHAR* pszCommand, const WCHAR* pszDir, CHandle* phLast);

    // Command lines of Execute. The each-file line gives its length, or -1 (and an empty
    // buffer) when it does not fit. The list line is its leading part, then whole file parts
    // while the line stays within nLimit characters; *pnTaken counts the files that fit.
    int BuildFileCommand(const CFileNode* pFile, WCHAR* pszCmd, size_t cchCmd) const;
    int BuildListLead(WCHAR* pszCmd, size_t cchCmd) const;
    int AppendListFiles(WCHAR* pszCmd, size_t cchCmd, int nLen, int nLimit, int* pnTaken) const;
    int AppendListFilesFrom(const CFileNode* pFirst, WCHAR* pszCmd, size_t cchCmd, int nLen, int nLimit,
                            int* pnTaken) const;

    // One start of the editor: its command line and its start folder (empty: Zorvel's own). A
    // Param with placeholders is the command line after the editor's path; one without them is
    // inserted before the files as it always was. The each-file line gives its length, or -1 when
    // it does not fit. The list line takes whole files from pFirst on while it stays within
    // nLimit characters; *pnTaken counts them (0 for a first file that fits no line: it is
    // skipped), and the result is the file that the next start begins with.
    int BuildFileStart(const CFileNode* pFile, WCHAR* pszCmd, size_t cchCmd, WCHAR* pszDir, size_t cchDir) const;
    const CFileNode* BuildListStart(const CFileNode* pFirst, WCHAR* pszCmd, size_t cchCmd, int nLimit, WCHAR* pszDir,
                                    size_t cchDir, int* pnTaken) const;
    int BuildTemplateList(const CFileNode* pFirst, WCHAR* pszCmd, size_t cchCmd, int nLimit) const;
    // m_sStartDir with environment variables and placeholders (of pFirst) expanded; 0 and an
    // empty folder without one, or when it does not fit.
    int BuildStartDir(const CFileNode* pFirst, WCHAR* pszDir, size_t cchDir) const;
    // How the shell's calls (FindExecutableW, ShellExecuteExW), which stop at MAX_PATH whatever
    // the long-path opt-in, are given the file: within that limit as they always were
    // (SHELL_FORM_AS_GIVEN); a longer path as the short (8.3) form of the whole path in pszShort
    // (MAX_PATH units, SHELL_FORM_SHORT); SHELL_FORM_NONE when it has none within the limit (the
    // volume keeps no short names).
    int ShellForm(const CFileNode* pFile, WCHAR* pszShort) const;
    // The file's path as the command line gives it (folder and name joined); false when it does
    // not fit.
    bool FullPath(const CFileNode* pFile, WCHAR* pszFull, size_t cchFull) const;
    // The folder and name that a command line gives for the file: the file manager's, or with
    // m_bSysnativeFiles the Sysnative form of a System32 path whole in pszNative (LONG_PATH_CCH units)
    // and an empty folder. False when that form does not fit.
    bool FileParts(const CFileNode* pFile, WCHAR* pszNative, const WCHAR** ppszDir, const WCHAR** ppszFile) const;
};
