// The program's icon and shell32 loaded on a second thread while the main thread reads the
// selection.
#include "preload.h"
#include "globals.h"
#include "resource.h"

// Far more than the loads take: loads that never end hold the end of the run no longer.
#define PRELOAD_WAIT_MS 5000

static HANDLE s_hPreload = NULL;

static DWORD WINAPI PreloadThread(void*)
{
    // The icon is shared (LoadIconW loads a resource once per process): the host window's class
    // gets the same handle without decoding the images again. Being the run's first use of the
    // window system, it also starts that, which is most of what the window then waits for.
    LoadIconW(g_hInst, MAKEINTRESOURCEW(IDI_ZORVEL));
    // Kept loaded to the end of the run, as a delay-loaded DLL is (the helper of those loads by
    // the same call). The DLL search is restricted to System32 before this thread starts.
    LoadLibraryA("shell32.dll");
    return 0;
}

void StartMenuPreload()
{
    if (s_hPreload == NULL)
        s_hPreload = CreateThread(NULL, 0, PreloadThread, NULL, 0, NULL);
}

void FinishMenuPreload()
{
    if (s_hPreload == NULL)
        return;
    // The run ends here: the handle is not needed again.
    WaitForSingleObject(s_hPreload, PRELOAD_WAIT_MS);
    CloseHandle(s_hPreload);
}
