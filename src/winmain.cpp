// Unicode GUI entry point; everything else lives in the library that the tests share.
#include "dllsearch.h"
#include "zorvel.h"

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int)
{
    // First of all: every DLL that Zorvel loads later (the delay-loaded ones among them) is then
    // taken from System32, never from Zorvel's own or the current folder.
    RestrictDllSearch();
    return ZorvelMain(hInstance, lpCmdLine);
}
