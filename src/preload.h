// What the selection menu needs first loaded on a second thread while the main thread reads the
// file manager's selection (implemented in preload.cpp).
#pragma once
#include <windows.h>

// Starts a thread that loads the program's icon (the host window's class icon, whose images take
// long to decode) and shell32 (which the menu's title item is the first to need): the main
// thread's own loads of them then find them done. Does nothing when one was started already;
// when the thread cannot be made, the main thread loads both itself.
void StartMenuPreload();

// Waits for that thread (if any) to end, so that the process never ends half-way through one of
// its loads. Called once, at the end of the run.
void FinishMenuPreload();
