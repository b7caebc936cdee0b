// STUB
#include "menuex.h"
LRESULT CMenuBase::OnMenuChar(WCHAR) { return 0; }
int CMenuBase::OnMenuSelect(int) { return 0; }
int CMenuBase::ShowTooltip() { return 0; }
int CMenuBase::HideTooltip() { return 0; }
int CMenuBase::OnMenuRButtonUp(int, HMENU) { return 0; }
int CMenuBase::ShowMainMenu(CFileGroup*) { return 0; }
