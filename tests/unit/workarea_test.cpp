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

} // namespace
