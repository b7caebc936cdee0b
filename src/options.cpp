// The options of section "Options" in Zorvel.ini: their keys and defaults, the layout of the
// run-mode word, and typed reads and writes through an INI store.
#include "options.h"
#include "config.h"

// A missing key gives 16, but text that is no number gives 0, and a stored 40 comes back as 40.
int GetOptionMaxFiles(CIniConfig* pIni)
{
    return pIni->GetInt(OPTION_MAX_FILES, OPTIONS_SECTION, MAX_FILES_DEFAULT);
}

int GetOptionPosition(CIniConfig* pIni)
{
    return pIni->GetInt(OPTION_POSITION, OPTIONS_SECTION, POSITION_DEFAULT);
}

int GetOptionTooltips(CIniConfig* pIni)
{
    return pIni->GetInt(OPTION_TOOLTIPS, OPTIONS_SECTION, TOOLTIPS_DEFAULT);
}

// Returns the whole word, both modes in one: the default 12 splits into foreground keys 12 & 3 = 0
// and background keys 12 >> 2 = 3.
int GetOptionRunMode(CIniConfig* pIni)
{
    return pIni->GetInt(OPTION_RUN_MODE, OPTIONS_SECTION, RUN_MODE_DEFAULT);
}

int GetOptionCancelling(CIniConfig* pIni)
{
    return pIni->GetInt(OPTION_CANCELLING, OPTIONS_SECTION, CANCELLING_DEFAULT);
}

WCHAR* GetOptionLanguage(CIniConfig* pIni, const WCHAR* pszDefault)
{
    return pIni->GetString(OPTION_LANGUAGE, OPTIONS_SECTION, pszDefault);
}

void SetOptionMaxFiles(CIniConfig* pIni, int nValue)
{
    // Key and section are both strings, so swapping them would still compile but write under the
    // wrong names.
    pIni->WriteInt(nValue, OPTION_MAX_FILES, OPTIONS_SECTION);
}

void SetOptionPosition(CIniConfig* pIni, int nValue)
{
    pIni->WriteInt(nValue, OPTION_POSITION, OPTIONS_SECTION);
}

void SetOptionTooltips(CIniConfig* pIni, int nValue)
{
    pIni->WriteInt(nValue, OPTION_TOOLTIPS, OPTIONS_SECTION);
}

// Replaces both modes' keys at once: to change one, carry the other over, as in MakeRunMode(1, 3)
// = 13.
void SetOptionRunMode(CIniConfig* pIni, int nValue)
{
    pIni->WriteInt(nValue, OPTION_RUN_MODE, OPTIONS_SECTION);
}

void SetOptionCancelling(CIniConfig* pIni, int nValue)
{
    pIni->WriteInt(nValue, OPTION_CANCELLING, OPTIONS_SECTION);
}

// Nothing here strips ".lng", so the caller passes the bare name.
void SetOptionLanguage(CIniConfig* pIni, const WCHAR* pszLanguage)
{
    pIni->WriteString(pszLanguage, OPTION_LANGUAGE, OPTIONS_SECTION);
}
