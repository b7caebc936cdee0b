// The file manager's selection: reading its focused list, file groups by extension,
// choosing each group's editor and launching the editors.
#include "commander.h"
#include "config.h"
#include "globals.h"
#include "handlescope.h"
#include "hostwnd.h"
#include "language.h"
#include "menuex.h"
#include "options.h"
#include "pathutil.h"
#include "workarea.h"
#include <wchar.h>

// ---- The commander ----

CCommander::CCommander(const WCHAR* pszDir)
{
    m_pFirstGroup = NULL;
    m_sDir[0] = 0;
    m_ptMenu.x = 0;
    m_ptMenu.y = 0;
    SetRectEmpty(&m_rcLine);
    m_hListBox = NULL;
    m_nAutoSelected = -1;
    m_bNativeSystemPaths = false;
    if (!ZASSERT(pszDir != 0))
        return;
    ZASSERT(pszDir[0] != L'"' && pszDir[0] != 0 && pszDir[1] == L':');
    DebugLog(L"CCommander sdir[%s]\n", pszDir);
    SafeCopy(m_sDir, _countof(m_sDir), pszDir);
}

CCommander::~CCommander()
{
    delete m_pFirstGroup;
}

// A 32-bit Zorvel under the 64-bit file manager sees another "Program Files" and System32 than the
// file manager does, which explains editor paths that work there and not here: say so in the log.
// True in that case: the file manager's System32 paths then name the native folder.
static bool IsUnderNativeFileManager(HWND hFileManager)
{
    BOOL bOwnWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &bOwnWow64) || !bOwnWow64)
        return false;   // a 64-bit Zorvel, or 32-bit Windows
    DWORD nPid = 0;
    GetWindowThreadProcessId(hFileManager, &nPid);
    CHandle hProcess(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, nPid));
    if (!hProcess.IsValid())
        return false;
    BOOL bWow64 = TRUE;
    bool bNative = IsWow64Process(hProcess, &bWow64) && !bWow64;
    if (bNative)
        DebugLog(L"32-bit Zorvel under a 64-bit file manager\n");
    return bNative;
}

HWND CCommander::GetFocusedListBox(bool* pbNativeSystemPaths)
{
    HWND hForeground = GetForegroundWindow();
    if (hForeground == NULL)
        return NULL;
    WCHAR sClass[NAME_CCH];
    if (GetClassNameW(hForeground, sClass, _countof(sClass)) == 0 || wcscmp(sClass, L"TTOTAL_CMD") != 0)
        return NULL;
    bool bNative = IsUnderNativeFileManager(hForeground);
    if (pbNativeSystemPaths != NULL)
        *pbNativeSystemPaths = bNative;
    DWORD nThread = GetWindowThreadProcessId(hForeground, NULL);
    DWORD nOwnThread = GetCurrentThreadId();
    if (!AttachThreadInput(nOwnThread, nThread, TRUE))
        return NULL;
    HWND hFocus = GetFocus();
    AttachThreadInput(nOwnThread, nThread, FALSE);
    return hFocus;
}

// The text of one list line in a heap buffer of its own size: LB_GETTEXT writes the whole line
// whatever the buffer, and a file name with its columns easily passes 260 units.
// Null when the line cannot be read; the caller frees it with delete[].
static WCHAR* ReadListLine(HWND hList, int nIndex)
{
    LRESULT nLen = SendMessageW(hList, LB_GETTEXTLEN, (WPARAM)nIndex, 0);
    if (nLen == LB_ERR || nLen < 0)
        return NULL;
    // Never smaller than a path buffer: FetchFileName and AddFile work in place on it.
    size_t cch = (size_t)nLen + 1 < PATH_CCH ? PATH_CCH : (size_t)nLen + 1;
    WCHAR* pszLine = new WCHAR[cch];
    if (pszLine == NULL)
        return NULL;
    pszLine[0] = 0;
    LRESULT nGot = SendMessageW(hList, LB_GETTEXT, (WPARAM)nIndex, (LPARAM)pszLine);
    if (nGot == LB_ERR || nGot < 0)
    {
        delete[] pszLine;
        return NULL;
    }
    pszLine[(size_t)nGot < cch ? (size_t)nGot : cch - 1] = 0;
    return pszLine;
}

int CCommander::ReadSelection(const WCHAR* pszFile, const WCHAR* pszCommandFile)
{
    HWND hList = GetFocusedListBox(&m_bNativeSystemPaths);
    if (hList == NULL)
        return ReadWithoutList(pszFile != NULL ? pszFile : pszCommandFile);
    int nSelCount = 0;
    int nCurrent = GetCurrentLine(hList, &nSelCount);
    WCHAR* pszCurrent = NULL;
    if (pszFile == NULL && pszCommandFile != NULL)
    {
        // Read once here, for this check and for the list's lines: every message to the file
        // manager waits for its thread.
        pszCurrent = nCurrent >= 0 ? ReadListLine(hList, nCurrent) : NULL;
        if (pszCurrent == NULL || pszCurrent[0] == 0)
        {
            // The focus is not on a file list (the file manager's frame or another of its
            // controls has it), or the list went away: nothing tells which lines are meant, but
            // the command line names the file that F4 was pressed on. Nothing more is sent to
            // that window.
            delete[] pszCurrent;
            DebugLog(L"The current line cannot be read: only [%s] of the command line is taken\n", pszCommandFile);
            GetCursorPos(&m_ptMenu);
            AddGivenFile(pszCommandFile);
            return 1;
        }
        if (!IsCommandFileOnLine(pszCurrent, GetWindowLongPtrW(hList, GWL_STYLE), pszCommandFile))
        {
            // The file manager's new-file command, or F4 on a file its list does not show at the
            // caret: the command line's file is meant, not the lines. The menu still opens at the
            // current line, which is left unselected: it is not the file's.
            delete[] pszCurrent;
            DebugLog(L"F4 not from the current line: only [%s] of the command line is taken\n", pszCommandFile);
            PlaceMenu(hList, nCurrent);
            AddGivenFile(pszCommandFile);
            return 1;
        }
    }
    SelectCurrentLine(hList, nSelCount, nCurrent);
    PlaceMenu(hList, nCurrent);

    if (pszFile != NULL)
    {
        // The single file of the command line; a private copy, since AddFile cuts it in place.
        WCHAR sFile[PATH_CCH];
        SafeCopy(sFile, _countof(sFile), pszFile);
        AddFile(sFile);
        return 1;
    }
    return AddListLines(hList, nSelCount, nCurrent, pszCurrent);
}

// The process's top-level window of the class, null when it has none.
static HWND TopLevelWindowOf(const WCHAR* pszClass, DWORD nPid)
{
    for (HWND h = FindWindowExW(NULL, NULL, pszClass, NULL); h != NULL; h = FindWindowExW(NULL, h, pszClass, NULL))
    {
        DWORD nOwner = 0;
        GetWindowThreadProcessId(h, &nOwner);
        if (nOwner == nPid)
            return h;
    }
    return NULL;
}

int CCommander::ReadWithoutList(const WCHAR* pszGiven)
{
    HWND hForeground = GetForegroundWindow();
    DWORD nPid = 0;
    if (hForeground != NULL)
        GetWindowThreadProcessId(hForeground, &nPid);
    if (nPid != 0 && nPid != GetCurrentProcessId() && TopLevelWindowOf(L"Zorvel", nPid) != NULL)
    {
        // A second F4 that the file manager took while the first Zorvel's menu or dialog came
        // up: that one is in front and waits for the user. A message box or any activation from
        // here would end its menu mode, so this start shows nothing and touches no window.
        DebugLog(L"Another Zorvel is in front: this start ends quietly\n");
        return 0;
    }
    HWND hFileManager = nPid != 0 ? TopLevelWindowOf(L"TTOTAL_CMD", nPid) : NULL;
    if (hFileManager != NULL && pszGiven != NULL)
    {
        // F4 in the file manager's viewer, search results or another of its windows: there is
        // no file line, only the file that F4 was pressed on.
        m_bNativeSystemPaths = IsUnderNativeFileManager(hFileManager);
        DebugLog(L"F4 from another window of the file manager: only [%s] of the command line is taken\n", pszGiven);
        GetCursorPos(&m_ptMenu);
        AddGivenFile(pszGiven);
        return 1;
    }
    MsgBox(g_hHostWnd, MB_ICONERROR, L"%s", GetLangString(IDS_MSG_USE_F4));
    return 0;
}

// The line with the focus rectangle, or the caret line when nothing is selected.
int CCommander::GetCurrentLine(HWND hList, int* pnSelCount)
{
    int nSelCount = (int)SendMessageW(hList, LB_GETSELCOUNT, 0, 0);
    if (nSelCount < 0)
        nSelCount = 0;   // a single-selection list answers LB_ERR
    *pnSelCount = nSelCount;
    return (int)SendMessageW(hList, nSelCount != 0 ? LB_GETCURSEL : LB_GETCARETINDEX, 0, 0);
}

void CCommander::SelectCurrentLine(HWND hList, int nSelCount, int nCurrent)
{
    // Index -1 would select every line (and deselecting it later, every line again).
    if (nSelCount != 0 || nCurrent < 0)
        return;
    SendMessageW(hList, LB_SETSEL, TRUE, (LPARAM)nCurrent);
    m_hListBox = hList;
    m_nAutoSelected = nCurrent;
}

void CCommander::PlaceMenu(HWND hList, int nCurrent)
{
    CIniConfig config;
    if (GetOptionPosition(&config) == POSITION_MOUSE)
    {
        GetCursorPos(&m_ptMenu);
        return;
    }
    RECT rcItem = {0, 0, 0, 0};
    RECT rcList = {0, 0, 0, 0};
    SendMessageW(hList, LB_GETITEMRECT, (WPARAM)nCurrent, (LPARAM)&rcItem);
    // The item rectangle is in the file manager's units: the list's rectangle is taken in the
    // same, and the point made of both is converted once into Zorvel's (a file manager that
    // scales per monitor on a monitor of another scale than the system's sees other pixels).
    ForeignUnits units;
    GetForeignWindowRect(hList, &rcList, &units);
    POINT ptMenu = {rcItem.left + rcList.left + (rcItem.right - rcItem.left) / 4, rcItem.bottom + rcList.top};
    POINT ptLineTop = {rcItem.left + rcList.left, rcItem.top + rcList.top};
    POINT ptLineEnd = {rcItem.right + rcList.left, ptMenu.y};
    if (units.nFromDpi != units.nToDpi && units.nFromDpi != 0 && units.nToDpi != 0)
        DebugLog(L"The file list counts %u dpi, Zorvel %u dpi\n", units.nFromDpi, units.nToDpi);
    m_ptMenu = ScaleAcrossDpi(ptMenu, &units);
    ptLineTop = ScaleAcrossDpi(ptLineTop, &units);
    ptLineEnd = ScaleAcrossDpi(ptLineEnd, &units);
    SetRect(&m_rcLine, ptLineTop.x, ptLineTop.y, ptLineEnd.x, m_ptMenu.y);
}

int CCommander::AddListLines(HWND hList, int nSelCount, int nCurrent, WCHAR* pszCurrent)
{
    if (pszCurrent == NULL)
        pszCurrent = ReadListLine(hList, nCurrent);
    DebugLog(L"current sel=%d\n", nCurrent);
    if (pszCurrent != NULL)
        AdjustDir(pszCurrent);

    LONG_PTR nStyle = GetWindowLongPtrW(hList, GWL_STYLE);
    int nResult = 1;
    if (nSelCount == 0)
    {
        DebugLog(L"current sel=%d\n", nCurrent);
        if (pszCurrent != NULL)
            AddFile(FetchFileName(pszCurrent, nStyle));
    }
    else
        nResult = AddSelectedLines(hList, nSelCount, nStyle);
    delete[] pszCurrent;
    if (nResult)
        DumpGroups();
    return nResult;
}

int CCommander::AddSelectedLines(HWND hList, int nSelCount, LONG_PTR nStyle)
{
    CIniConfig config;
    int nMax = SelectionMaxFiles(GetOptionMaxFiles(&config));
    int nTake = nSelCount;
    if (nSelCount > nMax)
    {
        if (MsgBox(g_hHostWnd, MB_ICONINFORMATION | MB_OKCANCEL, GetLangString(IDS_MSG_TOO_MANY_FILES), nMax) != IDOK)
            return 0;
        nTake = nMax;
    }
    int* pnItems = new int[nTake];
    if (pnItems == NULL)
        return 1;
    int nGot = (int)SendMessageW(hList, LB_GETSELITEMS, (WPARAM)nTake, (LPARAM)pnItems);
    for (int i = 0; i < nGot && i < nTake; i++)
    {
        WCHAR* pszLine = ReadListLine(hList, pnItems[i]);
        if (pszLine == NULL)
            continue;
        DebugLog(L"File=[%s]\n", pszLine);
        AddFile(FetchFileName(pszLine, nStyle));
        delete[] pszLine;
    }
    delete[] pnItems;
    return 1;
}

// The base folder of the list lines in pszDir (shortened in place), given the current line: 1 when
// pszDir names it (adjusted or as it was), 0 when the line's folder prefix is not the end of it.
static int FitDirToLine(WCHAR* pszDir, const WCHAR* pszCurrent, bool bLog)
{
    if (pszCurrent[0] != 0 && pszCurrent[1] == L':')
    {
        pszDir[0] = 0;   // the lines carry full paths
        return 1;
    }
    const WCHAR* pSlash = wcsrchr(pszCurrent, L'\\');
    if (pSlash == NULL)
        return 1;
    int nLen = (int)(pSlash - pszCurrent) + 1;
    int nDirLen = (int)wcslen(pszDir);
    const WCHAR* pszTail = pszDir + (nLen <= nDirLen ? nDirLen - nLen : 0);
    if (bLog)
    {
        DebugLog(L"current filename=[%s], len=%d\n", pszCurrent, nLen);
        DebugLog(L"current m_sDir=[%s], sdir2=%s\n", pszDir, pszTail);
    }
    // The base folder is the command line's folder less the line's folder prefix. When the
    // folder does not end with that prefix, no base can be derived from it: keep the folder.
    if (nLen > nDirLen ||
        CompareNoCase(pszTail, nLen, pszCurrent, nLen) != 0)
    {
        if (bLog)
            DebugLog(L"folder prefix does not match, m_sDir kept\n");
        return 0;
    }
    pszDir[nDirLen - nLen] = 0;
    return 1;
}

void CCommander::AdjustDir(const WCHAR* pszCurrent)
{
    FitDirToLine(m_sDir, pszCurrent, true);
}

// FetchFileName without its log lines.
static WCHAR* CutListLine(WCHAR* pszLine, LONG_PTR nStyle)
{
    if ((nStyle & LBS_MULTICOLUMN) != 0)
        return pszLine;
    if (wcschr(pszLine, L'<') != NULL)
        return NULL;   // "<DIR>" and the like
    WCHAR* pGreater = wcschr(pszLine, L'>');
    if (pGreater != NULL)
    {
        // '>' cannot start a file name: such a line names no file.
        if (pGreater == pszLine)
            return NULL;
        pGreater[-1] = 0;
        return pszLine;
    }
    int nBlanks = 0;
    for (size_t i = wcslen(pszLine); i-- > 1;)
    {
        if (pszLine[i] == L' ' && ++nBlanks == 4)
        {
            pszLine[i] = 0;
            break;
        }
    }
    return pszLine;
}

WCHAR* CCommander::FetchFileName(WCHAR* pszLine, LONG_PTR nStyle)
{
    if (!ZASSERT_AS(pszLine != 0, "filename != 0"))
        return NULL;
    DebugLog(L"Start FetchFileName %s\n", pszLine);
    if (CutListLine(pszLine, nStyle) == NULL)
        return NULL;
    DebugLog(L"FetchFileName finished [%s]\n", pszLine);
    return pszLine;
}

// The attributes of the file in the folder; none when the path does not fit the buffer whole: a
// cut path names another file ("name....<cut>" is "name" to the system, and its extension differs
// from the whole name's). bNativeSystem: a System32 path is looked up in the native folder, the
// one the file manager showed, under its Sysnative name (which must fit the buffer too); the
// redirection is not switched off instead, since that would also redirect every library this
// thread loads meanwhile.
static DWORD FileAttributesIn(const WCHAR* pszDir, const WCHAR* pszFile, bool bNativeSystem, bool bLog = true)
{
    WCHAR sPath[LONG_PATH_CCH];
    SafeFormat(sPath, _countof(sPath), L"%s%s", pszDir, pszFile);
    if (bLog)
        DebugLog(L"AddFile filepath[%s]\n", sPath);
    if (wcslen(pszDir) + wcslen(pszFile) + 1 > _countof(sPath))
        return INVALID_FILE_ATTRIBUTES;
    if (bNativeSystem)
    {
        WCHAR sNative[LONG_PATH_CCH];
        int nForm = SysnativeFormHere(sPath, sNative, _countof(sNative));
        if (nForm == SYSNATIVE_TOO_LONG)
            return INVALID_FILE_ATTRIBUTES;
        if (nForm == SYSNATIVE_MAPPED)
        {
            if (bLog)
                DebugLog(L"AddFile native filepath[%s]\n", sNative);
            return GetFileAttributesAnyLength(sNative);
        }
    }
    return GetFileAttributesAnyLength(sPath);
}

// Whether the file exists in the folder (a folder of that name does not count), and its name
// when trailing columns that survived FetchFileName are dropped blank by blank from the end,
// which is where the name is cut when it is found.
static bool FindListFile(const WCHAR* pszDir, WCHAR* pszFile, bool bNativeSystem, bool bLog)
{
    DWORD nAttr = FileAttributesIn(pszDir, pszFile, bNativeSystem, bLog);
    while (nAttr == INVALID_FILE_ATTRIBUTES || (nAttr & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        WCHAR* pBlank = wcsrchr(pszFile, L' ');
        if (pBlank == NULL)
            return false;
        *pBlank = 0;
        nAttr = FileAttributesIn(pszDir, pszFile, bNativeSystem, bLog);
    }
    return true;
}

// The path in its long form in pszLong (LONG_PATH_CCH units); as given when it has none (a file
// that does not exist yet, whose folder is in long form already).
static void LongForm(const WCHAR* pszPath, WCHAR* pszLong)
{
    DWORD nLong = GetLongPathNameAnyLength(pszPath, pszLong, LONG_PATH_CCH);
    if (nLong == 0 || nLong >= LONG_PATH_CCH)
        SafeCopy(pszLong, LONG_PATH_CCH, pszPath);
}

bool CCommander::IsCommandFileOnLine(const WCHAR* pszCurrent, LONG_PTR nStyle, const WCHAR* pszCommandFile)
{
    // Paths as long as the folder's: static, too big for the stack together.
    static WCHAR s_sCommand[LONG_PATH_CCH], s_sDir[LONG_PATH_CCH], s_sLine[LONG_PATH_CCH];
    static WCHAR s_sLongLine[LONG_PATH_CCH], s_sLongCommand[LONG_PATH_CCH];
    WCHAR* sCommand = s_sCommand;
    if (wcslen(m_sDir) + wcslen(pszCommandFile) + 1 > LONG_PATH_CCH)
        return true;   // too long to compare: as every F4 on a line
    SafeFormat(sCommand, LONG_PATH_CCH, L"%s%s", m_sDir, pszCommandFile);
    DWORD nAttr = FileAttributesIn(m_sDir, pszCommandFile, m_bNativeSystemPaths, false);
    if (nAttr != INVALID_FILE_ATTRIBUTES && (nAttr & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return true;   // a folder names no file: the lines are meant
    bool bCommandExists = nAttr != INVALID_FILE_ATTRIBUTES;

    WCHAR* sDir = s_sDir;
    SafeCopy(sDir, LONG_PATH_CCH, m_sDir);
    size_t cchLine = wcslen(pszCurrent) + 1;
    WCHAR* pszLine = new WCHAR[cchLine < PATH_CCH ? PATH_CCH : cchLine];
    if (pszLine == NULL)
        return true;
    SafeCopy(pszLine, cchLine, pszCurrent);
    bool bBase = FitDirToLine(sDir, pszCurrent, false) != 0;
    WCHAR* pszName = CutListLine(pszLine, nStyle);
    bool bLineFile = pszName != NULL && FindListFile(sDir, pszName, m_bNativeSystemPaths, false);
    bool bOnLine;
    if (!bLineFile)
        bOnLine = bCommandExists;   // a folder or ".." line: only a new file is surely not on it
    else if (!bBase)
        bOnLine = true;   // no base folder: the line's full path is not known
    else
    {
        WCHAR* sLine = s_sLine;
        if (wcslen(sDir) + wcslen(pszName) + 1 > LONG_PATH_CCH)
            bOnLine = true;
        else
        {
            SafeFormat(sLine, LONG_PATH_CCH, L"%s%s", sDir, pszName);
            // The same path has the same long form: only different ones (a short name on one
            // side) need the file system's look-ups, each of them slow on a network folder.
            bOnLine = CompareStringOrdinal(sLine, -1, sCommand, -1, TRUE) == CSTR_EQUAL;
            if (!bOnLine)
            {
                LongForm(sLine, s_sLongLine);
                LongForm(sCommand, s_sLongCommand);
                bOnLine = CompareStringOrdinal(s_sLongLine, -1, s_sLongCommand, -1, TRUE) == CSTR_EQUAL;
                if (!bOnLine)
                    DebugLog(L"current line [%s], command line [%s]\n", s_sLongLine, s_sLongCommand);
            }
        }
    }
    delete[] pszLine;
    return bOnLine;
}

// Whether a file of this name can be made in the folder: the folder exists and the name is one
// (no wildcard, no stream or device syntax), so that the editor gets what the user typed.
static bool CanBeNewFile(const WCHAR* pszDir, const WCHAR* pszFile)
{
    if (pszFile[0] == 0 || wcspbrk(pszFile, L"*?\"<>|:\\/") != NULL)
        return false;
    DWORD nDir = GetFileAttributesAnyLength(pszDir);
    return nDir != INVALID_FILE_ATTRIBUTES && (nDir & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CCommander::AddGivenFile(const WCHAR* pszFile)
{
    // A private copy: the name is cut in place.
    WCHAR sFile[PATH_CCH];
    SafeCopy(sFile, _countof(sFile), pszFile);
    if (wcslen(m_sDir) + wcslen(sFile) + 1 <= LONG_PATH_CCH &&
        FileAttributesIn(m_sDir, sFile, m_bNativeSystemPaths) == INVALID_FILE_ATTRIBUTES && CanBeNewFile(m_sDir, sFile))
    {
        // A new file (the file manager's command for one): the editor makes it.
        DebugLog(L"New file [%s] in [%s]\n", sFile, m_sDir);
        AddToGroup(sFile);
        return;
    }
    AddFile(sFile);
}

void CCommander::AddFile(WCHAR* pszFile)
{
    if (pszFile == NULL)
        return;
    DebugLog(L"AddFile [%s] from [%s]\n", pszFile, m_sDir);
    if (!FindListFile(m_sDir, pszFile, m_bNativeSystemPaths, true))
    {
        MsgBox(g_hHostWnd, MB_ICONERROR, L"Cannot find file [%s] in Dir [%s]\n", pszFile, m_sDir);
        return;
    }
    AddToGroup(pszFile);
}

void CCommander::AddToGroup(const WCHAR* pszFile)
{
    const WCHAR* pszExt = GetExtension(pszFile);
    DebugLog(L"Start AddFile %s\n", pszExt);
    int nGroup = 0;
    CFileGroup* pLast = NULL;
    for (CFileGroup* pGroup = m_pFirstGroup; pGroup != NULL; pGroup = pGroup->m_pNext, nGroup++)
    {
        const WCHAR* pszGroupExt = pGroup->m_sExtension ? pGroup->m_sExtension : L"";
        DebugLog(L"\tAddFile current %d, ext=%s, groupext=%s\n", nGroup, pszExt, pszGroupExt);
        // Ordinal, as the file system and the extension matcher compare: a linguistic comparison
        // follows the user's locale and takes "T\u00ADXT" or "\u00DF" for "TXT" or "ss".
        if (CompareNoCase(pszExt, pszGroupExt) == 0)
        {
            DebugLog(L"\tAddFile Found %d, ext=%s\n", nGroup, pszExt);
            pGroup->AppendFile(pszFile);
            return;
        }
        DebugLog(L"\tAddFile Not Found %d, ext=%s\n", nGroup, pszExt);
        pLast = pGroup;
    }

    CFileGroup* pNew = new CFileGroup(m_sDir, pszFile);
    if (pNew == NULL)
        return;
    pNew->m_bNativeSystemPaths = m_bNativeSystemPaths;
    if (pLast == NULL)
        m_pFirstGroup = pNew;
    else
        pLast->m_pNext = pNew;
    DebugLog(L"Not Found, add new 0x%08X\n", (unsigned)(UINT_PTR)pNew);
}

int CCommander::MergeSameEditor(CFileGroup* pGroup)
{
    if (!ZASSERT_AS(pGroup != 0, "pgroup != 0") || pGroup->m_nMode == 0)
        return 1;
    for (CFileGroup* pEarlier = m_pFirstGroup; pEarlier != NULL && pEarlier != pGroup; pEarlier = pEarlier->m_pNext)
    {
        if (wcscmp(pEarlier->m_sEditor, pGroup->m_sEditor) != 0)
            continue;
        if (pEarlier->m_pFiles == NULL)
            pEarlier->m_pFiles = pGroup->m_pFiles;
        else
        {
            CFileNode* pLast = pEarlier->m_pFiles;
            while (pLast->m_pNext != NULL)
                pLast = pLast->m_pNext;
            pLast->m_pNext = pGroup->m_pFiles;
        }
        pGroup->m_pFiles = NULL;
        break;
    }
    return 1;
}

void CCommander::DumpGroups()
{
    DebugLog(L"Start Debug List\n");
    int nGroup = 1;
    int nFile = 1;
    for (CFileGroup* pGroup = m_pFirstGroup; pGroup != NULL; pGroup = pGroup->m_pNext, nGroup++)
    {
        DebugLog(L"\tgroup=%d 0x%08X\n", nGroup, (unsigned)(UINT_PTR)pGroup);
        for (CFileNode* pFile = pGroup->m_pFiles; pFile != NULL; pFile = pFile->m_pNext, nFile++)
            DebugLog(L"\t\tfile=%d\t%s\n", nFile, pFile->m_sFile);
    }
    DebugLog(L"End Debug List\n");
}

// ---- Dispatch ----

// What a menu closed without a choice means: -1 go on with the next group, else the result.
static int OnMenuCancelled()
{
    CIniConfig config;
    int nCancelling = GetOptionCancelling(&config);
    if (nCancelling == CANCELLING_OPEN_DECIDED)
        return 1;
    if (nCancelling == CANCELLING_CANCEL_ALL)
        return 0;
    return -1;   // CANCELLING_SKIP_FILE, and any other value: skip this group
}

// Makes the host window and the menu object when they do not exist yet.
void CCommander::EnsureMenu()
{
    if (!EnsureMenuObject(m_ptMenu.x, m_ptMenu.y, &m_rcLine))
        DebugLog(L"No menu object\n");
}

// Shows the menu for the group, which fills in the editor chosen; 0 when none was chosen.
static int ChooseEditor(CFileGroup* pGroup, CMenuEx* pEditorMenu)
{
    if (!ZASSERT(pEditorMenu != 0) || !ZASSERT(pGroup->m_pFiles != 0) || !ZASSERT(pGroup->m_sExtension != 0))
        return 0;
    return pEditorMenu->ShowMainMenu(pGroup);
}

// Background mode asks the menu only for a group without a usable editor; foreground mode asks
// it for every group, and makes it before the first. Without a menu object ChooseEditor gives 0,
// as a menu closed without a choice.
int CCommander::RunGroups(bool bForeground)
{
    if (bForeground)
        EnsureMenu();
    for (CFileGroup* pGroup = m_pFirstGroup; pGroup != NULL; pGroup = pGroup->m_pNext)
    {
        if (bForeground || !pGroup->FindEditor())
        {
            if (!bForeground)
                EnsureMenu();
            if (ChooseEditor(pGroup, g_pMenu) == 0)
            {
                int nResult = OnMenuCancelled();
                if (nResult >= 0)
                    return nResult;
            }
        }
        MergeSameEditor(pGroup);
    }
    return 1;
}

int CCommander::RunBackground()
{
    return RunGroups(false);
}

int CCommander::RunForeground()
{
    return RunGroups(true);
}

int CCommander::Dispatch(bool bForeground)
{
    int nResult = bForeground ? RunForeground() : RunBackground();
    if (m_nAutoSelected >= 0 && IsWindow(m_hListBox))
        SendMessageW(m_hListBox, LB_SETSEL, FALSE, (LPARAM)m_nAutoSelected);
    return nResult;
}

HANDLE CCommander::ExecuteAll(int* pnStarted)
{
    if (pnStarted != NULL)
        *pnStarted = 0;
    if (m_pFirstGroup == NULL)
        return NO_GROUPS_HANDLE;
    CHandle hLast;
    for (CFileGroup* pGroup = m_pFirstGroup; pGroup != NULL; pGroup = pGroup->m_pNext)
    {
        HANDLE hProcess = pGroup->Execute();
        if (pnStarted != NULL)
            *pnStarted += pGroup->m_nStarted;
        // A group that starts nothing keeps the last editor that was started: the entry waits
        // on it for a temporary file.
        if (hProcess != NULL)
            hLast.Attach(hProcess);
    }
    return hLast.Detach();
}
