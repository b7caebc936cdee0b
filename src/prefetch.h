// The menu's window-free work done ahead: the title's program lookup and the cached icons are made
// on a second thread while the first creates the host window, most of which is spent waiting on
// the display (implemented in prefetch.cpp).
#pragma once
#include <windows.h>

// Starts the work for the menu of the file in the folder (what an earlier start made and no menu
// took is dropped). Without a thread the menu's build does the same work itself, as it always can.
void StartMenuPrefetch(const WCHAR* pszFile, const WCHAR* pszDir);
// Waits until the work is done (at once when none was started); the first thread then owns
// everything the work made.
void FinishMenuPrefetch();
// The title lookup made ahead for this file and folder: true with the program found (cchExe at
// least MAX_PATH) and the lookup's return value; false when it was made for others or not at all.
bool TakePrefetchedExecutable(const WCHAR* pszFile, const WCHAR* pszDir, WCHAR* pszExe, size_t cchExe,
                              INT_PTR* pnResult);
