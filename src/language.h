// The table of user-visible texts (string ids 0 to 97) and the language files that replace them.
#pragma once
#include <windows.h>

// The string ids, one per text of the table in language.cpp. Language files give texts by these
// numbers ("<id>=<text>"), so a text keeps its number for good; reserved ids are empty texts.
enum LangStringId
{
    IDS_YES = 0,
    IDS_NO = 1,
    IDS_OK = 2,
    IDS_CANCEL = 3,
    IDS_APPLY = 4,
    IDS_CLOSE = 5,
    // The Settings list's column headers, in column order.
    IDS_COLUMN_NAME = 6,
    IDS_COLUMN_PATH = 7,
    IDS_COLUMN_PARAMETERS = 8,
    IDS_COLUMN_MODE = 9,
    IDS_COLUMN_EXTENSIONS = 10,
    IDS_ICON = 11,
    IDS_RESERVED_12 = 12,
    IDS_FILTER_PROGRAMS = 13,
    IDS_FILTER_ALL_FILES = 14,
    IDS_MENU_OTHER_PROGRAM = 15,
    IDS_MENU_SETTINGS = 16,
    IDS_MENU_ABOUT = 17,
    IDS_RESERVED_18 = 18,
    IDS_RESERVED_19 = 19,
    IDS_CHILD_ASSOCIATE_OPEN = 20,
    IDS_CHILD_ONLY_OPEN = 21,
    IDS_CHILD_SET_DEFAULT = 22,
    IDS_CHILD_DISSOCIATE = 23,
    IDS_CHILD_REMOVE = 24,
    IDS_CHILD_MODIFY = 25,
    IDS_SORT_BY_NAME = 26,
    IDS_RESERVED_27 = 27,
    IDS_RESERVED_28 = 28,
    IDS_RESERVED_29 = 29,
    IDS_EDIT_TITLE = 30,
    IDS_EDIT_NAME = 31,
    IDS_EDIT_PATH = 32,
    IDS_EDIT_PARAMETERS = 33,
    IDS_EDIT_MODE = 34,
    IDS_EDIT_EXTENSIONS = 35,
    IDS_EDIT_ICON = 36,
    IDS_EDIT_MODE_EACH = 37,
    IDS_EDIT_MODE_LIST = 38,
    IDS_RESERVED_39 = 39,
    IDS_SETTINGS_TITLE = 40,
    IDS_SETTINGS_OPTIONS = 41,
    IDS_SETTINGS_ADD = 42,
    IDS_SETTINGS_MODIFY = 43,
    IDS_SETTINGS_REMOVE = 44,
    IDS_FILE = 45,
    IDS_LIST = 46,
    IDS_ABOUT_TITLE = 47,
    IDS_RESERVED_48 = 48,
    IDS_RESERVED_49 = 49,
    IDS_OPTIONS_TITLE = 50,
    IDS_OPTIONS_ABOUT = 51,
    IDS_OPTIONS_LANGUAGE = 52,
    IDS_OPTIONS_MAX_FILES = 53,
    IDS_OPTIONS_POSITION = 54,
    IDS_OPTIONS_POSITION_FILE = 55,
    IDS_OPTIONS_POSITION_MOUSE = 56,
    IDS_OPTIONS_TOOLTIPS = 57,
    IDS_OPTIONS_RUN_MODE = 58,
    IDS_OPTIONS_FOREGROUND = 59,
    IDS_OPTIONS_BACKGROUND = 60,
    IDS_OPTIONS_CANCELLING = 61,
    IDS_OPTIONS_CANCEL_OPEN = 62,
    IDS_OPTIONS_CANCEL_ALL = 63,
    IDS_OPTIONS_CANCEL_SKIP = 64,
    IDS_RESERVED_65 = 65,
    IDS_RESERVED_66 = 66,
    IDS_RESERVED_67 = 67,
    IDS_RESERVED_68 = 68,
    IDS_RESERVED_69 = 69,
    // Selection menu tooltips. An editor item shows one of the hints IDS_TIP_HINT_FIRST to
    // IDS_TIP_HINT_LAST, picked at random each time.
    IDS_TIP_TITLE = 70,
    IDS_TIP_DEFAULT_EDITOR = 71,
    IDS_TIP_CTRL_ENTER = 72,
    IDS_TIP_SPACE = 73,
    IDS_TIP_DRAG = 74,
    IDS_TIP_RIGHT_CLICK = 75,
    IDS_TIP_HINT_FIRST = IDS_TIP_CTRL_ENTER,
    IDS_TIP_HINT_LAST = IDS_TIP_RIGHT_CLICK,
    IDS_TIP_OTHER_PROGRAM = 76,
    IDS_RESERVED_77 = 77,
    IDS_RESERVED_78 = 78,
    IDS_RESERVED_79 = 79,
    // Messages; those with "%d" or "%s" are formats (their arguments are noted).
    IDS_MSG_USE_F4 = 80,
    IDS_MSG_SELECT_ITEM = 81,
    IDS_MSG_DELETE_ITEM = 82,
    IDS_MSG_DELETE_ITEMS = 83,          // count
    IDS_MSG_CHECK_NAME = 84,
    IDS_MSG_CHECK_PATH = 85,
    IDS_MSG_TOO_MANY_FILES = 86,        // maximum
    IDS_MSG_EDITOR_NOT_FOUND = 87,      // editor index, editor name, extension
    IDS_MSG_EDITOR_EXISTS = 88,         // program path
    IDS_ABOUT_NOTICE = 89,
    // The window that keeps Zorvel waiting for an editor it cannot watch: caption, text (file
    // name) and button.
    IDS_WAIT_TITLE = 90,
    IDS_WAIT_TEXT = 91,                 // file name
    IDS_WAIT_DONE = 92,
    IDS_MSG_CANNOT_START = 93,          // program path, the system's reason
    IDS_RESERVED_94 = 94,
    IDS_RESERVED_95 = 95,
    IDS_RESERVED_96 = 96,
    IDS_RESERVED_97 = 97,
    LANG_STRING_COUNT = 98
};

extern const WCHAR* g_pszLangText[LANG_STRING_COUNT];
extern bool g_bLangLoaded;
// Text of the most recently loaded language file (earlier buffers stay alive: see LoadLanguage).
extern WCHAR* g_pLangBuffer;

// The current text of a string id; the first call loads the language named by "Language".
const WCHAR* GetLangString(int nId);
// Loads "<exe dir>\language\<name>.lng" over the table; 1 when the file was read.
int LoadLanguage(const WCHAR* pszLanguage);
WCHAR* UnescapeText(WCHAR* pszText);
WCHAR DecodeEscape(WCHAR c);

// Test hooks: put the built-in texts back and forget that a language was loaded (the buffers of
// loaded files stay alive); the built-in text of a string id.
void ResetLanguageTable();
const WCHAR* GetBuiltInLangString(int nId);
