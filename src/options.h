// The options of section "Options" in Zorvel.ini: their keys and defaults, the layout of the
// run-mode word, and typed reads and writes through an INI store.
#pragma once
#include <windows.h>

class CIniConfig;

static const WCHAR* const OPTIONS_SECTION = L"Options";
static const WCHAR* const OPTION_MAX_FILES = L"MaxFiles";
static const WCHAR* const OPTION_POSITION = L"Position";
static const WCHAR* const OPTION_TOOLTIPS = L"Tooltips";
static const WCHAR* const OPTION_RUN_MODE = L"RunMode";
static const WCHAR* const OPTION_CANCELLING = L"Cancelling";
static const WCHAR* const OPTION_LANGUAGE = L"Language";

// "MaxFiles": the most files taken from one selection.
#define MAX_FILES_DEFAULT 16
#define MAX_FILES_LIMIT   16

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

// Each reader gives the stored value as it stands (GetInt: text that is no number reads as 0),
// or the default when the key is missing; ranges are the caller's to check.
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
