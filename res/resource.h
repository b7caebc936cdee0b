// Resource ids of Zorvel.exe: icon, dialog templates and their controls.
#pragma once

// Icons
#define IDI_ZORVEL              107

// Dialog templates
#define IDD_ABOUT               103
#define IDD_EDIT                129
#define IDD_SETTINGS            130
#define IDD_OPTIONS             133
