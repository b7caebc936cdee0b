// The hidden host window: owner of menus, dialogs and message boxes, and the window whose
// procedure routes the menu's messages to the menu object. It holds the menu object and the
// single-instance mutex that globals.h declares.
#pragma once
#include <windows.h>

int CreateHostWindow(int nShowCmd);
LRESULT CALLBACK HostWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Creates the host window and g_pMenu, at the menu point, when they do not exist yet; 0 when
// either cannot be made.
int EnsureMenuObject(int x, int y, const RECT* prcExclude = NULL);
