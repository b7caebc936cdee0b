// The records of one start's selection: file groups by extension, the resolution of each
// group's editor, and the launching of the editors.
#include "filegroup.h"
#include "config.h"
#include "globals.h"
#include "handlescope.h"
#include "language.h"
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
    DebugLog(L"get mode = %d  index=%d\n", (int)m_nMode, nIndex);
    return 1;
}

// ---- Launching ----

bool CFileGroup::FileParts(const CFileNode* pFile, WCHAR* pszNative, const WCHAR** ppszDir, const WCHAR** ppszFile) const
{
    *ppszDir = m_pszDir;
    *ppszFile = pFile->m_sFile;
    if (!m_bSysnativeFiles)
        return true;
    WCHAR sPath[PATH_CCH];
    if (wcslen(m_pszDir) + wcslen(pFile->m_sFile) + 1 > _countof(sPath))
        return true;   // longer than AddFile lets a path be: never one it mapped
    SafeFormat(sPath, _countof(sPath), L"%s%s", m_pszDir, pFile->m_sFile);
    int nForm = SysnativeFormHere(sPath, pszNative, PATH_CCH);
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
    WCHAR sNative[PATH_CCH];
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
    int nTaken = 0;
    for (const CFileNode* pFile = m_pFiles; pFile != NULL; pFile = pFile->m_pNext)
    {
        WCHAR sNative[PATH_CCH];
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

// Starts one editor with Zorvel's environment and current directory; keeps its process handle in
// place of the one phLast held.
static void StartEditor(WCHAR* pszCommand, CHandle* phLast)
{
    STARTUPINFOW si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof(pi));
    BOOL bStarted = CreateProcessW(NULL, pszCommand, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    DWORD nError = bStarted ? 0 : GetLastError();
    ZPROFILE_SUMS(L"editor started:");
    if (bStarted)
    {
        CloseHandle(pi.hThread);
        phLast->Attach(pi.hProcess);
    }
    else
        DebugLog(L"CreateProcess error %d\n", (int)nError);
}

HANDLE CFileGroup::Execute()
{
    DebugLog(L"Execute\n");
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
    sei.fMask = SEE_MASK_NOCLOSEPROCESS;
    sei.lpVerb = L"open";
    sei.nShow = SW_SHOW;
    sei.lpDirectory = m_pszDir;
    CHandle hLast;
    for (CFileNode* pFile = m_pFiles; pFile != NULL; pFile = pFile->m_pNext)
    {
        DebugLog(L"path=[%s] file=[%s]\n", m_pszDir, pFile->m_sFile);
        WCHAR sNative[PATH_CCH];
        const WCHAR* pszDir = NULL;
        const WCHAR* pszFile = NULL;
        if (!FileParts(pFile, sNative, &pszDir, &pszFile))
            continue;
        // The Sysnative form is a whole path; the working folder stays the file manager's,
        // a name that exists in either view.
        sei.lpFile = pszFile;
        sei.hProcess = NULL;
        if (!ShellExecuteExW(&sei))
            return NULL;   // the holder closes the last editor's handle
        hLast.Attach(sei.hProcess);
    }
    return hLast.Detach();
}

HANDLE CFileGroup::ExecuteEach()
{
    CHandle hLast;
    WCHAR sCommand[EACH_CMD_CCH];
    for (CFileNode* pFile = m_pFiles; pFile != NULL; pFile = pFile->m_pNext)
    {
        DebugLog(L"path=[%s] file=[%s]\n", m_pszDir, pFile->m_sFile);
        if (BuildFileCommand(pFile, sCommand, _countof(sCommand)) < 0)
        {
            DebugLog(L"command too long, file skipped\n");
            continue;
        }
        DebugLog(L"command=[%s]\n", sCommand);
        StartEditor(sCommand, &hLast);
        DebugLog(L"1 run CreateProcess!\n");
    }
    return hLast.Detach();
}

HANDLE CFileGroup::ExecuteList()
{
    WCHAR* pszCommand = new WCHAR[LIST_CMD_CCH];
    if (pszCommand == NULL)
        return NULL;
    int nLen = BuildListLead(pszCommand, LIST_CMD_CCH);
    DebugLog(L"0 scommand=[%s]\n", pszCommand);
    int nTaken = 0;
    AppendListFiles(pszCommand, LIST_CMD_CCH, nLen, LIST_CMD_LIMIT, &nTaken);
    int nFiles = 0;
    for (CFileNode* pFile = m_pFiles; pFile != NULL; pFile = pFile->m_pNext)
        nFiles++;
    if (nTaken < nFiles)
        DebugLog(L"command line full: only the first %d of %d files taken\n", nTaken, nFiles);
    DebugLog(L"f scommand=[%s]\n", pszCommand);
    CHandle hLast;
    StartEditor(pszCommand, &hLast);
    DebugLog(L"2 run CreateProcess!\n");
    delete[] pszCommand;
    return hLast.Detach();
}
