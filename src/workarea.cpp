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
