// A DLL that a test plants where a program might look for one: loaded, it leaves a mark, a file
// named after itself with ".loaded" appended.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInst, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
    {
        WCHAR sMark[MAX_PATH + 8];
        DWORD n = GetModuleFileNameW(hInst, sMark, MAX_PATH);
        if (n > 0 && n < MAX_PATH)
        {
            lstrcatW(sMark, L".loaded");
            HANDLE h = CreateFileW(sMark, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        }
    }
    return TRUE;
}
