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
