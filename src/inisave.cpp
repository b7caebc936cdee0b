// The one way an edit of Zorvel.ini is saved, and the failure as the user sees it.
#include "inisave.h"
#include "launch.h"

IniSaveResult SaveIniEdit(HWND hOwner, CIniEdit* pEdit)
{
    if (!ZASSERT(pEdit != 0))
        return INI_REFUSED;
    CIniUpdate update;
    if (update.Begin())
    {
        if (!pEdit->Apply())
            return INI_REFUSED;   // the update is abandoned: the copy goes, the file stays
        if (update.Commit())
            return INI_SAVED;
    }
    pEdit->BeforeReport();
    update.ReportFailure(hOwner);
    return INI_NOT_SAVED;
}

void CIniUpdate::ReportFailure(HWND hOwner) const
{
    const WCHAR* pszFile = m_sIni[0] != 0 ? m_sIni : g_szIniPath;
    WCHAR sReason[512];
    SystemErrorText(m_nError, pszFile, sReason, _countof(sReason));
    DebugLog(L"[%s] not saved: %s\n", pszFile, sReason);
    MsgBox(hOwner, MB_ICONERROR | MB_OK, L"%s\n\n%s", pszFile, sReason);
}
