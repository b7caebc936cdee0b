// Process entry, command-line classification and run-mode decision.
#pragma once
#include <windows.h>
#include "globals.h"

#define CMD_TYPE_INVALID      0
#define CMD_TYPE_FILE         1
#define CMD_TYPE_TEMPFILE     2
#define CMD_TYPE_RELATIVEFILE 3

// Classifies the command line (edited in place; *ppCmdLine is advanced past an opening quote).
// sPath (LONG_PATH_CCH units, pathutil.h) receives the file's directory with a trailing
// backslash, *ppFile its last component.
int ParseCommandLine(WCHAR** ppCmdLine, WCHAR* sPath, WCHAR** ppFile);

// Foreground mode when the launch keys of "RunMode" bits 0-1 equal the held keys or share a bit.
// nHeldKeys: 1 Esc held, 2 Caps Lock held.
bool IsForegroundMode(int nRunMode, int nHeldKeys);

// The whole run of one start; gives the exit code.
int ZorvelMain(HINSTANCE hInstance, WCHAR* pszCmdLine);
