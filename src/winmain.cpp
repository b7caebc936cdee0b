// Unicode GUI entry point; everything else lives in the library that the tests share.
#include "zorvel.h"

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int)
{
    return ZorvelMain(hInstance, lpCmdLine);
}
