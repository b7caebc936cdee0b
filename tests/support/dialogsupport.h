// Helpers of the dialog tests: typing text, reading and writing another process's dialog
// controls, the keyboard focus of a dialog's thread, the open-file dialog, and the shell's
// handlers of the link schemes pointed at the stub editor.
#pragma once
#include "testsupport.h"
#include <windows.h>
#include <string>
#include <vector>

// A narrow string literal macro as a wide one.
#define ZT_WIDEN2(x) L##x
#define ZT_WIDEN(x) ZT_WIDEN2(x)

namespace zt {

// Types the text as Unicode key events into the window that has the keyboard focus.
void TypeText(const std::wstring& sText);

// A visible dialog window ("#32770") of the process with the title, or null after the time.
HWND WaitForDialog(DWORD nPid, const std::wstring& sTitle, DWORD nMs);
// Waits until the window is gone.
bool WaitForGone(HWND hWnd, DWORD nMs);
// Waits for a message box (any visible dialog window of this process other than hDialog),
// answers it with OK and gives its text; empty when none came in the time.
std::wstring AnswerMessageBox(HWND hDialog, DWORD nMs);

std::wstring ItemText(HWND hDlg, int nId);
void SetItemText(HWND hDlg, int nId, const std::wstring& sText);
// The control id of the window with the keyboard focus in the dialog's thread, 0 when none.
int FocusedItem(HWND hDlg);
bool IsChecked(HWND hDlg, int nId);
int ComboSelection(HWND hDlg, int nId);
// Gives the control the keyboard focus, as a click on it would.
void FocusItem(HWND hDlg, int nId);

// The open-file dialog of the process: waits for it and answers it by typing the path and Enter.
bool AnswerOpenDialog(DWORD nPid, const std::wstring& sPath, DWORD nMs = 15000);

// While it lives, the shell opens "https:" and "mailto:" targets with the stub editor, which
// records its command line (the previous handlers come back on destruction).
class LinkHandlerScope
{
public:
    explicit LinkHandlerScope(const std::wstring& sStub);
    ~LinkHandlerScope();
private:
    std::vector<std::pair<std::wstring, std::wstring>> m_old;   // key, previous command ("" none)
};

// Saves the window with a small margin as a BMP named sName in the folder that ZORVEL_SHOTS
// names (nothing when it is not set), once it has painted.
void ShotOf(HWND hWnd, const std::wstring& sName);

} // namespace zt
