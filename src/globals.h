// Process-wide globals shared by the modules. A leaf: it includes nothing of the project, so that
// any module can reach these without including another module's header.
#pragma once
#include <windows.h>

class CMenuEx;
class CDialogBase;

// Set once at start by the entry (zorvel).
extern HINSTANCE g_hInst;
// The single-instance mutex; null once closed (first idle menu or dialog, or dispatch done).
// This and the next two are defined with the host window (hostwnd).
extern HANDLE g_hMutex;
// The hidden host window: owner of menus, dialogs and message boxes, and the menu's tooltip.
extern HWND g_hHostWnd;
// The one selection-menu object; null until EnsureMenuObject (hostwnd.h) first needs it.
extern CMenuEx* g_pMenu;
// The dialog object constructed last, bound to its window on the window's first message
// (defined by the dialog base).
extern CDialogBase* g_pCurrentDialog;
// The list view that the list-view editor store works on (defined with that store).
extern HWND g_hConfigList;
