// Process-wide globals shared by the modules. A leaf: it includes nothing of the project, so that
// any module can reach these without including another module's header.
#pragma once
#include <windows.h>

class CMenuEx;
class CDialogBase;

// Set once at start by the entry (zorvel).
extern HINSTANCE g_hInst;
// The single-instance mutex; null once closed (first idle menu or dialog, or dispatch done).
extern HANDLE g_hMutex;
// The hidden host window: owner of menus, dialogs and message boxes, and the menu's tooltip.
extern HWND g_hHostWnd;
// The one selection-menu object; null until EnsureMenuObject first needs it.
extern CMenuEx* g_pMenu;
// The dialog object constructed last, bound to its window on the window's first message
// (defined by the dialog base).
extern CDialogBase* g_pCurrentDialog;
// The list view that the list-view editor store works on (defined with that store).
extern HWND g_hConfigList;

// Creates the host window and g_pMenu, at the menu point, when they do not exist yet (the host
// window, zorvel); 0 when either cannot be made.
int EnsureMenuObject(int x, int y);
