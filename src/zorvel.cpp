// Process entry, command-line classification and run-mode decision.
#include "zorvel.h"
#include "commander.h"
#include "config.h"
#include "dialogsettings.h"
#include "hostwnd.h"
#include "language.h"
#include "menuex.h"
#include "options.h"
#include "pathutil.h"
#include "preload.h"
#include "resource.h"
#include "utility.h"
#include "waitwindow.h"
#include <wchar.h>

HINSTANCE g_hInst = NULL;

// The relative form keeps the file name apart from the directory buffer.
static WCHAR s_sRelativeFile[PATH_CCH];

// Whether the directory and its closing backslash fit the directory buffer.
static bool FitsWithBackslash(const WCHAR* pszDir)
{
    return wcslen(pszDir) + 2 <= LONG_PATH_CCH;
}

// A directory cut to the buffer would name another folder: it is refused like any other path
// too long for Zorvel's buffers.
static int RefuseLongDirectory(const WCHAR* pszDir, WCHAR* sPath)
{
    DebugLog(L"Directory too long [%s]\n", pszDir);
    sPath[0] = 0;
    return CMD_TYPE_INVALID;
}

// A directory in long form with its backslash: CMD_TYPE_TEMPFILE inside the folder "\_tc\" of
// %TEMP% (or below it), else CMD_TYPE_FILE.
static int ClassifyDirectory(const WCHAR* sPath)
{
    WCHAR sTemp[PATH_CCH];
    DWORD nTemp = ExpandEnvironmentStringsW(L"%TEMP%", sTemp, _countof(sTemp));
    if (nTemp == 0 || nTemp > _countof(sTemp))
    {
        sTemp[0] = 0;
        DebugLog(L"Error tempPath [%s]\n", sTemp);
        return CMD_TYPE_FILE;
    }
    int nTempLen = (int)nTemp - 1;
    // Windows often gives TEMP in 8.3 form (a profile name that is long or has a blank), while the
    // directory is in long form: compare both long. A TEMP that cannot be converted stays as given.
    WCHAR sLongTemp[PATH_CCH];
    DWORD nLong = GetLongPathNameW(sTemp, sLongTemp, _countof(sLongTemp));
    if (nLong > 0 && nLong < _countof(sLongTemp))
        nTempLen = SafeCopy(sTemp, _countof(sTemp), sLongTemp);
    DebugLog(L"pPath [%s] tempPath [%s] tempLen %d\n", sPath, sTemp, nTempLen);
    if (nTempLen > 0 && _wcsnicmp(sPath, sTemp, nTempLen) == 0)
    {
        int nSkip = (sTemp[nTempLen - 1] == L'\\') ? 1 : 0;
        const WCHAR* pszMarker = L"\\_tc\\" + nSkip;
        int nMarkerLen = 5 - nSkip;
        const WCHAR* pszRest = sPath + nTempLen;
        DebugLog(L"longPath [%s] tempPath [%s] tempLen %d\n", pszRest, pszMarker, nMarkerLen);
        if (_wcsnicmp(pszRest, pszMarker, nMarkerLen) == 0)
        {
            DebugLog(L"CMD_TYPE_TEMPFILE\n");
            return CMD_TYPE_TEMPFILE;
        }
    }
    DebugLog(L"CMD_TYPE_FILE\n");
    return CMD_TYPE_FILE;
}

// "D:\dir\file": the directory in long form (cut off the text) and the file name within it.
static int ClassifyAbsolute(WCHAR* pCmdLine, WCHAR* sPath, WCHAR** ppFile)
{
    WCHAR* pSlash = wcsrchr(pCmdLine, L'\\');
    if (pSlash == NULL)
        return CMD_TYPE_INVALID;   // "D:name" has no directory
    *pSlash = 0;
    WCHAR* pFile = pSlash + 1;
    *ppFile = pFile;
    DebugLog(L"pFile=%s\n", pFile);
    DebugLog(L"sdir [%s]\n", pCmdLine);
    // A long form is no shorter than its directory: one that does not fit is refused before the
    // conversion, which is not to be trusted with a path far past the buffer.
    if (!FitsWithBackslash(pCmdLine))
        return RefuseLongDirectory(pCmdLine, sPath);

    DWORD nLong = GetLongPathNameAnyLength(pCmdLine, sPath, LONG_PATH_CCH);
    if (nLong == 0 || nLong >= LONG_PATH_CCH)
    {
        if (nLong == 0)
            DebugLog(L"GetLongPathName Error [%s] to [%s] maybe use folder protect!\n", pCmdLine, sPath);
        SafeCopy(sPath, LONG_PATH_CCH, pCmdLine);
    }
    else if (!FitsWithBackslash(sPath))
        return RefuseLongDirectory(sPath, sPath);
    size_t nLen = wcslen(sPath);
    sPath[nLen] = L'\\';
    sPath[nLen + 1] = 0;
    return ClassifyDirectory(sPath);
}

// A name relative to the current directory that names an existing file.
static int ClassifyRelative(const WCHAR* pCmdLine, WCHAR* sPath, WCHAR** ppFile)
{
    DWORD nCur = GetCurrentDirectoryW(PATH_CCH, sPath);
    if (nCur == 0 || nCur >= PATH_CCH)
    {
        sPath[0] = 0;
        return CMD_TYPE_INVALID;
    }
    DebugLog(L"CurrentDirectory [%s] pCmdLine [%s]\n", sPath, pCmdLine);
    SafeFormat(sPath + nCur, PATH_CCH - nCur, L"\\%s", pCmdLine);

    DWORD nAttr = GetFileAttributesW(sPath);
    if (nAttr == INVALID_FILE_ATTRIBUTES || (nAttr & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return CMD_TYPE_INVALID;

    WCHAR* pFile = wcsrchr(sPath, L'\\');
    if (!ZASSERT(pFile != 0))
        return CMD_TYPE_INVALID;
    SafeCopy(s_sRelativeFile, _countof(s_sRelativeFile), pFile + 1);
    pFile[1] = 0;
    *ppFile = s_sRelativeFile;
    DebugLog(L"CurrentDirectory [%s] [%s]\n", sPath, s_sRelativeFile);
    return CMD_TYPE_RELATIVEFILE;
}

int ParseCommandLine(WCHAR** ppCmdLine, WCHAR* sPath, WCHAR** ppFile)
{
    WCHAR* pCmdLine = ppCmdLine ? *ppCmdLine : NULL;
    if (!ZASSERT(pCmdLine != 0) || !ZASSERT(sPath != 0) || !ZASSERT(ppFile != 0))
        return CMD_TYPE_INVALID;
    sPath[0] = 0;
    *ppFile = NULL;

    DebugLog(L"pCmdLine1 [%s]\n", pCmdLine);
    if (pCmdLine[0] == L'"')
    {
        pCmdLine++;
        *ppCmdLine = pCmdLine;
        WCHAR* pQuote = wcschr(pCmdLine, L'"');
        if (pQuote == NULL)
            return CMD_TYPE_INVALID;
        *pQuote = 0;   // whatever follows the closing quote is ignored
    }
    DebugLog(L"pCmdLine2 [%s]\n", pCmdLine);

    if (pCmdLine[0] != 0 && pCmdLine[1] == L':')
        return ClassifyAbsolute(pCmdLine, sPath, ppFile);
    return ClassifyRelative(pCmdLine, sPath, ppFile);
}

bool IsForegroundMode(int nRunMode, int nHeldKeys)
{
    int nFore = RunModeForeKeys(nRunMode);
    return nFore == nHeldKeys || (nFore & nHeldKeys) != 0;
}

static void CloseMutex()
{
    if (g_hMutex != NULL)
    {
        CloseHandle(g_hMutex);
        g_hMutex = NULL;
    }
}

// Takes the named mutex; false when it cannot be made or another instance holds it.
static bool TakeInstanceMutex()
{
    g_hMutex = CreateMutexW(NULL, FALSE, L"Zorvel");
    if (g_hMutex == NULL || GetLastError() == ERROR_ALREADY_EXISTS)
    {
        DebugLog(L"One instance is running!\n");
        return false;
    }
    return true;
}

// Started without a usable command line: tell the user how Zorvel is meant to be started.
static void ShowStartHint()
{
    CreateHostWindow(SW_HIDE);
    MsgBox(g_hHostWnd, MB_ICONINFORMATION, L"%s", GetLangString(IDS_MSG_USE_F4));
    CDialogSettings dlg(IDD_SETTINGS, g_hHostWnd);
    dlg.ShowModal();
    DebugLog(L"CMD_TYPE_INVALID\n");
}

// The single file of a temporary or relative command line, else the file manager's selection.
static int ReadSelectionOf(CCommander* pCommander, int nType, const WCHAR* pFile)
{
    if (nType == CMD_TYPE_TEMPFILE || nType == CMD_TYPE_RELATIVEFILE)
    {
        DebugLog(L"CMD_TYPE_TEMPFILE type=%d\n", nType);
        return pCommander->ReadSelection(pFile);
    }
    DebugLog(L"CMD_TYPE_FILE\n");
    return pCommander->ReadSelection(NULL, pFile);
}

static int ReadRunMode()
{
    CIniConfig config;
    return GetOptionRunMode(&config);
}

// A temporary file's editor may live long: Zorvel frees what it holds, then waits for it, or for
// the user where it cannot tell when the editor is done with the file.
static void ReleaseAndWait(CCommander* pCommander, HANDLE hProcess, int nStarted, const WCHAR* pszFile)
{
    POINT ptNear = pCommander->m_ptMenu;
    RECT rcLine = pCommander->m_rcLine;
    delete pCommander;
    if (g_pMenu != NULL)
    {
        delete g_pMenu;
        g_pMenu = NULL;
    }
    if (g_hHostWnd != NULL)
    {
        DestroyWindow(g_hHostWnd);
        g_hHostWnd = NULL;
    }
    SetProcessWorkingSetSize(GetCurrentProcess(), (SIZE_T)-1, (SIZE_T)-1);
    WaitForEditor(hProcess, nStarted, pszFile, ptNear, &rcLine);
}

int ZorvelMain(HINSTANCE hInstance, WCHAR* pszCmdLine)
{
    g_hInst = hInstance;
    KeepDebugLogOpen(true);
    ZPROFILE(L"main");
    // The physical state at start: this fresh thread has seen no input of its own yet.
    int nEsc = GetAsyncKeyState(VK_ESCAPE) & 0x8000;
    int nCaps = GetAsyncKeyState(VK_CAPITAL) & 0x8000;
    if (!TakeInstanceMutex())
        return 0;

    static WCHAR sEmpty[1] = L"";
    WCHAR* pCmdLine = pszCmdLine ? pszCmdLine : sEmpty;
    DebugLog(L"\n\nZorvel start -----------------------------------------\n");
    DebugLog(L"lpCmdLine[%s]\n", pCmdLine);
    int nRunMode = ReadRunMode();
    int nHeld = (nEsc ? 1 : 0) + (nCaps ? 2 : 0);
    bool bForeground = IsForegroundMode(nRunMode, nHeld);
    // The menu's window and title item need the program's icon and shell32, whose loads take
    // about as long as reading the command line's folder and the selection, which mostly wait
    // for the file system and the file manager: both at once.
    if (bForeground)
        StartMenuPreload();

    WCHAR sPath[LONG_PATH_CCH];
    WCHAR* pFile = NULL;
    int nType = ParseCommandLine(&pCmdLine, sPath, &pFile);
    DebugLog(L"Parsed lpCmdLine[%s] sPath[%s] File[%s]\n", pCmdLine, sPath, pFile ? pFile : L"");
    if (nType == CMD_TYPE_INVALID)
    {
        ShowStartHint();
        return 0;
    }

    CCommander* pCommander = new CCommander(sPath);
    if (pCommander == NULL)
    {
        DebugLog(L"No memory for the commander\n");
        CloseMutex();
        return 0;
    }
    if (!ReadSelectionOf(pCommander, nType, pFile))
        return 0;

    DebugLog(L"nFore=%d %d %d %d\n", RunModeForeKeys(nRunMode), nEsc, nCaps, nHeld);
    if (!pCommander->Dispatch(bForeground))
    {
        CloseMutex();
        return 0;
    }

    int nStarted = 0;
    HANDLE hProcess = pCommander->ExecuteAll(&nStarted);
    CloseMutex();
    DebugLog(L"Type=%d process=%d\n", nType, (int)(INT_PTR)hProcess);
    if (nType == CMD_TYPE_TEMPFILE)
        ReleaseAndWait(pCommander, hProcess, nStarted, pFile);
    return 0;
}
