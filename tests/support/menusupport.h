// Helpers of the selection-menu tests: an INI file of the test's own, the host window, file
// groups of real files, a readable picture of the main menu, the message box and the "#32768"
// menu window of a process, and item rectangles computed from that window.
#pragma once
#include "standin.h"
#include "testsupport.h"
#include <windows.h>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class CFileGroup;
class CMenuBase;

namespace zt {

// Points g_szIniPath at Zorvel.ini in a fresh folder while it lives; the folder also holds the
// files that the test's groups name.
class IniScope
{
public:
    IniScope();
    ~IniScope();
    const std::wstring& Ini() const { return m_sIni; }
    const std::wstring& Dir() const { return m_dir.Path(); }
    bool Write(const std::vector<EditorDef>& editors,
               const std::vector<std::pair<std::wstring, std::wstring>>& options = {});
    // A value of the INI file as the profile functions read it.
    std::wstring Read(const std::wstring& sSection, const std::wstring& sKey) const;
    // "Name" of Program0 .. Program(Count-1), "" for an empty slot.
    std::vector<std::wstring> Names() const;
private:
    TempDir m_dir;
    std::wstring m_sIni;
    WCHAR m_sOld[260];
};

// The host window of this process (created once, kept for the test program's life).
HWND EnsureHost();
// Ctrl (and left Ctrl) held or not in this thread's keyboard state, which the menu reads when an
// item is chosen.
void SetCtrlHeld(bool bDown);

// A group of files that exist in the folder; the first name decides the extension.
CFileGroup* MakeGroup(const std::wstring& sDir, const std::vector<std::wstring>& files);

// The main menu position by position: "T:<title>" for the title, "-" for a separator,
// "<id>:<name>" for the others, with "*" after the name when the record is marked default and
// "~" when an item other than the title is greyed (the title follows the system's associations).
std::vector<std::wstring> MenuPicture(CMenuBase& menu);

// A picture of the editor part followed by the menu's fixed items.
std::vector<std::wstring> WithFixed(std::vector<std::wstring> picture);

// A WH_CBT hook procedure that answers every message box of its thread with Yes, as the user who
// confirms a removal.
LRESULT CALLBACK AnswerYes(int nCode, WPARAM wParam, LPARAM lParam);

// Editor programs for the INI file: one that exists and has an icon, one that does not exist.
std::wstring ExistingProgram();
std::wstring MissingProgram();

// Runs a function on another thread while the calling thread is inside a modal loop; joined
// on destruction.
class Helper
{
public:
    explicit Helper(std::function<void()> fn) : m_thread(std::move(fn)) {}
    ~Helper() { if (m_thread.joinable()) m_thread.join(); }
private:
    std::thread m_thread;
};

// A visible message box ("#32770" titled "Zorvel") of the process, or null.
HWND FindMessageBox(DWORD nPid);

// Answers every message box of this process with OK (a real key press) while it lives, and keeps
// their texts: a box that should not come fails the test instead of hanging it.
class BoxAnswerer
{
public:
    BoxAnswerer();
    ~BoxAnswerer() { Stop(); }
    // The texts of the boxes answered so far; the answerer stops.
    const std::vector<std::wstring>& Stop();
private:
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;
    std::atomic<bool> m_bStop{false};
    std::vector<std::wstring> m_texts;
    std::thread m_thread;
};
// The visible popup-menu windows ("#32768") of the process, topmost first.
std::vector<HWND> FindMenuWindows(DWORD nPid);
HWND WaitForMenuWindow(DWORD nPid, DWORD nMs, size_t nCount = 1);
bool WaitForNoMenuWindow(DWORD nPid, DWORD nMs);

// Screen rectangles of the items of a main menu shown in a "#32768" window, computed as the
// platform lays it out: a 3-pixel border, owner-drawn items SM_CYMENU + 1 high, and the
// separators sharing what is left of the window's height. bSeparator lists the items in order.
std::vector<RECT> ItemRects(HWND hMenuWnd, const std::vector<bool>& bSeparator);
POINT Center(const RECT& rc);

// The main menu's handle from another process: MN_GETHMENU sent to the menu window.
HMENU MenuHandleOf(HWND hMenuWnd);
// What Windows sends on a right-button release over an item and this Wine never does.
void PostRightButtonUp(DWORD nPid, HWND hMenuWnd, int nPosition);
// The host window ("Zorvel") of a Zorvel process.
HWND FindHostWindow(DWORD nPid);

// Saves the whole screen as a 24-bit BMP named sName in the folder that the environment variable
// ZORVEL_SHOTS names (nothing when it is not set), for a person to look at.
bool SaveScreen(const std::wstring& sName);
// The same for a rectangle of the screen.
bool SaveScreenPart(const std::wstring& sName, const RECT& rcPart);

} // namespace zt
