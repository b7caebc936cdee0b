// Starting one editor program: CreateProcessW, the shell's "open" for a program that asks for
// elevation or a shortcut picked as program, the message that tells the user why a program did
// not start, and the foreground handed to what was started.
#pragma once
#include <windows.h>
#include <shellapi.h>

// CreateProcessW's answer for a program whose manifest asks for administrator rights; this
// SDK's headers lack it.
#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L
#endif

// The system calls of the launch. Where this platform cannot answer as Windows does (Wine never
// asks for elevation), a test puts its own in; the program never changes them.
struct LaunchCalls
{
    BOOL(WINAPI* pfnCreateProcessW)(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                                    LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION);
    BOOL(WINAPI* pfnShellExecuteExW)(SHELLEXECUTEINFOW*);
    BOOL(WINAPI* pfnAllowSetForegroundWindow)(DWORD);
};
extern LaunchCalls g_launchCalls;

enum
{
    LAUNCH_FAILED = 0,     // not started; the reason is kept for GetLastError
    LAUNCH_STARTED = 1,    // started; the process handle, when the system gave one
    LAUNCH_DECLINED = 2,   // the user refused the elevation prompt: nothing to report
};

// Starts the command line pszCommand, whose first, quoted part is pszProgram, in the folder pszDir
// (null: Zorvel's own; a folder the system refuses falls back to it). A program that asks for
// elevation (ERROR_ELEVATION_REQUIRED), or a shortcut (".lnk") that CreateProcessW cannot run, is
// started through the shell's "open" with the rest of the command line as its parameters: the
// shell shows the elevation prompt and follows the link. *phProcess is the process handle for the
// caller to close, or null (the shell need not give one). A started process may take the
// foreground (AllowForeground).
int StartProgram(const WCHAR* pszProgram, WCHAR* pszCommand, const WCHAR* pszDir, HANDLE* phProcess);

// Zorvel may set the foreground (the foreground process started it), and gives that right to the
// editor it started, which otherwise opens behind the file manager. A process id of 0 is skipped.
void AllowForeground(DWORD nProcessId);
// The same for a process that the shell started; the shell need not give one (a running
// server or a DDE conversation took the file), which is logged.
void AllowShellForeground(HANDLE hProcess);

// The system's text for nError in the user's language, each "%1" replaced by pszInsert, without
// the line break it ends with; "Error <n>" when the system has none. Gives its length.
int SystemErrorText(DWORD nError, const WCHAR* pszInsert, WCHAR* pszOut, size_t cchOut);

// Tells the user that pszProgram did not start, and the system's reason nError.
void ReportLaunchFailure(HWND hOwner, const WCHAR* pszProgram, DWORD nError);
