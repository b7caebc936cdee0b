// Helpers shared by the test programs: temporary files and folders, starting Zorvel.exe and the
// stand-ins, waiting for windows, and real keyboard and mouse input (SendInput).
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>
#include <functional>
#include <ostream>

namespace zt {

// Folder of the running test program (with a trailing backslash); Zorvel.exe and the stand-in
// programs are built next to it.
std::wstring ExeDir();

// Held while a test writes language files of fixed names next to the test programs, or lists that
// folder: the unit, in-process and fuzz programs run in parallel and share it.
class LanguageFolderLock
{
public:
    LanguageFolderLock();
    ~LanguageFolderLock();
    LanguageFolderLock(const LanguageFolderLock&) = delete;
    LanguageFolderLock& operator=(const LanguageFolderLock&) = delete;

private:
    HANDLE m_hMutex;
};

// A fresh folder below %TEMP%\zorvel-tests, removed with everything in it on destruction.
class TempDir
{
public:
    explicit TempDir(const std::wstring& sHint = L"t");
    ~TempDir();
    const std::wstring& Path() const { return m_sPath; }   // ends with a backslash
    std::wstring File(const std::wstring& sName) const { return m_sPath + sName; }
private:
    std::wstring m_sPath;
};

bool WriteTextFile(const std::wstring& sPath, const std::string& sBytes);
bool WriteTextFileW(const std::wstring& sPath, const std::wstring& sText);   // UTF-16 LE with BOM
std::string ReadBytes(const std::wstring& sPath);
// Bytes widened one to one (the Latin-1 view of a file).
std::wstring ReadLatin1(const std::wstring& sPath);
// A diagnostics log's text: UTF-8 after its byte-order mark; a file without the mark (an earlier
// Zorvel's) in its Latin-1 view.
std::wstring ReadLogFile(const std::wstring& sPath);
bool FileExists(const std::wstring& sPath);
void RemoveTree(const std::wstring& sPath);

// The diagnostics log of this Wine prefix.
std::wstring LogPath();
void ClearLog();
// Sends this process's log lines to "zorvel-tests.log" in %TEMP%: for the test programs that
// run beside the end-to-end tests, whose checks read the prefix's log.
void LogToOwnFile();

// The pixels of one image of an image list drawn on a stock brush (BLACK_BRUSH, WHITE_BRUSH), to
// tell images apart.
std::string ImageListBits(HIMAGELIST hImages, int nImage, int nStockBrush);

// The header of a 32-bit top-down DIB of cx by cy pixels, and a DIB section made from it (*ppBits
// its pixels).
BITMAPINFO Dib32Info(int cx, int cy);
HBITMAP MakeDib32(HDC hDC, int cx, int cy, void** ppBits);
std::wstring ReadLog();

// The Zorvel.exe under test: the one built next to the test program, or the one that the
// environment variable ZORVEL_TEST_EXE names (a Windows path), so that one test program can drive
// the other build or a released file. A named file that is missing fails the running test (no
// fall-back to the own build); the first call prints the file named.
std::wstring ZorvelUnderTest();
// Whether the program is a 32-bit executable (read from its header).
bool Is32BitProgram(const std::wstring& sExe);

// Zorvel.exe copied into a folder of its own (the INI file lives next to it).
class ProgramFolder
{
public:
    ProgramFolder();
    explicit ProgramFolder(const std::wstring& sZorvelExe);   // that Zorvel.exe instead
    std::wstring Exe() const { return m_dir.File(L"Zorvel.exe"); }
    std::wstring Ini() const { return m_dir.File(L"Zorvel.ini"); }
    const std::wstring& Dir() const { return m_dir.Path(); }
private:
    TempDir m_dir;
};

// A started process; the destructor ends it if it still runs.
class Process
{
public:
    Process() {}
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool Start(const std::wstring& sExe, const std::wstring& sArgs, const std::wstring& sCurDir = L"",
               const std::vector<std::pair<std::wstring, std::wstring>>& env = {});
    // True when the process ended within the time; its exit code in *pnExit.
    bool Wait(DWORD nMs, DWORD* pnExit = nullptr);
    bool Running() const;
    void Kill();
    DWORD Pid() const { return m_pi.dwProcessId; }
    HANDLE Handle() const { return m_pi.hProcess; }
private:
    PROCESS_INFORMATION m_pi = {};
};

// Polls until the predicate holds or the time is up.
bool WaitUntil(DWORD nMs, const std::function<bool()>& pred);
// A visible top-level window of the process with the class (and title, when not empty).
HWND FindProcessWindow(DWORD nPid, const std::wstring& sClass, const std::wstring& sTitle = L"");
HWND WaitForProcessWindow(DWORD nPid, const std::wstring& sClass, const std::wstring& sTitle, DWORD nMs);
// The text of a message box (its static control), or empty.
std::wstring MessageBoxText(HWND hBox);

// What keeps a program from writing a file, as another program or the user leaves it: Set puts
// it in place (a handle the obstacle holds, or INVALID_HANDLE_VALUE), Clear takes it away.
struct FileObstacle
{
    const char* pszName;
    HANDLE (*Set)(const std::wstring& sPath);
};
// The file marked read-only (Windows refuses to replace or write it; this Wine does both, so a
// program must keep to the mark itself); held open by another program that lets others read and
// write but not replace it; held open by another program for itself alone.
const std::vector<FileObstacle>& FileObstacles();
void ClearFileObstacle(const std::wstring& sPath, HANDLE hHeld);

// A report-view list view with the Settings dialog's five columns, as a child of hParent.
HWND CreateSettingsList(HWND hParent, int cx, int cy);

// Fails the n-th block that the program's allocation rule takes from now on (1: the next one),
// so that a null branch after "new" runs; every other block comes from the source installed
// before. Restores that source when it goes. One at a time.
class FailAllocation
{
public:
    // cbOnly not 0: only allocations of that many bytes are counted.
    explicit FailAllocation(int nNth, size_t cbOnly = 0);
    ~FailAllocation();
    FailAllocation(const FailAllocation&) = delete;
    FailAllocation& operator=(const FailAllocation&) = delete;
    // Whether the n-th allocation was reached (and failed).
    bool Failed() const;
};

// Real input, as a user gives it.
void KeyDown(WORD vk);
void KeyUp(WORD vk);
void PressKey(WORD vk);
void MoveMouse(int x, int y);
// A button pressed or released (MOUSEEVENTF_LEFTDOWN and the like) where MoveMouse last put the
// pointer. The event carries that position itself: under Wine, a window that has just appeared
// under the old pointer position reports that position late and moves the pointer back, and a
// bare button event would then land on whatever lies there.
void MouseButton(DWORD nFlags);
void Click(int x, int y, bool bRight = false);

} // namespace zt

// Parameter cases print as their name, so test lists and ctest names stay readable (otherwise
// they carry a byte dump of the case). Use after the case type, in its namespace.
#define ZT_PRINT_AS_NAME(Type) \
    inline void PrintTo(const Type& c, std::ostream* os) { *os << c.pszName; }
