// Built with the program's own flags and modules: shows that its stack protector is armed.
//   StackGuardProbe guard FILE    writes the guard value, in hex, to FILE
//   StackGuardProbe overrun N     writes N bytes past a local array, then returns through the check
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>

extern "C" uintptr_t __stack_chk_guard;

__attribute__((noinline)) static int Overrun(size_t nPast)
{
    char sBuf[16];
    memset(sBuf, 'A', sizeof(sBuf) + nPast);
    return sBuf[(nPast & 7)];
}

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && wcscmp(argv[1], L"guard") == 0)
    {
        FILE* f = _wfopen(argv[2], L"w");
        if (f == NULL)
            return 2;
        fprintf(f, "%llx", (unsigned long long)__stack_chk_guard);
        fclose(f);
        return 0;
    }
    if (argc == 3 && wcscmp(argv[1], L"overrun") == 0)
        return Overrun((size_t)_wtoi(argv[2])) == 'A' ? 0 : 3;
    return 1;
}
