// The options and the Settings window's keys in Zorvel.ini: one table of keys and defaults, one
// reader of them all and one writer.
#include "options.h"
#include "config.h"
#include <stddef.h>

namespace {

struct OptionEntry
{
    const WCHAR* pszSection;
    const WCHAR* pszKey;
    size_t nOffset;      // of the field in COptions
    bool bText;          // a WCHAR[EXTS_CCH] field, else an int
    int nDefault;        // of a number
};

// In the order of OptionKey.
const OptionEntry s_aOptions[OPT_KEY_COUNT] = {
    {OPTIONS_SECTION, OPTION_LANGUAGE, offsetof(COptions, sLanguage), true, 0},
    {OPTIONS_SECTION, OPTION_MAX_FILES, offsetof(COptions, nMaxFiles), false, MAX_FILES_DEFAULT},
    {OPTIONS_SECTION, OPTION_POSITION, offsetof(COptions, nPosition), false, POSITION_DEFAULT},
    {OPTIONS_SECTION, OPTION_TOOLTIPS, offsetof(COptions, nTooltips), false, TOOLTIPS_DEFAULT},
    {OPTIONS_SECTION, OPTION_RUN_MODE, offsetof(COptions, nRunMode), false, RUN_MODE_DEFAULT},
    {OPTIONS_SECTION, OPTION_CANCELLING, offsetof(COptions, nCancelling), false, CANCELLING_DEFAULT},
    {SETTINGS_SECTION, SETTING_SHOW_STYLE, offsetof(COptions, nShowStyle), false, 0},
    {SETTINGS_SECTION, SETTING_WIN_POS, offsetof(COptions, nWinPos), false, 0},
    {SETTINGS_SECTION, SETTING_WIN_SIZE, offsetof(COptions, nWinSize), false, 0},
    {SETTINGS_SECTION, SETTING_COLUMNS, offsetof(COptions, sColumns), true, 0},
};

int* IntField(COptions* pOptions, const OptionEntry& e)
{
    return (int*)((BYTE*)pOptions + e.nOffset);
}

int IntValue(const COptions* pOptions, const OptionEntry& e)
{
    return *(const int*)((const BYTE*)pOptions + e.nOffset);
}

WCHAR* TextField(COptions* pOptions, const OptionEntry& e)
{
    return (WCHAR*)((BYTE*)pOptions + e.nOffset);
}

const WCHAR* TextValue(const COptions* pOptions, const OptionEntry& e)
{
    return (const WCHAR*)((const BYTE*)pOptions + e.nOffset);
}

}  // namespace

void LoadOptions(CIniConfig* pIni, COptions* pOptions, const WCHAR* pszLanguageDefault)
{
    for (int k = 0; k < OPT_KEY_COUNT; k++)
    {
        const OptionEntry& e = s_aOptions[k];
        if (e.bText)
            SafeCopy(TextField(pOptions, e), EXTS_CCH,
                     pIni->GetString(e.pszKey, e.pszSection, k == OPT_LANGUAGE ? pszLanguageDefault : L""));
        else
            *IntField(pOptions, e) = pIni->GetInt(e.pszKey, e.pszSection, e.nDefault);
    }
}

bool SaveOptions(CIniConfig* pIni, const COptions* pOptions, UINT nKeys)
{
    bool bWritten = true;
    for (int k = 0; k < OPT_KEY_COUNT; k++)
    {
        const OptionEntry& e = s_aOptions[k];
        if (!(nKeys & OPTION_BIT(k)))
            continue;
        int nResult = e.bText ? pIni->WriteString(TextValue(pOptions, e), e.pszKey, e.pszSection)
                              : pIni->WriteInt(IntValue(pOptions, e), e.pszKey, e.pszSection);
        bWritten = nResult != 0 && bWritten;
    }
    return bWritten;
}

// ---- One key on its own ----

static int GetIntOption(CIniConfig* pIni, int nKey)
{
    const OptionEntry& e = s_aOptions[nKey];
    return pIni->GetInt(e.pszKey, e.pszSection, e.nDefault);
}

static void SetIntOption(CIniConfig* pIni, int nKey, int nValue)
{
    const OptionEntry& e = s_aOptions[nKey];
    pIni->WriteInt(nValue, e.pszKey, e.pszSection);
}

int GetOptionMaxFiles(CIniConfig* pIni) { return GetIntOption(pIni, OPT_MAX_FILES); }
int GetOptionPosition(CIniConfig* pIni) { return GetIntOption(pIni, OPT_POSITION); }
int GetOptionTooltips(CIniConfig* pIni) { return GetIntOption(pIni, OPT_TOOLTIPS); }
int GetOptionRunMode(CIniConfig* pIni) { return GetIntOption(pIni, OPT_RUN_MODE); }
int GetOptionCancelling(CIniConfig* pIni) { return GetIntOption(pIni, OPT_CANCELLING); }

WCHAR* GetOptionLanguage(CIniConfig* pIni, const WCHAR* pszDefault)
{
    return pIni->GetString(OPTION_LANGUAGE, OPTIONS_SECTION, pszDefault);
}

void SetOptionMaxFiles(CIniConfig* pIni, int nValue) { SetIntOption(pIni, OPT_MAX_FILES, nValue); }
void SetOptionPosition(CIniConfig* pIni, int nValue) { SetIntOption(pIni, OPT_POSITION, nValue); }
void SetOptionTooltips(CIniConfig* pIni, int nValue) { SetIntOption(pIni, OPT_TOOLTIPS, nValue); }
void SetOptionRunMode(CIniConfig* pIni, int nValue) { SetIntOption(pIni, OPT_RUN_MODE, nValue); }
void SetOptionCancelling(CIniConfig* pIni, int nValue) { SetIntOption(pIni, OPT_CANCELLING, nValue); }

// Nothing here strips ".lng", so the caller passes the bare name.
void SetOptionLanguage(CIniConfig* pIni, const WCHAR* pszLanguage)
{
    pIni->WriteString(pszLanguage, OPTION_LANGUAGE, OPTIONS_SECTION);
}
