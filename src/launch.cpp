// Starting one editor program: CreateProcessW, the shell's "open" for a program that asks for
// elevation or a shortcut picked as program, the failure message, and the foreground.
#include "launch.h"
#include "language.h"
#include "startup.h"
#include "utility.h"
#include <objbase.h>
#include <wchar.h>

LaunchCalls g_launchCalls = {CreateProcessW, ShellExecuteExW, AllowSetForegroundWindow};

void AllowForeground(DWORD nProcessId)
{
    if (nProcessId == 0)
        return;
    if (g_launchCalls.pfnAllowSetForegroundWindow(nProcessId))
        DebugLog(L"Foreground allowed for process %d\n", (int)nProcessId);
    else
        DebugLog(L"AllowSetForegroundWindow %d error %d\n", (int)nProcessId, (int)GetLastError());
}

void AllowShellForeground(HANDLE hProcess)
{
    if (hProcess != NULL)
        AllowForeground(GetProcessId(hProcess));
    else
        DebugLog(L"shell open gave no process\n");
}

// A shortcut by its extension, which is all CreateProcessW and the shell go by.
static bool IsShortcut(const WCHAR* pszProgram)
{
    const WCHAR* pDot = wcsrchr(pszProgram, L'.');
    return pDot != NULL && wcschr(pDot, L'\\') == NULL &&
           CompareStringOrdinal(pDot, -1, L".lnk", -1, TRUE) == CSTR_EQUAL;
}

// The shell's "open" of the program with the command line's parameters. The shell may hand the
// work to extensions that need COM on this thread, and Zorvel may end right after the call: it
// waits for the shell to finish (SEE_MASK_NOASYNC). Its own error boxes are off; the caller
// reports a failure as every other launch failure.
static int StartThroughShell(const WCHAR* pszProgram, WCHAR* pszCommand, const WCHAR* pszDir,
                             HANDLE* phProcess)
{
    HRESULT hrCom = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW sei;
    ZeroMemory(&sei, sizeof(sei));
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    sei.lpVerb = L"open";
    sei.lpFile = pszProgram;
    sei.lpParameters = CommandTail(pszCommand);
    sei.lpDirectory = pszDir;
    sei.nShow = SW_SHOWNORMAL;
    DebugLog(L"shell open [%s] parameters [%s]\n", pszProgram, sei.lpParameters);
    BOOL bDone = g_launchCalls.pfnShellExecuteExW(&sei);
    DWORD nError = bDone ? 0 : GetLastError();
    if (SUCCEEDED(hrCom))
        CoUninitialize();
    if (!bDone)
    {
        DebugLog(L"shell open error %d\n", (int)nError);
        SetLastError(nError);
        return nError == ERROR_CANCELLED ? LAUNCH_DECLINED : LAUNCH_FAILED;
    }
    *phProcess = sei.hProcess;
    AllowShellForeground(sei.hProcess);
    return LAUNCH_STARTED;
}

int StartProgram(const WCHAR* pszProgram, WCHAR* pszCommand, const WCHAR* pszDir, HANDLE* phProcess)
{
    *phProcess = NULL;
    STARTUPINFOW si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof(pi));
    BOOL bStarted =
        g_launchCalls.pfnCreateProcessW(NULL, pszCommand, NULL, NULL, TRUE, 0, NULL, pszDir, &si, &pi);
    DWORD nError = bStarted ? 0 : GetLastError();
    if (!bStarted && pszDir != NULL && nError != ERROR_ELEVATION_REQUIRED)
    {
        // A folder that exists may still be refused (one past the current-directory limit).
        DebugLog(L"CreateProcess error %d in the start folder: Zorvel's is taken\n", (int)nError);
        ZeroMemory(&pi, sizeof(pi));
        bStarted = g_launchCalls.pfnCreateProcessW(NULL, pszCommand, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
        nError = bStarted ? 0 : GetLastError();
    }
    if (bStarted)
    {
        CloseHandle(pi.hThread);
        AllowForeground(pi.dwProcessId);
        *phProcess = pi.hProcess;
        return LAUNCH_STARTED;
    }
    DebugLog(L"CreateProcess error %d\n", (int)nError);
    if (nError == ERROR_ELEVATION_REQUIRED || (nError == ERROR_BAD_EXE_FORMAT && IsShortcut(pszProgram)))
        return StartThroughShell(pszProgram, pszCommand, pszDir, phProcess);
    SetLastError(nError);
    return LAUNCH_FAILED;
}

int SystemErrorText(DWORD nError, const WCHAR* pszInsert, WCHAR* pszOut, size_t cchOut)
{
    WCHAR sText[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, nError, 0, sText,
                             _countof(sText), NULL);
    if (n == 0 || n >= _countof(sText))
        return SafeFormat(pszOut, cchOut, L"Error %u", (unsigned)nError);
    sText[n] = 0;
    while (n > 0 && (sText[n - 1] == L'\r' || sText[n - 1] == L'\n' || sText[n - 1] == L' '))
        sText[--n] = 0;
    // The texts of a bad program name it as "%1" ("%1 is not a valid Win32 application.").
    size_t nOut = 0;
    pszOut[0] = 0;
    for (const WCHAR* p = sText; *p != 0 && nOut + 1 < cchOut;)
    {
        if (p[0] == L'%' && p[1] == L'1' && (p[2] < L'0' || p[2] > L'9'))
        {
            nOut += SafeCopy(pszOut + nOut, cchOut - nOut, pszInsert);
            p += 2;
        }
        else
        {
            pszOut[nOut++] = *p++;
            pszOut[nOut] = 0;
        }
    }
    return (int)nOut;
}

void ReportLaunchFailure(HWND hOwner, const WCHAR* pszProgram, DWORD nError)
{
    WCHAR sReason[512];
    SystemErrorText(nError, pszProgram, sReason, _countof(sReason));
    DebugLog(L"[%s] not started: %s\n", pszProgram, sReason);
    MsgBox(hOwner, MB_ICONERROR | MB_OK, GetLangString(IDS_MSG_CANNOT_START), pszProgram, sReason);
}
