// The selection menu's tooltips (CMenuBase, menutips.cpp): the timer on the host window that
// shows a hint when the highlight has rested on an item for TIP_DELAY_MS; the host window's
// WM_TIMER calls CMenuBase::ShowTooltip.
#pragma once

#define TIP_TIMER_ID    1
#define TIP_DELAY_MS    1000
