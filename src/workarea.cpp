// Screen geometry over several monitors: the tooltip and the Settings window stay on a monitor
// that exists, the one of the file line, not always on the primary screen.
#include "workarea.h"

void GetWorkAreaAt(POINT pt, RECT* prcWork)
{
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    HMONITOR hMonitor = MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
    if (hMonitor != NULL && GetMonitorInfoW(hMonitor, &mi))
        *prcWork = mi.rcWork;
    else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, prcWork, 0))
        SetRect(prcWork, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

POINT PlaceTooltip(const RECT* prcItem, int w, int h, int nGap, const RECT* prcWork)
{
    POINT pt;
    if (prcItem->right + w + nGap <= prcWork->right || prcItem->left - nGap - w < prcWork->left)
        pt.x = prcItem->right + nGap;
    else
        pt.x = prcItem->left - w - nGap;
    pt.y = prcItem->top + h > prcWork->bottom ? prcWork->bottom - h : prcItem->top;
    return pt;
}

void FitIntoWorkArea(RECT* prcWindow, const RECT* prcWork)
{
    int cx = prcWindow->right - prcWindow->left, cy = prcWindow->bottom - prcWindow->top;
    int x = prcWindow->left, y = prcWindow->top;
    if (x + cx > prcWork->right)
        x = prcWork->right - cx;
    if (y + cy > prcWork->bottom)
        y = prcWork->bottom - cy;
    if (x < prcWork->left)
        x = prcWork->left;
    if (y < prcWork->top)
        y = prcWork->top;
    SetRect(prcWindow, x, y, x + cx, y + cy);
}

bool KeepOnAMonitor(RECT* prcWindow)
{
    if (MonitorFromRect(prcWindow, MONITOR_DEFAULTTONULL) != NULL)
        return false;
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    HMONITOR hMonitor = MonitorFromRect(prcWindow, MONITOR_DEFAULTTONEAREST);
    if (hMonitor == NULL || !GetMonitorInfoW(hMonitor, &mi))
        return false;
    FitIntoWorkArea(prcWindow, &mi.rcWork);
    return true;
}

POINT ScaleAcrossDpi(POINT pt, const ForeignUnits* pUnits)
{
    if (pUnits->nFromDpi == 0 || pUnits->nToDpi == 0 || pUnits->nFromDpi == pUnits->nToDpi)
        return pt;
    POINT ptOut;
    ptOut.x = pUnits->ptOrigin.x + MulDiv(pt.x - pUnits->ptOrigin.x, (int)pUnits->nToDpi, (int)pUnits->nFromDpi);
    ptOut.y = pUnits->ptOrigin.y + MulDiv(pt.y - pUnits->ptOrigin.y, (int)pUnits->nToDpi, (int)pUnits->nFromDpi);
    return ptOut;
}

// A function of user32 that older systems lack, looked up at run time.
template <typename Proc> static Proc UserProc(const char* pszName)
{
    HMODULE hUser = GetModuleHandleW(L"user32.dll");
    FARPROC pProc = hUser != NULL ? GetProcAddress(hUser, pszName) : NULL;
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)(void)>(pProc));
}

void GetForeignWindowRect(HWND hWnd, RECT* prcWindow, ForeignUnits* pUnits)
{
    typedef DPI_AWARENESS_CONTEXT(WINAPI * SetThreadContextProc)(DPI_AWARENESS_CONTEXT);
    typedef DPI_AWARENESS_CONTEXT(WINAPI * WindowContextProc)(HWND);
    typedef UINT(WINAPI * WindowDpiProc)(HWND);
    typedef UINT(WINAPI * SystemDpiProc)(void);
    pUnits->ptOrigin.x = 0;
    pUnits->ptOrigin.y = 0;
    pUnits->nFromDpi = 0;
    pUnits->nToDpi = 0;
    SetThreadContextProc pfnSetThreadContext = UserProc<SetThreadContextProc>("SetThreadDpiAwarenessContext");
    WindowContextProc pfnWindowContext = UserProc<WindowContextProc>("GetWindowDpiAwarenessContext");
    WindowDpiProc pfnWindowDpi = UserProc<WindowDpiProc>("GetDpiForWindow");
    SystemDpiProc pfnSystemDpi = UserProc<SystemDpiProc>("GetDpiForSystem");
    DPI_AWARENESS_CONTEXT hOld = NULL;
    if (pfnSetThreadContext != NULL && pfnWindowContext != NULL && pfnWindowDpi != NULL && pfnSystemDpi != NULL)
    {
        // This thread's DPI, taken in its own context: the system DPI, or 96 when unaware.
        UINT nOwnDpi = pfnSystemDpi();
        DPI_AWARENESS_CONTEXT hContext = pfnWindowContext(hWnd);
        hOld = hContext != NULL ? pfnSetThreadContext(hContext) : NULL;
        if (hOld != NULL)
        {
            pUnits->nToDpi = nOwnDpi;
            pUnits->nFromDpi = pfnWindowDpi(hWnd);
        }
    }
    if (!GetWindowRect(hWnd, prcWindow))
        SetRectEmpty(prcWindow);
    // The monitor only when there is something to scale: looking it up costs the display driver,
    // which background mode otherwise never loads.
    if (hOld != NULL && pUnits->nFromDpi != pUnits->nToDpi)
    {
        MONITORINFO mi = {};
        mi.cbSize = sizeof(mi);
        HMONITOR hMonitor = MonitorFromRect(prcWindow, MONITOR_DEFAULTTONEAREST);
        if (hMonitor != NULL && GetMonitorInfoW(hMonitor, &mi))
        {
            pUnits->ptOrigin.x = mi.rcMonitor.left;
            pUnits->ptOrigin.y = mi.rcMonitor.top;
        }
        else
            pUnits->nFromDpi = 0;   // no monitor to scale about: as this thread sees it
    }
    if (hOld != NULL)
        pfnSetThreadContext(hOld);
}
