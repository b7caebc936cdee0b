// Unicode GUI entry point; everything else lives in the libraries the tests share.
#include "zorvel.h"
#include <stdlib.h>

// Zorvel uses no exceptions: allocation gives null on failure, as its callers test. Without
// these the static C++ runtime drags its whole exception machinery into the program (~150 KB).
void* operator new(size_t n) { return malloc(n ? n : 1); }
void* operator new[](size_t n) { return malloc(n ? n : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int)
{
    return ZorvelMain(hInstance, lpCmdLine);
}
