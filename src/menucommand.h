// The selection menu's commands and its child menu: the child menu's command ids and the flags
// by which a command tells ShowMainMenu what follows it (CMenuBase, menucommand.cpp).
#pragma once

#define FLAG_SHOW_AGAIN      1
#define FLAG_RETURN_SELECTED 2
#define FLAG_REBUILD         4   // an editor changed while the menu was open: rebuild before showing again

// The dialog commands (ID_OTHER_PROGRAM to ID_ABOUT) lie in this range; after any id in it the
// main menu is shown again.
#define ID_DIALOG_FIRST  1
#define ID_DIALOG_LAST   19
#define ID_CHILD_ASSOCIATE_OPEN 20
#define ID_CHILD_ONLY_OPEN      21
#define ID_CHILD_SET_DEFAULT    22
#define ID_CHILD_DISSOCIATE     23
#define ID_CHILD_REMOVE         24
#define ID_CHILD_MODIFY         25

#include "menubase.h"

template <typename Edit> IniSaveResult CMenuBase::SaveEdit(Edit edit)
{
    return SaveToIni(m_hHostWnd, edit, [this] { HideTooltip(); });
}
