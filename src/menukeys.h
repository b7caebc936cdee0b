// The selection menu's keyboard: the filter that drops the repeats of a key held when the menu
// opens (CHeldKeyFilter); the menu's answer to typed characters is CMenuBase::OnMenuChar.
#pragma once
#include <windows.h>

// A key that is down when a menu opens goes on repeating into it: Esc, held with F4 to ask for the
// menu, would close the menu at once. Esc key-downs are dropped while the Esc that was down when the
// menu opened is held, and any repeat (previous-state bit 30 set) of a press that began before:
// a fresh press, which does close the menu, has the bit clear. (The bit tells the state the thread
// last saw, so the first repeat reaching a process that did not see the press looks fresh; the
// state at opening covers that one.) The filter sees the messages of every menu loop of this
// thread (MSGF_MENU) while the main menu is tracked, the child menu's included. One at a time:
// it lives on the stack around the main menu's tracking.
//
// The same filter gives the keyboard its way to an editor's child menu: the context-menu key and
// Shift+F10 open it for the highlighted editor (the menu loop does not pass them on as
// WM_MENUCHAR, and no WM_CONTEXTMENU comes while a menu is tracked).
class CMenuBase;

class CHeldKeyFilter
{
public:
    explicit CHeldKeyFilter(CMenuBase* pMenu);
    ~CHeldKeyFilter();
    CHeldKeyFilter(const CHeldKeyFilter&) = delete;
    CHeldKeyFilter& operator=(const CHeldKeyFilter&) = delete;

private:
    static HHOOK s_hHook;
    static bool s_bEscHeld;
    static CMenuBase* s_pMenu;
    static WPARAM s_nTakenKey;   // the context key whose press was taken: its release goes too
    static LRESULT CALLBACK FilterProc(int nCode, WPARAM wParam, LPARAM lParam);
};
