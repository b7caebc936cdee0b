// Screen geometry over several monitors, with the monitors' work areas given: the tooltip beside a
// menu item on any monitor, and a remembered window rectangle brought back onto a monitor.
#include <gtest/gtest.h>
#include "workarea.h"

namespace {

// Two monitors side by side, the second one right of the 1280 by 800 primary screen and taller;
// and one left of it, in negative coordinates, with a taskbar at its bottom.
const RECT kPrimary = {0, 0, 1280, 760};
const RECT kRight = {1280, 0, 3200, 1200};
const RECT kLeft = {-1920, 0, 0, 1040};

struct TipCase
{
    const char* pszWhat;
    RECT rcWork, rcItem;
    int x, y;   // expected top left of a 100 by 40 tooltip, gap 3
};

TEST(PlaceTooltip, StaysBesideTheItemOnItsMonitor)
{
    const TipCase cases[] = {
        {"primary: right of the item", kPrimary, {100, 100, 300, 120}, 303, 100},
        {"primary: left where the right edge is near", kPrimary, {1100, 100, 1250, 120}, 997, 100},
        {"primary: up to end at the work area's bottom", kPrimary, {100, 740, 300, 760}, 303, 720},
        {"second monitor: right of the item, beyond the primary's width", kRight, {1500, 900, 1700, 920}, 1703, 900},
        {"second monitor: left at its own right edge", kRight, {3000, 100, 3190, 120}, 2897, 100},
        {"second monitor: low on a taller screen stays at the item", kRight, {1500, 1100, 1700, 1120}, 1703, 1100},
        {"left monitor: right of the item in negative coordinates", kLeft, {-1900, 100, -1700, 120}, -1697, 100},
        {"left monitor: left where its right edge is near", kLeft, {-300, 100, -10, 120}, -403, 100},
        {"left monitor: above its taskbar", kLeft, {-1900, 1020, -1700, 1040}, -1697, 1000},
        {"fits on neither side: right of the item", kPrimary, {50, 100, 1230, 120}, 1233, 100},
    };
    for (const TipCase& c : cases)
    {
        POINT pt = PlaceTooltip(&c.rcItem, 100, 40, 3, &c.rcWork);
        EXPECT_EQ(c.x, pt.x) << c.pszWhat;
        EXPECT_EQ(c.y, pt.y) << c.pszWhat;
    }
}

struct FitCase
{
    const char* pszWhat;
    RECT rcWork, rcWindow, rcExpected;
};

TEST(FitIntoWorkArea, KeepsTheSizeAndComesInside)
{
    const FitCase cases[] = {
        {"inside stays", kPrimary, {100, 50, 700, 400}, {100, 50, 700, 400}},
        {"beyond the right and bottom", kPrimary, {1000, 600, 1600, 930}, {680, 430, 1280, 760}},
        {"left of the left edge, on the left monitor", kLeft, {-2500, -100, -1900, 230}, {-1920, 0, -1320, 330}},
        {"larger than the work area: at its top left", kPrimary, {-50, -50, 1450, 950}, {0, 0, 1500, 1000}},
    };
    for (const FitCase& c : cases)
    {
        RECT rc = c.rcWindow;
        FitIntoWorkArea(&rc, &c.rcWork);
        EXPECT_EQ(c.rcExpected.left, rc.left) << c.pszWhat;
        EXPECT_EQ(c.rcExpected.top, rc.top) << c.pszWhat;
        EXPECT_EQ(c.rcExpected.right, rc.right) << c.pszWhat;
        EXPECT_EQ(c.rcExpected.bottom, rc.bottom) << c.pszWhat;
    }
}

// The real monitors of this machine: a rectangle on a monitor stays; one where no monitor is
// (a second screen that is gone) comes back onto the nearest one, whole.
TEST(KeepOnAMonitor, MovesOnlyARectangleThatNoMonitorShows)
{
    RECT rcOn = {10, 20, 610, 350};
    EXPECT_FALSE(KeepOnAMonitor(&rcOn));
    EXPECT_EQ(10, rcOn.left);
    EXPECT_EQ(20, rcOn.top);

    int cxVirtual = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    RECT rcGone = {cxVirtual + 200, 100, cxVirtual + 800, 430};
    EXPECT_TRUE(KeepOnAMonitor(&rcGone));
    EXPECT_EQ(600, rcGone.right - rcGone.left);
    EXPECT_EQ(330, rcGone.bottom - rcGone.top);
    EXPECT_NE(nullptr, MonitorFromRect(&rcGone, MONITOR_DEFAULTTONULL));
    POINT ptCorner = {rcGone.right - 1, rcGone.bottom - 1};
    EXPECT_NE(nullptr, MonitorFromPoint(ptCorner, MONITOR_DEFAULTTONULL)) << "whole on the monitor";
}

// The menu point of a file line, from a file manager's units into Zorvel's: scaled about the top
// left of the line's monitor, which the two spaces share.
TEST(ScaleAcrossDpi, ScalesAboutTheMonitorsTopLeft)
{
    struct Case
    {
        const char* pszWhat;
        POINT pt, ptOrigin;
        UINT nFromDpi, nToDpi;
        POINT ptExpected;
    };
    const Case cases[] = {
        // A per-monitor-aware list on a 150 % monitor right of the primary one, Zorvel at 100 %.
        {"150 % monitor on the right", {1920 + 300, 450}, {1920, 0}, 144, 96, {1920 + 200, 300}},
        // A 200 % monitor left of and above the primary one, in negative coordinates.
        {"200 % monitor at negative coordinates", {-2560 + 1000, -200 + 400}, {-2560, -200}, 192, 96, {-2060, 0}},
        // An unaware list (96) seen by Zorvel at a system scale of 150 %.
        {"unaware list, Zorvel at 144", {100, 200}, {0, 0}, 96, 144, {150, 300}},
        // A pixel that does not divide evenly: the nearest pixel, on either side of the origin.
        {"rounded to the nearest pixel", {1921, -1}, {1920, 0}, 144, 96, {1921, -1}},
        {"two thirds of a pixel", {1922, 5}, {1920, 0}, 144, 96, {1921, 3}},
        // One DPI: nothing to convert.
        {"the same DPI", {1234, 567}, {1920, 0}, 120, 120, {1234, 567}},
        {"the list's DPI not known", {1234, 567}, {1920, 0}, 0, 96, {1234, 567}},
        {"Zorvel's DPI not known", {1234, 567}, {1920, 0}, 144, 0, {1234, 567}},
    };
    for (const Case& c : cases)
    {
        ForeignUnits units = {c.ptOrigin, c.nFromDpi, c.nToDpi};
        POINT pt = ScaleAcrossDpi(c.pt, &units);
        EXPECT_EQ(c.ptExpected.x, pt.x) << c.pszWhat;
        EXPECT_EQ(c.ptExpected.y, pt.y) << c.pszWhat;
    }
}

// In-process, a window of this thread measured as another program's: under one DPI for all, the
// rectangle is the one GetWindowRect gives and the conversion changes no point. The window stays
// hidden: unit tests run beside the end-to-end tests, whose foreground window it must not take.
TEST(GetForeignWindowRect, OneDpiForAllChangesNothing)
{
    HWND hWnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 123, 45, 300, 200, NULL, NULL, NULL, NULL);
    ASSERT_NE(nullptr, hWnd);
    RECT rcExpected, rc;
    GetWindowRect(hWnd, &rcExpected);
    ForeignUnits units;
    GetForeignWindowRect(hWnd, &rc, &units);
    EXPECT_TRUE(EqualRect(&rcExpected, &rc));
    if (GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext") != NULL)
    {
        // The window's DPI and this thread's were read, in the window's context and back in ours.
        EXPECT_NE(0u, units.nFromDpi);
        EXPECT_EQ(units.nFromDpi, units.nToDpi);
    }
    POINT pt = {rc.left + 17, rc.bottom};
    POINT ptScaled = ScaleAcrossDpi(pt, &units);
    EXPECT_EQ(pt.x, ptScaled.x);
    EXPECT_EQ(pt.y, ptScaled.y);
    DestroyWindow(hWnd);
}

} // namespace
