// Resource ids of Zorvel.exe: icon, dialog templates and their controls.
#pragma once

// Icons
#define IDI_ZORVEL              107

// Dialog templates
#define IDD_ABOUT               103
#define IDD_EDIT                129
#define IDD_SETTINGS            130
#define IDD_OPTIONS             133

// About dialog (103)
#define IDC_ABOUT_ICON          3
#define IDC_ABOUT_VERSION       1023
#define IDC_ABOUT_HOMEPAGE      1024
#define IDC_ABOUT_EMAIL         1025
#define IDC_ABOUT_NOTICE        1026
#define IDC_ABOUT_HOMEPAGE_LABEL 1027
#define IDC_ABOUT_EMAIL_LABEL   1028

// Editor dialog (129)
#define IDC_EDIT_PATH           1000
#define IDC_EDIT_BROWSE         1001
#define IDC_EDIT_NAME           1002
#define IDC_EDIT_PARAM          1003
#define IDC_EDIT_DEFAULT        1004
#define IDC_EDIT_EXTENSIONS     1005
#define IDC_EDIT_NAME_LABEL     1006
#define IDC_EDIT_PATH_LABEL     1007
#define IDC_EDIT_PARAM_LABEL    1008
#define IDC_EDIT_EXT_LABEL      1009
#define IDC_EDIT_MODE           1035
#define IDC_EDIT_MODE_LABEL     1036

// Settings dialog (130)
#define IDC_SETTINGS_ADD        4
#define IDC_SETTINGS_MODIFY     5
#define IDC_SETTINGS_OPTIONS    6
#define IDC_SETTINGS_LIST       1010
#define IDC_SETTINGS_REMOVE     1011

// Options dialog (133)
#define IDC_OPTIONS_ABOUT       3
#define IDC_OPTIONS_LANGUAGE    1018
#define IDC_OPTIONS_TOOLTIPS    1019
#define IDC_OPTIONS_MAXFILES    1020
#define IDC_OPTIONS_LANG_LABEL  1021
#define IDC_OPTIONS_MAX_LABEL   1022
#define IDC_OPTIONS_FORE_LABEL  1023
#define IDC_OPTIONS_BACK_LABEL  1024
#define IDC_OPTIONS_POS_LABEL   1025
#define IDC_OPTIONS_POSITION    1026
#define IDC_OPTIONS_FOREKEY     1028
#define IDC_OPTIONS_CANCEL_OPEN 1029
#define IDC_OPTIONS_BACKKEY     1030
#define IDC_OPTIONS_CANCEL_ALL  1031
#define IDC_OPTIONS_CANCEL_SKIP 1032
#define IDC_OPTIONS_RUNMODE_BOX 1033
#define IDC_OPTIONS_CANCEL_BOX  1034

// Waiting for an editor that Zorvel cannot watch
#define IDD_WAIT                134
#define IDC_WAIT_TEXT           1040
