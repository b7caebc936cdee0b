// Helpers shared by the test programs.
#include "testsupport.h"
#include "standin.h"
#include <gtest/gtest.h>
#include "configlist.h"
#include "controls.h"
#include "utility.h"
#include <commctrl.h>
#include <shlwapi.h>
#include <stdio.h>
#include <stdlib.h>

namespace zt {

// The folder is returned with its trailing backslash, so callers append a file name directly.
std::wstring ExeDir()
{
    WCHAR s[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, s, MAX_PATH);
    std::wstring dir(s, n);
    return dir.substr(0, dir.rfind(L'\\') + 1);
}

static std::wstring TempRoot()
{
    WCHAR s[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, s);
    std::wstring root = std::wstring(s, n) + L"zorvel-tests\\";
    CreateDirectoryW(root.c_str(), NULL);
    return root;
}

// The process id separates programs running at once, and the counter separates folders within one.
// A name already taken, as by a leftover folder from an earlier process with the same id, makes
// CreateDirectoryW fail and the next number is tried.
TempDir::TempDir(const std::wstring& sHint)
{
    static LONG s_nCounter = 0;
    for (;;)
    {
        WCHAR s[64];
        swprintf(s, 64, L"%s-%lu-%ld", sHint.c_str(), GetCurrentProcessId(), InterlockedIncrement(&s_nCounter));
        std::wstring path = TempRoot() + s;
        if (CreateDirectoryW(path.c_str(), NULL))
        {
            m_sPath = path + L"\\";
            return;
        }
    }
}

TempDir::~TempDir()
{
    RemoveTree(m_sPath);
}

// Empties the folder depth first, since RemoveDirectoryW removes only empty folders. Accepts the
// path with or without a trailing backslash. Failures are not reported: a file that is still held
// open stays, and so do the folders above it.
void RemoveTree(const std::wstring& sPath)
{
    std::wstring dir = sPath;
    if (!dir.empty() && dir.back() == L'\\')
        dir.pop_back();
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = dir + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
            {
                // DeleteFileW refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(h, &fd));
        // An open search handle keeps the folder in use, so it is closed before the folder is
        // removed.
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

// Writes the bytes unchanged, replacing an existing file. A short write counts as failure.
bool WriteTextFile(const std::wstring& sPath, const std::string& sBytes)
{
    HANDLE h = CreateFileW(sPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    BOOL ok = WriteFile(h, sBytes.data(), (DWORD)sBytes.size(), &n, NULL);
    CloseHandle(h);
    return ok && n == sBytes.size();
}

bool WriteTextFileW(const std::wstring& sPath, const std::wstring& sText)
{
    // The byte-order mark of UTF-16 little-endian, followed by the characters as they lie in
    // memory: "A" becomes FF FE 41 00. The length 2 is given explicitly, and no terminator is
    // written.
    std::string bytes("\xFF\xFE", 2);
    bytes.append((const char*)sText.data(), sText.size() * sizeof(WCHAR));
    return WriteTextFile(sPath, bytes);
}

std::string ReadBytes(const std::wstring& sPath)
{
    std::string out;
    // Shares everything, so a file that another process still has open for writing can be read. A
    // file that cannot be opened gives the same empty result as an empty one.
    HANDLE h = CreateFileW(sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, NULL) && n > 0)
        out.append(buf, n);
    CloseHandle(h);
    return out;
}

std::wstring ReadLatin1(const std::wstring& sPath)
{
    std::string bytes = ReadBytes(sPath);
    std::wstring out;
    out.reserve(bytes.size());
    // Each byte becomes the character of the same value. It has to be unsigned: a signed 0xE9
    // would widen to 0xFFE9 instead of 0x00E9.
    for (unsigned char c : bytes)
        out.push_back((WCHAR)c);
    return out;
}

std::wstring ReadLogFile(const std::wstring& sPath)
{
    std::string bytes = ReadBytes(sPath);
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0)
        return ReadLatin1(sPath);
    std::wstring out(bytes.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + 3, (int)bytes.size() - 3, &out[0], (int)out.size());
    out.resize(n > 0 ? n : 0);
    return out;
}

bool FileExists(const std::wstring& sPath)
{
    // True for a folder as well as for a file.
    return GetFileAttributesW(sPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring LogPath()
{
    return L"C:\\Zorvel.log";
}

void ClearLog()
{
    DeleteFileW(LogPath().c_str());
}

LanguageFolderLock::LanguageFolderLock() : m_hMutex(CreateMutexW(NULL, FALSE, L"zorvel-tests-language-folder"))
{
    // Abandoned by a test program that ended holding it: the folder is ours now all the same.
    if (m_hMutex != NULL)
        WaitForSingleObject(m_hMutex, 60000);
}

LanguageFolderLock::~LanguageFolderLock()
{
    if (m_hMutex != NULL)
    {
        ReleaseMutex(m_hMutex);
        CloseHandle(m_hMutex);
    }
}

std::string ImageListBits(HIMAGELIST hImages, int nImage, int nStockBrush)
{
    int cx = 0, cy = 0;
    ImageList_GetIconSize(hImages, &cx, &cy);
    HDC hScreen = GetDC(NULL);
    HDC hDC = CreateCompatibleDC(hScreen);
    HBITMAP hBmp = CreateCompatibleBitmap(hScreen, cx, cy);
    HGDIOBJ hOld = SelectObject(hDC, hBmp);
    RECT rc = {0, 0, cx, cy};
    FillRect(hDC, &rc, (HBRUSH)GetStockObject(nStockBrush));
    ImageList_Draw(hImages, nImage, hDC, 0, 0, ILD_TRANSPARENT);
    std::string s;
    for (int y = 0; y < cy; y++)
        for (int x = 0; x < cx; x++)
        {
            COLORREF c = GetPixel(hDC, x, y);
            s.append((const char*)&c, sizeof(c));
        }
    SelectObject(hDC, hOld);
    DeleteObject(hBmp);
    DeleteDC(hDC);
    ReleaseDC(NULL, hScreen);
    return s;
}

BITMAPINFO Dib32Info(int cx, int cy)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

HBITMAP MakeDib32(HDC hDC, int cx, int cy, void** ppBits)
{
    BITMAPINFO bi = Dib32Info(cx, cy);
    return CreateDIBSection(hDC, &bi, DIB_RGB_COLORS, ppBits, NULL, 0);
}

void LogToOwnFile()
{
    WCHAR szTemp[MAX_PATH] = {};
    DWORD n = GetTempPathW(MAX_PATH, szTemp);
    if (n == 0 || n >= MAX_PATH)
        return;
    SafeFormat(g_szLogPath, PATH_CCH, L"%szorvel-tests.log", szTemp);
}

std::wstring ReadLog()
{
    return ReadLogFile(LogPath());
}

std::wstring ZorvelUnderTest()
{
    WCHAR s[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"ZORVEL_TEST_EXE", s, MAX_PATH);
    if (n == 0)
        return ExeDir() + L"Zorvel.exe";
    // A program that is named but cannot be had fails the test: falling back to this build's
    // own Zorvel.exe would let a run pass for a file it never started.
    if (n >= MAX_PATH)
    {
        ADD_FAILURE() << "ZORVEL_TEST_EXE is longer than MAX_PATH";
        return L"";
    }
    DWORD nAttr = GetFileAttributesW(s);
    if (nAttr == INVALID_FILE_ATTRIBUTES || (nAttr & FILE_ATTRIBUTE_DIRECTORY))
        ADD_FAILURE() << "ZORVEL_TEST_EXE names no file: " << ToUtf8(s);
    // Once per test program, so that a run's output shows which file it drove.
    static bool s_bTold = false;
    if (!s_bTold)
    {
        s_bTold = true;
        printf("Zorvel under test (ZORVEL_TEST_EXE): %s\n", ToUtf8(s).c_str());
        fflush(stdout);
    }
    return s;
}

bool Is32BitProgram(const std::wstring& sExe)
{
    DWORD nType = 0;
    return GetBinaryTypeW(sExe.c_str(), &nType) && nType == SCS_32BIT_BINARY;
}

ProgramFolder::ProgramFolder() : m_dir(L"prog")
{
    std::wstring sSource = ZorvelUnderTest();
    if (!CopyFileW(sSource.c_str(), Exe().c_str(), FALSE))
        ADD_FAILURE() << "cannot copy " << ToUtf8(sSource) << " into the program folder: error " << GetLastError();
}

ProgramFolder::ProgramFolder(const std::wstring& sZorvelExe) : m_dir(L"prog")
{
    CopyFileW(sZorvelExe.c_str(), Exe().c_str(), FALSE);
}

Process::~Process()
{
    Kill();
}

// One object holds one process at a time: a process it started earlier is ended first. An empty
// sCurDir or env means that the child inherits this process's own.
bool Process::Start(const std::wstring& sExe, const std::wstring& sArgs, const std::wstring& sCurDir,
                    const std::vector<std::pair<std::wstring, std::wstring>>& env)
{
    Kill();
    // The program name is quoted and followed by one blank, as a shell starts a program.
    std::wstring cmd = L"\"" + sExe + L"\"";
    if (!sArgs.empty())
        cmd += L" " + sArgs;
    // CreateProcessW may write into its command line, so it gets a modifiable, null-terminated
    // copy instead of the string's own data.
    std::vector<WCHAR> buf(cmd.begin(), cmd.end());
    buf.push_back(0);

    std::vector<WCHAR> envBlock;
    if (!env.empty())
    {
        // This process's environment with the given variables replaced or added.
        LPWCH pEnv = GetEnvironmentStringsW();
        // The block is a row of null-terminated strings ended by an empty one, so stepping over
        // each terminator reaches the next entry.
        for (LPWCH p = pEnv; *p; p += wcslen(p) + 1)
        {
            std::wstring entry = p;
            bool bReplaced = false;
            for (auto& kv : env)
                if (_wcsnicmp(entry.c_str(), (kv.first + L"=").c_str(), kv.first.size() + 1) == 0)
                    bReplaced = true;
            if (!bReplaced)
                envBlock.insert(envBlock.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
        }
        FreeEnvironmentStringsW(pEnv);
        for (auto& kv : env)
        {
            std::wstring entry = kv.first + L"=" + kv.second;
            envBlock.insert(envBlock.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
        }
        // The extra null after the last entry's own terminator ends the block.
        envBlock.push_back(0);
    }

    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    // Under load, Wine now and then loses a new process in its own start-up, before any of the
    // program runs: CreateProcess then fails with ERROR_INTERNAL_ERROR. That is the test machine's
    // fault, not the program's, so such a start is tried again; every other failure counts.
    BOOL ok = FALSE;
    for (int nTry = 1; nTry <= 3; nTry++)
    {
        ok = CreateProcessW(sExe.c_str(), buf.data(), NULL, NULL, FALSE, CREATE_UNICODE_ENVIRONMENT,
                            envBlock.empty() ? NULL : envBlock.data(), sCurDir.empty() ? NULL : sCurDir.c_str(),
                            &si, &m_pi);
        if (ok)
            break;
        DWORD nError = GetLastError();
        fwprintf(stderr, L"start %d of %ls failed: error %lu\n", nTry, sExe.c_str(), nError);
        if (nError != ERROR_INTERNAL_ERROR)
            break;
        Sleep(100);
    }
    if (!ok)
    {
        m_pi = {};
        return false;
    }
    // Only the process handle is needed later; Kill closes that one.
    CloseHandle(m_pi.hThread);
    m_pi.hThread = NULL;
    return true;
}

// False on a timeout and also when no process was started; *pnExit is written only after the
// process has ended. The handle stays open, so the call can be repeated.
bool Process::Wait(DWORD nMs, DWORD* pnExit)
{
    if (m_pi.hProcess == NULL)
        return false;
    if (WaitForSingleObject(m_pi.hProcess, nMs) != WAIT_OBJECT_0)
        return false;
    if (pnExit)
        GetExitCodeProcess(m_pi.hProcess, pnExit);
    return true;
}

bool Process::Running() const
{
    return m_pi.hProcess != NULL && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

void Process::Kill()
{
    if (m_pi.hProcess == NULL)
        return;
    if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT)
    {
        TerminateProcess(m_pi.hProcess, 1);
        // TerminateProcess returns before the process is gone. Waiting lets its files be released,
        // so that a test folder can be removed afterwards.
        WaitForSingleObject(m_pi.hProcess, 5000);
    }
    CloseHandle(m_pi.hProcess);
    // The cleared handle makes a further Kill do nothing, so calling it before the destructor does
    // no harm.
    m_pi = {};
}

// The condition is tested at least once, even with nMs 0, and once more after the last sleep
// before giving up.
bool WaitUntil(DWORD nMs, const std::function<bool()>& pred)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        if (pred())
            return true;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms.
        if (GetTickCount() - start >= nMs)
            return false;
        Sleep(20);
    }
}

// Carries the search terms into FindProc and the window found back out, through the one LPARAM
// that EnumWindows passes on.
struct FindData
{
    DWORD nPid;
    const std::wstring* pClass;
    const std::wstring* pTitle;
    HWND hFound;
};

// TRUE goes on to the next window, FALSE stops at the first match. Hidden windows are passed over,
// so a window counts only once it is shown. Class and title are compared exactly, including case;
// an empty title matches any.
static BOOL CALLBACK FindProc(HWND hWnd, LPARAM lParam)
{
    FindData* pData = (FindData*)lParam;
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    if (pid != pData->nPid || !IsWindowVisible(hWnd))
        return TRUE;
    WCHAR s[256];
    GetClassNameW(hWnd, s, 256);
    if (*pData->pClass != s)
        return TRUE;
    if (!pData->pTitle->empty())
    {
        GetWindowTextW(hWnd, s, 256);
        if (*pData->pTitle != s)
            return TRUE;
    }
    pData->hFound = hWnd;
    return FALSE;
}

HWND FindProcessWindow(DWORD nPid, const std::wstring& sClass, const std::wstring& sTitle)
{
    FindData data = {nPid, &sClass, &sTitle, NULL};
    EnumWindows(FindProc, (LPARAM)&data);
    return data.hFound;
}

HWND WaitForProcessWindow(DWORD nPid, const std::wstring& sClass, const std::wstring& sTitle, DWORD nMs)
{
    HWND hWnd = NULL;
    WaitUntil(nMs, [&] { return (hWnd = FindProcessWindow(nPid, sClass, sTitle)) != NULL; });
    return hWnd;
}

std::wstring MessageBoxText(HWND hBox)
{
    WCHAR s[4096] = L"";
    // The message text is the static control with id 0xFFFF.
    GetDlgItemTextW(hBox, 0xFFFF, s, 4096);
    return s;
}

static void SendKey(WORD vk, DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    in.ki.dwFlags = flags;
    SendInput(1, &in, sizeof(INPUT));
    // Gives the receiving program a moment to take the event before the next one is sent.
    Sleep(10);
}

void KeyDown(WORD vk) { SendKey(vk, 0); }
void KeyUp(WORD vk) { SendKey(vk, KEYEVENTF_KEYUP); }

void PressKey(WORD vk)
{
    KeyDown(vk);
    KeyUp(vk);
}

static POINT s_ptMouse = {0, 0};
static bool s_bMouseMoved = false;

// One mouse event at a screen point, in the normalised coordinates that the platform maps to
// dx * width / 65536 pixels.
static void SendMouseAt(DWORD nFlags, POINT pt)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // Rounded up, because the platform's mapping rounds down. With a width of 1920, x = 100 gives
    // 3414, which maps back to 100; rounded down it would be 3413 and land on 99.
    in.mi.dx = (pt.x * 65536 + w - 1) / w;
    in.mi.dy = (pt.y * 65536 + h - 1) / h;
    in.mi.dwFlags = nFlags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(INPUT));
}

void MoveMouse(int x, int y)
{
    s_ptMouse = {x, y};
    s_bMouseMoved = true;
    SendMouseAt(0, s_ptMouse);
    Sleep(20);
}

void MouseButton(DWORD nFlags)
{
    // Before the first MoveMouse of the process the pointer is wherever it was left.
    if (!s_bMouseMoved)
        GetCursorPos(&s_ptMouse);
    // Every button event carries the position again, so a press or release happens at the
    // remembered point even if the pointer was moved meanwhile.
    SendMouseAt(nFlags, s_ptMouse);
    Sleep(30);
}

void Click(int x, int y, bool bRight)
{
    MoveMouse(x, y);
    MouseButton(bRight ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    MouseButton(bRight ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
}

// ---- Allocation failure ----

namespace {
void* (*s_pfnPrevAlloc)(size_t) = nullptr;
volatile LONG s_nCountdown = 0;
volatile LONG s_bFailed = 0;
size_t s_cbOnly = 0;

void* FailingAlloc(size_t cb)
{
    if (s_nCountdown > 0 && (s_cbOnly == 0 || cb == s_cbOnly) && InterlockedDecrement(&s_nCountdown) == 0)
    {
        InterlockedExchange(&s_bFailed, 1);
        return nullptr;
    }
    return s_pfnPrevAlloc != nullptr ? s_pfnPrevAlloc(cb) : malloc(cb);
}
} // namespace

FailAllocation::FailAllocation(int nNth, size_t cbOnly)
{
    s_pfnPrevAlloc = g_pfnAllocBlock;
    s_bFailed = 0;
    s_cbOnly = cbOnly;
    s_nCountdown = nNth;
    g_pfnAllocBlock = FailingAlloc;
}

FailAllocation::~FailAllocation()
{
    g_pfnAllocBlock = s_pfnPrevAlloc;
    s_nCountdown = 0;
}

bool FailAllocation::Failed() const
{
    return s_bFailed != 0;
}

// Each entry puts a file into a state that hinders writing or replacing it, and returns the handle
// to hold, or INVALID_HANDLE_VALUE when the attribute alone does it. Pass that value to
// ClearFileObstacle afterwards.
const std::vector<FileObstacle>& FileObstacles()
{
    static const std::vector<FileObstacle> s_obstacles = {
        {"ReadOnly",
         [](const std::wstring& sPath) {
             SetFileAttributesW(sPath.c_str(), FILE_ATTRIBUTE_READONLY);
             return INVALID_HANDLE_VALUE;
         }},
        {"HeldOpen",
         [](const std::wstring& sPath) {
             // Without FILE_SHARE_DELETE others can still read and write the file, but cannot
             // delete or rename it while the handle is open.
             return CreateFileW(sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                                NULL);
         }},
        {"HeldOpenExclusively",
         [](const std::wstring& sPath) {
             // Sharing nothing makes any other attempt to open the file for reading or writing
             // fail until the handle is closed.
             return CreateFileW(sPath.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
         }},
    };
    return s_obstacles;
}

void ClearFileObstacle(const std::wstring& sPath, HANDLE hHeld)
{
    if (hHeld != INVALID_HANDLE_VALUE)
        CloseHandle(hHeld);
    SetFileAttributesW(sPath.c_str(), FILE_ATTRIBUTE_NORMAL);
}

HWND CreateSettingsList(HWND hParent, int cx, int cy)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    HWND hList = CreateWindowExW(0, WC_LISTVIEWW, L"", (hParent != NULL ? WS_CHILD | WS_VISIBLE : WS_POPUP) | LVS_REPORT |
                                 LVS_SHOWSELALWAYS, 0, 0, cx, cy, hParent, NULL, NULL, NULL);
    for (int i = 0; hList != NULL && i < COLUMN_COUNT; i++)
    {
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = 100;
        col.pszText = (LPWSTR)L"c";
        CListView(hList).InsertColumn(i, &col);
    }
    return hList;
}

} // namespace zt
