// The options of section "Options" and the Settings window's keys of section "Settings" in
// Zorvel.ini: every key named once, with its default; the layout of the run-mode word; all of them
// read at once into one structure, and written through one writer.
#pragma once
#include <windows.h>
#include "utility.h"

class CIniConfig;

static const WCHAR* const OPTIONS_SECTION = L"Options";
static const WCHAR* const OPTION_MAX_FILES = L"MaxFiles";
static const WCHAR* const OPTION_POSITION = L"Position";
static const WCHAR* const OPTION_TOOLTIPS = L"Tooltips";
static const WCHAR* const OPTION_RUN_MODE = L"RunMode";
static const WCHAR* const OPTION_CANCELLING = L"Cancelling";
static const WCHAR* const OPTION_LANGUAGE = L"Language";

// "MaxFiles": the most files taken from one selection. A list-mode group past one command line
// starts its editor again with the rest, so the limit only guards against a slip of the mouse.
#define MAX_FILES_DEFAULT 16
#define MAX_FILES_LIMIT   999

// The limit that a selection is read with: a stored value below 1 or above the limit gives the
// default.
inline int SelectionMaxFiles(int nStored)
{
    return (nStored < 1 || nStored > MAX_FILES_LIMIT) ? MAX_FILES_DEFAULT : nStored;
}

// "Position": where the selection menu opens.
#define POSITION_CURRENT_FILE 0
#define POSITION_MOUSE        1
#define POSITION_DEFAULT      POSITION_CURRENT_FILE

// "Tooltips": 1 shows tooltips on the selection menu, 0 does not.
#define TOOLTIPS_DEFAULT 1

// "Cancelling": what closing the selection menu without a choice does.
#define CANCELLING_OPEN_DECIDED 0   // launch what was decided so far
#define CANCELLING_CANCEL_ALL   1   // launch nothing
#define CANCELLING_SKIP_FILE    2   // skip the group and go on with the next
#define CANCELLING_DEFAULT      CANCELLING_OPEN_DECIDED

// "Language": the language file's name without ".lng". Empty means the built-in texts; the
// Options dialog preselects English in its list when none is set.
#define LANGUAGE_DEFAULT        L""
#define LANGUAGE_LIST_DEFAULT   L"English"

// "RunMode": bits 0-1 hold the launch keys of foreground mode, bits 2-3 those of background
// mode; higher bits are ignored. Launch keys, the keys held with F4 (1 Esc, 2 Caps Lock):
#define LAUNCH_F4          0
#define LAUNCH_ESC         1
#define LAUNCH_CAPS        2
#define LAUNCH_ESC_OR_CAPS 3
#define RUN_MODE_DEFAULT   12   // foreground with F4 alone, background with Esc or Caps Lock

inline int RunModeForeKeys(int nRunMode) { return nRunMode & 3; }
inline int RunModeBackKeys(int nRunMode) { return (nRunMode >> 2) & 3; }
// The two fields without the ignored higher bits.
inline int RunModeFields(int nRunMode) { return nRunMode & 0xF; }
inline int MakeRunMode(int nForeKeys, int nBackKeys) { return nBackKeys * 4 + nForeKeys; }

// "Settings": the Settings window as it was last closed. "WinPos" holds x in its low and y in its
// high 16 bits (signed), "WinSize" the width and height the same way (0: never saved), "ShowStyle"
// 1 when it was maximised, "Column" the column widths, each followed by ",".
static const WCHAR* const SETTINGS_SECTION = L"Settings";
static const WCHAR* const SETTING_WIN_POS = L"WinPos";
static const WCHAR* const SETTING_WIN_SIZE = L"WinSize";
static const WCHAR* const SETTING_SHOW_STYLE = L"ShowStyle";
static const WCHAR* const SETTING_COLUMNS = L"Column";

// The keys, in the order the writer writes them.
enum OptionKey
{
    OPT_LANGUAGE, OPT_MAX_FILES, OPT_POSITION, OPT_TOOLTIPS, OPT_RUN_MODE, OPT_CANCELLING,
    OPT_SHOW_STYLE, OPT_WIN_POS, OPT_WIN_SIZE, OPT_COLUMNS, OPT_KEY_COUNT
};
#define OPTION_BIT(key) (1u << (key))
#define OPTIONS_OF_DIALOG  (OPTION_BIT(OPT_MAX_FILES) | OPTION_BIT(OPT_POSITION) | OPTION_BIT(OPT_TOOLTIPS) | \
                            OPTION_BIT(OPT_RUN_MODE) | OPTION_BIT(OPT_CANCELLING))
#define OPTIONS_OF_WINDOW  (OPTION_BIT(OPT_SHOW_STYLE) | OPTION_BIT(OPT_WIN_POS) | OPTION_BIT(OPT_WIN_SIZE) | \
                            OPTION_BIT(OPT_COLUMNS))

// Both sections as read at the start of an operation. Each value is the stored one as it stands
// (text that is no number reads as 0), or the default when the key is missing; ranges are the
// caller's to check.
struct COptions
{
    int nMaxFiles;
    int nPosition;
    int nTooltips;
    int nRunMode;
    int nCancelling;
    WCHAR sLanguage[EXTS_CCH];
    int nWinPos;
    int nWinSize;
    int nShowStyle;
    WCHAR sColumns[EXTS_CCH];
};

// Reads every key; a missing "Language" reads as pszLanguageDefault.
void LoadOptions(CIniConfig* pIni, COptions* pOptions, const WCHAR* pszLanguageDefault = LANGUAGE_DEFAULT);
// Writes the keys of nKeys (OPTION_BIT of each), in the order of OptionKey: true when the file
// took every one.
bool SaveOptions(CIniConfig* pIni, const COptions* pOptions, UINT nKeys);

// One option read or written on its own, for a caller that needs no other: each as LoadOptions
// reads it and SaveOptions writes it.
int GetOptionMaxFiles(CIniConfig* pIni);
int GetOptionPosition(CIniConfig* pIni);
int GetOptionTooltips(CIniConfig* pIni);
int GetOptionRunMode(CIniConfig* pIni);
int GetOptionCancelling(CIniConfig* pIni);
// A pointer into the store's buffer, valid until its next read.
WCHAR* GetOptionLanguage(CIniConfig* pIni, const WCHAR* pszDefault = LANGUAGE_DEFAULT);

void SetOptionMaxFiles(CIniConfig* pIni, int nValue);
void SetOptionPosition(CIniConfig* pIni, int nValue);
void SetOptionTooltips(CIniConfig* pIni, int nValue);
void SetOptionRunMode(CIniConfig* pIni, int nValue);
void SetOptionCancelling(CIniConfig* pIni, int nValue);
void SetOptionLanguage(CIniConfig* pIni, const WCHAR* pszLanguage);
