// Screen geometry over several monitors: the work area of the monitor at a point, and the
// placement rules of the tooltip and of a remembered window rectangle within a work area.
#pragma once
#include <windows.h>

// The work area (the monitor without the taskbar) of the monitor that holds the point, or of the
// nearest monitor when no monitor holds it.
void GetWorkAreaAt(POINT pt, RECT* prcWork);

// Where a tooltip of w by h pixels goes beside a menu item (screen rectangle rcItem): right of it
// with a gap of nGap, or left of it when it would cross the work area's right edge and fits there;
// at the item's top, or moved up to end at the work area's bottom.
POINT PlaceTooltip(const RECT* prcItem, int w, int h, int nGap, const RECT* prcWork);

// Moves the window rectangle into the work area, keeping its size; one larger than the work area
// is aligned at the work area's top left.
void FitIntoWorkArea(RECT* prcWindow, const RECT* prcWork);
// A remembered window rectangle stays as it is on a present monitor; one that lies on no monitor
// (its monitor is gone) is fitted into the nearest monitor's work area. True when it was moved.
bool KeepOnAMonitor(RECT* prcWindow);

// Programs of different DPI awareness see the screen in different units: a per-monitor-aware
// program in the monitor's pixels, a system-aware one scaled to the system DPI, an unaware one
// to 96 DPI. Their spaces share each monitor's top left and differ in scale there.
struct ForeignUnits
{
    POINT ptOrigin;   // the monitor's top left
    UINT nFromDpi;    // the DPI of the window's units; 0 when not known
    UINT nToDpi;      // the DPI of this thread's units; 0 when not known
};

// A point of the window's units in this thread's: scaled about the monitor's top left by
// nToDpi / nFromDpi, rounded to the nearest pixel. Unchanged when either DPI is 0 or both equal.
POINT ScaleAcrossDpi(POINT pt, const ForeignUnits* pUnits);

// The screen rectangle of another program's window in that window's own units, the units in
// which it answers for its client area (LB_GETITEMRECT), and in *pUnits what converts them into
// this thread's. The thread takes the window's DPI awareness for that moment only, so that the
// menu measured afterwards keeps this program's units. Without the system's DPI functions
// (Windows before 10 version 1607) the rectangle as this thread sees it, and no conversion.
void GetForeignWindowRect(HWND hWnd, RECT* prcWindow, ForeignUnits* pUnits);
