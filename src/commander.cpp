// STUB
#include "commander.h"
CCommander::CCommander(const WCHAR*) {}
int CCommander::ReadSelection(const WCHAR*) { return 0; }
int CCommander::Dispatch(bool) { return 0; }
HANDLE CCommander::ExecuteAll() { return NULL; }
CCommander::~CCommander() {}
