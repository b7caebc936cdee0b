// The records of one start's selection: file groups by extension, the resolution of each
// group's editor, and the launching of the editors.
#include "filegroup.h"
#include "config.h"
#include "globals.h"
#include "handlescope.h"
#include "language.h"
#include "launch.h"
#include "paramtemplate.h"
#include "pathutil.h"
#include <wchar.h>

// ---- File nodes and groups ----

// Deletes the records chained behind one through m_pNext, one at a time: a recursive delete
// through the destructors could exhaust the stack on a long list.
template <class T>
static void DeleteChain(T* pFirst)
{
    while (pFirst != NULL)
    {
        T* pNext = pFirst->m_pNext;
        pFirst->m_pNext = NULL;
        delete pFirst;
        pFirst = pNext;
    }
}

CFileNode::CFileNode(const WCHAR* pszFile)
{
    m_pNext = NULL;
    SafeCopy(m_sFile, _countof(m_sFile), pszFile);
}

CFileNode::~CFileNode()
{
    DeleteChain(m_pNext);
}

CFileGroup::CFileGroup(const WCHAR* pszDir, const WCHAR* pszFile)
{
    m_pNext = NULL;
    m_pFiles = NULL;
    m_pszDir = pszDir;
    m_sExtension = NULL;
    m_nShellOpen = 0;
    m_nMode = 0;
    m_bNativeSystemPaths = false;
    m_bSysnativeFiles = false;
    m_sEditor[0] = 0;
    m_sParam[0] = 0;
    m_sStartDir[0] = 0;
    m_nStarted = 0;
    if (!ZASSERT_AS(pszFile != 0, "filename != 0"))
        return;
    m_pFiles = new CFileNode(pszFile);
    if (m_pFiles != NULL)
        m_sExtension = GetExtension(m_pFiles->m_sFile);
}

CFileGroup::~CFileGroup()
{
    delete m_pFiles;
    DeleteChain(m_pNext);
}

void CFileGroup::AppendFile(const WCHAR* pszFile)
{
    if (!ZASSERT_AS(pszFile != 0, "filename != 0"))
        return;
    CFileNode* pNode = new CFileNode(pszFile);
    if (pNode == NULL)
        return;
    if (m_pFiles == NULL)
    {
        m_pFiles = pNode;
        return;
    }
    CFileNode* pLast = m_pFiles;
    while (pLast->m_pNext != NULL)
        pLast = pLast->m_pNext;
    pLast->m_pNext = pNode;
}

// ---- Editor resolution ----

int CFileGroup::FindEditor()
{
    if (!ZASSERT(m_sExtension != 0))
        return 0;
    CIniConfig config;
    int nIndex = config.FindBestEditor(m_sExtension);
    if (nIndex == 0 && config.GetName(0)[0] == 0)
        return 0;

    // A path that does not fit the buffer is as unusable as one that was not found.
    int nFound = SearchProgram(config.GetPath(nIndex), m_sEditor);
    if (nFound <= 0 || nFound >= (int)_countof(m_sEditor))
    {
        m_sEditor[0] = 0;
        MsgBox(g_hHostWnd, MB_ICONWARNING, GetLangString(IDS_MSG_EDITOR_NOT_FOUND), nIndex, config.GetName(nIndex), m_sExtension);
        return 0;
    }
    SafeCopy(m_sParam, _countof(m_sParam), config.GetParam(nIndex));
    m_nMode = (SHORT)config.GetMode(nIndex);
    config.ReadStartDir(nIndex, m_sStartDir, _countof(m_sStartDir));
    DebugLog(L"get mode = %d  index=%d\n", (int)m_nMode, nIndex);
    return 1;
}

void CFileGroup::ReadStartDir(int nIndex)
{
    CIniConfig config;
    config.ReadStartDir(nIndex, m_sStartDir, _countof(m_sStartDir));
}

// ---- Launching ----

bool CFileGroup::FileParts(const CFileNode* pFile, WCHAR* pszNative, const WCHAR** ppszDir, const WCHAR** ppszFile) const
{
    *ppszDir = m_pszDir;
    *ppszFile = pFile->m_sFile;
    if (!m_bSysnativeFiles)
        return true;
    WCHAR sPath[LONG_PATH_CCH];
    if (wcslen(m_pszDir) + wcslen(pFile->m_sFile) + 1 > _countof(sPath))
        return true;   // longer than AddFile lets a path be: never one it mapped
    SafeFormat(sPath, _countof(sPath), L"%s%s", m_pszDir, pFile->m_sFile);
    int nForm = SysnativeFormHere(sPath, pszNative, LONG_PATH_CCH);
    if (nForm == SYSNATIVE_TOO_LONG)
        return false;
    if (nForm == SYSNATIVE_MAPPED)
    {
        *ppszDir = L"";
        *ppszFile = pszNative;
    }
    return true;
}

int CFileGroup::BuildFileCommand(const CFileNode* pFile, WCHAR* pszCmd, size_t cchCmd) const
{
    WCHAR sNative[LONG_PATH_CCH];
    const WCHAR* pszDir = NULL;
    const WCHAR* pszFile = NULL;
    // Measured first: a cut command line would name another file.
    int nNeed = FileParts(pFile, sNative, &pszDir, &pszFile)
                    ? _scwprintf(L"\"%s\" %s \"%s%s\"", m_sEditor, m_sParam, pszDir, pszFile) : -1;
    if (nNeed < 0 || (size_t)nNeed >= cchCmd)
    {
        pszCmd[0] = 0;
        return -1;
    }
    return SafeFormat(pszCmd, cchCmd, L"\"%s\" %s \"%s%s\"", m_sEditor, m_sParam, pszDir, pszFile);
}

int CFileGroup::BuildListLead(WCHAR* pszCmd, size_t cchCmd) const
{
    return SafeFormat(pszCmd, cchCmd, L"\"%s\" %s ", m_sEditor, m_sParam);
}

int CFileGroup::AppendListFiles(WCHAR* pszCmd, size_t cchCmd, int nLen, int nLimit, int* pnTaken) const
{
    return AppendListFilesFrom(m_pFiles, pszCmd, cchCmd, nLen, nLimit, pnTaken);
}

int CFileGroup::AppendListFilesFrom(const CFileNode* pFirst, WCHAR* pszCmd, size_t cchCmd, int nLen, int nLimit,
                                    int* pnTaken) const
{
    int nTaken = 0;
    for (const CFileNode* pFile = pFirst; pFile != NULL; pFile = pFile->m_pNext)
    {
        WCHAR sNative[LONG_PATH_CCH];
        const WCHAR* pszDir = NULL;
        const WCHAR* pszFile = NULL;
        // Only whole file parts: a path cut in half would open another file or none.
        int nPart = FileParts(pFile, sNative, &pszDir, &pszFile) ? _scwprintf(L" \"%s%s\"", pszDir, pszFile) : -1;
        if (nPart < 0 || nLen + nPart > nLimit || (size_t)(nLen + nPart) >= cchCmd)
            break;
        nLen += SafeFormat(pszCmd + nLen, cchCmd - nLen, L" \"%s%s\"", pszDir, pszFile);
        nTaken++;
    }
    if (pnTaken != NULL)
        *pnTaken = nTaken;
    return nLen;
}

int CFileGroup::ShellForm(const CFileNode* pFile, WCHAR* pszShort) const
{
    pszShort[0] = 0;
    WCHAR sNative[LONG_PATH_CCH];
    const WCHAR* pszDir = NULL;
    const WCHAR* pszFile = NULL;
    if (FileParts(pFile, sNative, &pszDir, &pszFile) && wcslen(pszDir) + wcslen(pszFile) < MAX_PATH)
        return SHELL_FORM_AS_GIVEN;
    WCHAR sFull[LONG_PATH_CCH];
    if (FullPath(pFile, sFull, _countof(sFull)) && ShellPathForm(sFull, pszShort, MAX_PATH))
        return SHELL_FORM_SHORT;
    DebugLog(L"No short form within MAX_PATH for the shell: [%s%s]\n", m_pszDir, pFile->m_sFile);
    return SHELL_FORM_NONE;
}

bool CFileGroup::FullPath(const CFileNode* pFile, WCHAR* pszFull, size_t cchFull) const
{
    pszFull[0] = 0;
    WCHAR sNative[LONG_PATH_CCH];
    const WCHAR* pszDir = NULL;
    const WCHAR* pszFile = NULL;
    if (!FileParts(pFile, sNative, &pszDir, &pszFile) || wcslen(pszDir) + wcslen(pszFile) >= cchFull)
        return false;
    SafeFormat(pszFull, cchFull, L"%s%s", pszDir, pszFile);
    return true;
}

int CFileGroup::BuildStartDir(const CFileNode* pFirst, WCHAR* pszDir, size_t cchDir) const
{
    pszDir[0] = 0;
    if (m_sStartDir[0] == 0)
        return 0;
    // Environment variables first: a percent sign in a file's path must stay as it is.
    WCHAR sExpanded[FULL_PATH_CCH];
    DWORD nEnv = ExpandEnvironmentStringsW(m_sStartDir, sExpanded, _countof(sExpanded));
    WCHAR sFull[FULL_PATH_CCH];
    WCHAR sQuoted[FULL_PATH_CCH + 2];
    int nLen = -1;
    if (nEnv > 0 && nEnv <= _countof(sExpanded) && FullPath(pFirst, sFull, _countof(sFull)))
    {
        SafeFormat(sQuoted, _countof(sQuoted), L"\"%s\"", sFull);
        nLen = ExpandPlaceholders(sExpanded, sQuoted, sFull, pszDir, cchDir);
    }
    if (nLen < 0)
    {
        DebugLog(L"StartDir [%s] too long: the editor starts in Zorvel's folder\n", m_sStartDir);
        pszDir[0] = 0;
        return 0;
    }
    return nLen;
}

int CFileGroup::BuildFileStart(const CFileNode* pFile, WCHAR* pszCmd, size_t cchCmd, WCHAR* pszDir, size_t cchDir) const
{
    pszDir[0] = 0;
    int nLen = -1;
    if (!HasFilePlaceholder(m_sParam))
        nLen = BuildFileCommand(pFile, pszCmd, cchCmd);
    else
    {
        WCHAR sFull[FULL_PATH_CCH];
        WCHAR sQuoted[FULL_PATH_CCH + 2];
        int nLead = SafeFormat(pszCmd, cchCmd, L"\"%s\" ", m_sEditor);
        if (FullPath(pFile, sFull, _countof(sFull)) && (size_t)nLead + 1 < cchCmd)
        {
            SafeFormat(sQuoted, _countof(sQuoted), L"\"%s\"", sFull);
            int nParam = ExpandPlaceholders(m_sParam, sQuoted, sFull, pszCmd + nLead, cchCmd - nLead);
            nLen = nParam < 0 ? -1 : nLead + nParam;
        }
        if (nLen < 0)
            pszCmd[0] = 0;
    }
    if (nLen >= 0)
        BuildStartDir(pFile, pszDir, cchDir);
    return nLen;
}

int CFileGroup::BuildTemplateList(const CFileNode* pFirst, WCHAR* pszCmd, size_t cchCmd, int nLimit) const
{
    pszCmd[0] = 0;
    WCHAR sFirst[FULL_PATH_CCH];
    if (!FullPath(pFirst, sFirst, _countof(sFirst)))
        return 0;
    WCHAR* pszFiles = new WCHAR[LIST_CMD_CCH];
    if (pszFiles == NULL)
        return 0;
    pszFiles[0] = 0;
    int nLead = SafeFormat(pszCmd, cchCmd, L"\"%s\" ", m_sEditor);
    size_t nFiles = 0;
    int nTaken = 0;
    for (const CFileNode* pFile = pFirst; pFile != NULL && (size_t)nLead + 1 < cchCmd; pFile = pFile->m_pNext)
    {
        // Each file that fits is tried in the whole line: %F may stand more than once.
        WCHAR sFull[FULL_PATH_CCH];
        if (!FullPath(pFile, sFull, _countof(sFull)))
            break;
        const WCHAR* pszFormat = nTaken > 0 ? L" \"%s\"" : L"\"%s\"";
        int nPart = _scwprintf(pszFormat, sFull);
        if (nPart < 0 || nFiles + nPart >= LIST_CMD_CCH)
            break;
        SafeFormat(pszFiles + nFiles, LIST_CMD_CCH - nFiles, pszFormat, sFull);
        int nParam = ExpandPlaceholders(m_sParam, pszFiles, sFirst, pszCmd + nLead, cchCmd - nLead);
        if (nParam < 0 || nLead + nParam > nLimit)
        {
            pszFiles[nFiles] = 0;
            break;
        }
        nFiles += nPart;
        nTaken++;
    }
    if (nTaken > 0)
        ExpandPlaceholders(m_sParam, pszFiles, sFirst, pszCmd + nLead, cchCmd - nLead);
    else
        pszCmd[0] = 0;
    delete[] pszFiles;
    return nTaken;
}

const CFileNode* CFileGroup::BuildListStart(const CFileNode* pFirst, WCHAR* pszCmd, size_t cchCmd, int nLimit,
                                            WCHAR* pszDir, size_t cchDir, int* pnTaken) const
{
    pszCmd[0] = 0;
    pszDir[0] = 0;
    *pnTaken = 0;
    if (pFirst == NULL)
        return NULL;
    int nTaken = 0;
    if (!HasFilePlaceholder(m_sParam))
    {
        int nLen = BuildListLead(pszCmd, cchCmd);
        AppendListFilesFrom(pFirst, pszCmd, cchCmd, nLen, nLimit, &nTaken);
    }
    else
        nTaken = BuildTemplateList(pFirst, pszCmd, cchCmd, nLimit);
    if (nTaken == 0)
    {
        pszCmd[0] = 0;
        return pFirst->m_pNext;
    }
    BuildStartDir(pFirst, pszDir, cchDir);
    *pnTaken = nTaken;
    const CFileNode* pNext = pFirst;
    for (int i = 0; i < nTaken && pNext != NULL; i++)
        pNext = pNext->m_pNext;
    return pNext;
}

// Starts one editor with Zorvel's environment, in pszDir or without one in Zorvel's current
// directory; keeps its process handle (or none, when the shell gave none) in place of the one
// phLast held. False when it did not start: the user was told why, or refused the elevation.
bool CFileGroup::StartEditor(WCHAR* pszCommand, const WCHAR* pszDir, CHandle* phLast)
{
    if (pszDir != NULL && pszDir[0] != 0)
    {
        DebugLog(L"start folder=[%s]\n", pszDir);
        DWORD nAttributes = GetFileAttributesW(pszDir);
        if (nAttributes == INVALID_FILE_ATTRIBUTES || !(nAttributes & FILE_ATTRIBUTE_DIRECTORY))
        {
            // The files still open; the editor starts where it would without the key.
            DebugLog(L"start folder is no folder: Zorvel's is taken\n");
            pszDir = NULL;
        }
    }
    else
        pszDir = NULL;
    HANDLE hProcess = NULL;
    int nResult = StartProgram(m_sEditor, pszCommand, pszDir, &hProcess);
    DWORD nError = GetLastError();
    ZPROFILE_SUMS(L"editor started:");
    if (nResult == LAUNCH_STARTED)
    {
        m_nStarted++;
        phLast->Attach(hProcess);
        return true;
    }
    if (nResult == LAUNCH_FAILED)
        ReportLaunchFailure(g_hHostWnd, m_sEditor, nError);
    return false;
}

HANDLE CFileGroup::Execute()
{
    DebugLog(L"Execute\n");
    m_nStarted = 0;
    if (m_pFiles == NULL)
        return NULL;
    // A 64-bit editor sees System32 as the file manager does and gets its paths as they are; a
    // 32-bit one is redirected as Zorvel is. The shell's "open" looks the file up in this process,
    // and starts the program of the association from here, through the same redirection.
    m_bSysnativeFiles = m_bNativeSystemPaths && (m_nShellOpen != 0 || Is32BitProgram(m_sEditor));
    if (m_nShellOpen != 0)
        return ShellOpenEach();
    if (m_sEditor[0] == 0)
        return NULL;
    DebugLog(L"mode = %d\n", (int)m_nMode);
    return m_nMode == 0 ? ExecuteEach() : ExecuteList();
}

HANDLE CFileGroup::ShellOpenEach()
{
    SHELLEXECUTEINFOW sei;
    ZeroMemory(&sei, sizeof(sei));
    sei.cbSize = sizeof(sei);
    // Zorvel may end right after the last call: the shell finishes its work first.
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    sei.lpVerb = L"open";
    sei.nShow = SW_SHOW;
    CHandle hLast;
    for (CFileNode* pFile = m_pFiles; pFile != NULL; pFile = pFile->m_pNext)
    {
        DebugLog(L"path=[%s] file=[%s]\n", m_pszDir, pFile->m_sFile);
        WCHAR sNative[LONG_PATH_CCH];
        const WCHAR* pszDir = NULL;
        const WCHAR* pszFile = NULL;
        if (!FileParts(pFile, sNative, &pszDir, &pszFile))
            continue;
        // The Sysnative form is a whole path; the working folder stays the file manager's,
        // a name that exists in either view.
        sei.lpFile = pszFile;
        sei.lpDirectory = m_pszDir;
        WCHAR sShortFile[MAX_PATH];
        WCHAR sShortDir[MAX_PATH];
        if (ShellForm(pFile, sShortFile) == SHELL_FORM_SHORT)
        {
            // The working folder too: one past the current-directory limit would fail the call.
            sei.lpFile = sShortFile;
            if (wcslen(m_pszDir) >= MAX_PATH)
                sei.lpDirectory = ShellPathForm(m_pszDir, sShortDir, _countof(sShortDir)) ? sShortDir : NULL;
            DebugLog(L"shell file=[%s] dir=[%s]\n", sShortFile, sei.lpDirectory ? sei.lpDirectory : L"");
        }
        sei.hProcess = NULL;
        if (!g_launchCalls.pfnShellExecuteExW(&sei))
            return NULL;   // the holder closes the last editor's handle
        m_nStarted++;
        AllowShellForeground(sei.hProcess);
        hLast.Attach(sei.hProcess);
    }
    return hLast.Detach();
}

HANDLE CFileGroup::ExecuteEach()
{
    CHandle hLast;
    // Too big for the stack; Zorvel starts its editors from one thread, one group at a time.
    static WCHAR s_sCommand[EACH_CMD_CCH];
    WCHAR sDir[PATH_CCH];
    for (CFileNode* pFile = m_pFiles; pFile != NULL; pFile = pFile->m_pNext)
    {
        DebugLog(L"path=[%s] file=[%s]\n", m_pszDir, pFile->m_sFile);
        if (BuildFileStart(pFile, s_sCommand, _countof(s_sCommand), sDir, _countof(sDir)) < 0)
        {
            DebugLog(L"command too long, file skipped\n");
            continue;
        }
        DebugLog(L"command=[%s]\n", s_sCommand);
        // The program that failed for one file fails for the next: one message is enough.
        if (!StartEditor(s_sCommand, sDir, &hLast))
            break;
        DebugLog(L"1 run CreateProcess!\n");
    }
    return hLast.Detach();
}

// Files past one command line go to the same editor started again, never a file split: an editor
// that keeps one instance takes them into its window, another opens a second one.
HANDLE CFileGroup::ExecuteList()
{
    WCHAR* pszCommand = new WCHAR[LIST_CMD_CCH];
    if (pszCommand == NULL)
        return NULL;
    if (!HasFilePlaceholder(m_sParam))
    {
        BuildListLead(pszCommand, LIST_CMD_CCH);
        DebugLog(L"0 scommand=[%s]\n", pszCommand);
    }
    CHandle hLast;
    WCHAR sDir[PATH_CCH];
    int nStart = 0;
    const CFileNode* pFile = m_pFiles;
    while (pFile != NULL)
    {
        int nTaken = 0;
        const CFileNode* pNext =
            BuildListStart(pFile, pszCommand, LIST_CMD_CCH, LIST_CMD_LIMIT, sDir, _countof(sDir), &nTaken);
        if (nTaken == 0)
            DebugLog(L"command too long, file skipped: [%s]\n", pFile->m_sFile);
        else
        {
            nStart++;
            if (nStart > 1 || pNext != NULL)
                DebugLog(L"command line %d of the group: %d files\n", nStart, nTaken);
            DebugLog(L"f scommand=[%s]\n", pszCommand);
            if (!StartEditor(pszCommand, sDir, &hLast))
                break;
            DebugLog(L"2 run CreateProcess!\n");
        }
        pFile = pNext;
    }
    delete[] pszCommand;
    return hLast.Detach();
}
