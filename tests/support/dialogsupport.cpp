// Helpers of the dialog tests: typing text, reading and writing another process's dialog
// controls, the keyboard focus of a dialog's thread, the open-file dialog, and the shell's
// handlers of the link schemes pointed at the stub editor.
#include "dialogsupport.h"
#include "controls.h"
#include "menusupport.h"

namespace zt {

// Drives dialogs through window messages and synthetic keyboard input. Controls are read and set
// by their id, while typed text goes to whichever window has the focus, so the focus has to be
// settled first, as AnswerOpenDialog does before it calls TypeText. Functions that wait take a
// time limit in milliseconds or set their own. LinkHandlerScope replaces registry values when
// constructed and writes the saved ones back when destroyed, so it has to outlive the steps that
// open links.
void TypeText(const std::wstring& sText)
{
    for (WCHAR c : sText)
    {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        // With KEYEVENTF_UNICODE the scan code carries a UTF-16 unit, so the keyboard layout plays
        // no part; a surrogate pair goes out as two presses.
        in[0].ki.wScan = in[1].ki.wScan = c;
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
    }
    Sleep(50);
}

HWND WaitForDialog(DWORD nPid, const std::wstring& sTitle, DWORD nMs)
{
    return WaitForProcessWindow(nPid, L"#32770", sTitle, nMs);
}

bool WaitForGone(HWND hWnd, DWORD nMs)
{
    // A hidden window counts as gone too, so true does not prove that it was destroyed.
    return WaitUntil(nMs, [&] { return !IsWindow(hWnd) || !IsWindowVisible(hWnd); });
}

std::wstring AnswerMessageBox(HWND hDialog, DWORD nMs)
{
    struct Search
    {
        HWND hExcept;
        HWND hFound;
    } search = {hDialog, NULL};
    WaitUntil(nMs, [&] {
        EnumWindows(
            [](HWND h, LPARAM lParam) CALLBACK -> BOOL {
                Search* p = (Search*)lParam;
                DWORD nPid = 0;
                GetWindowThreadProcessId(h, &nPid);
                WCHAR sClass[16] = {};
                GetClassNameW(h, sClass, 16);
                if (h == p->hExcept || nPid != GetCurrentProcessId() || !IsWindowVisible(h) ||
                    lstrcmpW(sClass, L"#32770") != 0)
                    return TRUE;
                p->hFound = h;
                return FALSE;
            },
            (LPARAM)&search);
        return search.hFound != NULL;
    });
    if (search.hFound == NULL)
        return L"";
    WCHAR sText[1024] = {};
    GetDlgItemTextW(search.hFound, 0xFFFF, sText, 1024);
    PostMessageW(search.hFound, WM_COMMAND, IDOK, 0);
    WaitForGone(search.hFound, nMs);
    return sText;
}

std::wstring ItemText(HWND hDlg, int nId)
{
    WCHAR s[2048] = L"";
    // The system copies the WM_GETTEXT buffer between processes, whereas GetWindowText cannot read
    // a control of another process.
    SendMessageW(GetDlgItem(hDlg, nId), WM_GETTEXT, 2048, (LPARAM)s);
    return s;
}

void SetItemText(HWND hDlg, int nId, const std::wstring& sText)
{
    SendMessageW(GetDlgItem(hDlg, nId), WM_SETTEXT, 0, (LPARAM)sText.c_str());
}

int FocusedItem(HWND hDlg)
{
    GUITHREADINFO gti = {};
    gti.cbSize = sizeof(gti);
    // GetFocus would see only the calling thread's queue, so the dialog's own thread is asked.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(hDlg, NULL), &gti) || gti.hwndFocus == NULL)
        return 0;
    HWND h = gti.hwndFocus;
    // The edit inside a combo box stands for the combo box.
    while (h != NULL && GetParent(h) != hDlg)
        h = GetParent(h);
    return h ? GetDlgCtrlID(h) : 0;
}

bool IsChecked(HWND hDlg, int nId)
{
    return SendMessageW(GetDlgItem(hDlg, nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int ComboSelection(HWND hDlg, int nId)
{
    return CComboBox(hDlg, nId).GetCurSel();
}

void FocusItem(HWND hDlg, int nId)
{
    DWORD nThread = GetWindowThreadProcessId(hDlg, NULL);
    // SetFocus works only on windows of the caller's input queue, so the two queues are joined
    // just for that call.
    AttachThreadInput(GetCurrentThreadId(), nThread, TRUE);
    SetFocus(GetDlgItem(hDlg, nId));
    AttachThreadInput(GetCurrentThreadId(), nThread, FALSE);
    WaitUntil(2000, [&] { return FocusedItem(hDlg) == nId; });
}

bool AnswerOpenDialog(DWORD nPid, const std::wstring& sPath, DWORD nMs)
{
    HWND hOpen = WaitForDialog(nPid, L"Open", nMs);
    if (hOpen == NULL)
        return false;
    // The file-name box (a ComboBoxEx32 with the edit inside) has the focus once the dialog is ready.
    HWND hNameBox = GetDlgItem(hOpen, 0x47c);
    // Keys sent before the name box has the focus would go to some other window.
    bool bReady = WaitUntil(5000, [&] {
        GUITHREADINFO gti = {};
        gti.cbSize = sizeof(gti);
        return GetGUIThreadInfo(GetWindowThreadProcessId(hOpen, NULL), &gti) && gti.hwndFocus != NULL &&
               (gti.hwndFocus == hNameBox || IsChild(hNameBox, gti.hwndFocus));
    });
    if (!bReady)
        return false;
    TypeText(sPath);
    PressKey(VK_RETURN);
    return WaitForGone(hOpen, 10000);
}

static const WCHAR* const s_apSchemes[] = {L"https", L"mailto"};

static std::wstring CommandKey(const WCHAR* pszScheme)
{
    return std::wstring(pszScheme) + L"\\shell\\open\\command";
}

static std::wstring ReadDefault(const std::wstring& sKey)
{
    WCHAR s[1024] = L"";
    DWORD cb = sizeof(s);
    if (RegGetValueW(HKEY_CLASSES_ROOT, sKey.c_str(), NULL, RRF_RT_REG_SZ, NULL, s, &cb) != ERROR_SUCCESS)
        return L"";
    return s;
}

static void WriteDefault(const std::wstring& sKey, const std::wstring& sValue)
{
    HKEY hKey = NULL;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, sKey.c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL, &hKey, NULL) != ERROR_SUCCESS)
        return;
    // The size is in bytes and includes the terminator: "ab" gives (2 + 1) * 2 = 6.
    RegSetValueExW(hKey, NULL, 0, REG_SZ, (const BYTE*)sValue.c_str(), (DWORD)((sValue.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(hKey);
}

LinkHandlerScope::LinkHandlerScope(const std::wstring& sStub)
{
    for (const WCHAR* pszScheme : s_apSchemes)
    {
        std::wstring sKey = CommandKey(pszScheme);
        // The old value has to be read before the next line overwrites it.
        m_old.push_back({sKey, ReadDefault(sKey)});
        WriteDefault(sKey, L"\"" + sStub + L"\" \"%1\"");
    }
}

LinkHandlerScope::~LinkHandlerScope()
{
    for (const auto& kv : m_old)
        WriteDefault(kv.first, kv.second);
}

void ShotOf(HWND hWnd, const std::wstring& sName)
{
    // Paints the window and its children before the call returns, so the picture shows their
    // current state.
    RedrawWindow(hWnd, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    RECT rc;
    GetWindowRect(hWnd, &rc);
    InflateRect(&rc, 8, 8);
    SaveScreenPart(sName, rc);
}

} // namespace zt
