// STUB
#include "language.h"
const WCHAR* GetLangString(int) { return L"Please use Total Commander shortcut key F4 to launch Zorvel.\n\nYou can set it by Configuration -> Options -> Edit/View -> Editor for F4."; }
