// The Options dialog: language, MaxFiles, menu position, tooltips, launch keys, cancelling.
#include "dialogoption.h"
#include "config.h"
#include "controls.h"
#include "dialogabout.h"
#include "inisave.h"
#include "language.h"
#include "options.h"
#include "pathutil.h"
#include "resource.h"
#include "utility.h"
#include <locale.h>
#include <share.h>
#include <stdio.h>
#include <stdlib.h>

// The position in this table is the launch key value shown in and read from both key lists. Plain
// F4 has to stay first and the double combination fourth, because OnRunModeChange works with the
// indexes 0 and 3.
static const WCHAR* const s_aLaunchKeys[] = {L"F4", L"ESC+F4", L"CapsLock+F4", L"ESC+F4/CapsLock+F4"};

int ClampMaxFiles(int nValue)
{
    return (nValue < 0 || nValue > MAX_FILES_LIMIT) ? MAX_FILES_DEFAULT : nValue;
}

// Turns a stored run mode into the selections of the two key lists. With foreground on ESC+F4 and
// background on CapsLock+F4, foreground changes to F4 and background stays; a mode that already
// has plain F4 on either side is kept.
void RunModeSelections(int nRunMode, int* pnFore, int* pnBack)
{
    int r = RunModeFields(nRunMode);
    // Zero has to be replaced before the keys are taken apart, since the default supplies both of
    // them.
    if (r == 0)
        r = RUN_MODE_DEFAULT;
    else if (RunModeForeKeys(r) != LAUNCH_F4 && RunModeBackKeys(r) != LAUNCH_F4)
        r = MakeRunMode(LAUNCH_F4, RunModeBackKeys(r));   // both modes on a combination: plain F4 goes back to foreground
    *pnFore = RunModeForeKeys(r);
    *pnBack = RunModeBackKeys(r);
}

static void SetItemLang(HWND hDlg, int nId, LangStringId nString)
{
    SetDlgItemTextW(hDlg, nId, GetLangString(nString));
}

// Takes the About button and list changes for itself; everything else, OK and Cancel included,
// goes to the base, which calls the overridden OnOK.
INT_PTR CDialogOption::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_COMMAND)
    {
        if (LOWORD(wParam) == IDC_OPTIONS_ABOUT)
            return OnAbout();
        // A combo box's notification names its control (an accelerator's command has none).
        if (HIWORD(wParam) == CBN_SELCHANGE && lParam != 0)
            return OnRunModeChange(LOWORD(wParam), (HWND)lParam);
    }
    return CDialogBase::DialogProc(hWnd, uMsg, wParam, lParam);
}

BOOL CDialogOption::OnInitDialog()
{
    SetWindowTextW(m_hWnd, GetLangString(IDS_OPTIONS_TITLE));
    SetItemLang(m_hWnd, IDC_OPTIONS_LANG_LABEL, IDS_OPTIONS_LANGUAGE);
    FillLanguageList();

    SetItemLang(m_hWnd, IDC_OPTIONS_MAX_LABEL, IDS_OPTIONS_MAX_FILES);
    SetItemLang(m_hWnd, IDC_OPTIONS_POS_LABEL, IDS_OPTIONS_POSITION);
    CComboBox position(m_hWnd, IDC_OPTIONS_POSITION);
    position.AddString(GetLangString(IDS_OPTIONS_POSITION_FILE));
    position.AddString(GetLangString(IDS_OPTIONS_POSITION_MOUSE));
    SetItemLang(m_hWnd, IDC_OPTIONS_TOOLTIPS, IDS_OPTIONS_TOOLTIPS);
    SetItemLang(m_hWnd, IDC_OPTIONS_RUNMODE_BOX, IDS_OPTIONS_RUN_MODE);
    SetItemLang(m_hWnd, IDC_OPTIONS_BACK_LABEL, IDS_OPTIONS_BACKGROUND);
    SetItemLang(m_hWnd, IDC_OPTIONS_FORE_LABEL, IDS_OPTIONS_FOREGROUND);

    CComboBox foreKey(m_hWnd, IDC_OPTIONS_FOREKEY);
    CComboBox backKey(m_hWnd, IDC_OPTIONS_BACKKEY);
    for (int i = 0; i < 4; i++)
        foreKey.AddString(s_aLaunchKeys[i]);
    for (int i = 0; i < 4; i++)
        backKey.AddString(s_aLaunchKeys[i]);

    SetItemLang(m_hWnd, IDC_OPTIONS_CANCEL_BOX, IDS_OPTIONS_CANCELLING);
    SetItemLang(m_hWnd, IDC_OPTIONS_CANCEL_OPEN, IDS_OPTIONS_CANCEL_OPEN);
    SetItemLang(m_hWnd, IDC_OPTIONS_CANCEL_ALL, IDS_OPTIONS_CANCEL_ALL);
    SetItemLang(m_hWnd, IDC_OPTIONS_CANCEL_SKIP, IDS_OPTIONS_CANCEL_SKIP);
    SetItemLang(m_hWnd, IDC_OPTIONS_ABOUT, IDS_OPTIONS_ABOUT);
    SetItemLang(m_hWnd, IDOK, IDS_OK);
    SetItemLang(m_hWnd, IDCANCEL, IDS_CANCEL);

    CIniConfig ini;
    COptions options;
    LoadOptions(&ini, &options);
    int nMaxFiles = options.nMaxFiles;
    int nPosition = options.nPosition;
    int nTooltips = options.nTooltips;
    int nRunMode = RunModeFields(options.nRunMode);
    int nCancelling = options.nCancelling;

    position.SetCurSel(nPosition);
    int nFore, nBack;
    RunModeSelections(nRunMode, &nFore, &nBack);
    foreKey.SetCurSel(nFore);
    backKey.SetCurSel(nBack);

    int nRadio = (nCancelling == CANCELLING_CANCEL_ALL) ? IDC_OPTIONS_CANCEL_ALL
               : (nCancelling == CANCELLING_SKIP_FILE) ? IDC_OPTIONS_CANCEL_SKIP : IDC_OPTIONS_CANCEL_OPEN;
    CheckDlgButton(m_hWnd, nRadio, BST_CHECKED);
    CheckDlgButton(m_hWnd, IDC_OPTIONS_TOOLTIPS, nTooltips != 0 ? BST_CHECKED : BST_UNCHECKED);

    WCHAR sMax[16];
    SafeFormat(sMax, _countof(sMax), L"%d", ClampMaxFiles(nMaxFiles));
    SetDlgItemTextW(m_hWnd, IDC_OPTIONS_MAXFILES, sMax);
    return SetDialogIcon();
}

int CDialogOption::FillLanguageList()
{
    CIniConfig ini;
    COptions options;
    LoadOptions(&ini, &options, LANGUAGE_LIST_DEFAULT);
    const WCHAR* pszCurrent = options.sLanguage;

    WCHAR sPattern[PATH_CCH];
    if (!BuildExePath(L"language\\*.lng", sPattern, _countof(sPattern)))
        return 0;   // a cut pattern would list another folder

    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW(sPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        DebugLog(L"Invalid file handle. Error is %u\n", GetLastError());
        return 0;
    }
    do
    {
        AddLang(sPattern, fd.cFileName, pszCurrent);
        DebugLog(L"Next file name is %s\n", fd.cFileName);
    } while (FindNextFileW(hFind, &fd));
    DWORD nError = GetLastError();
    FindClose(hFind);
    if (nError == ERROR_NO_MORE_FILES)
        return 0;
    DebugLog(L"FindNextFile error. Error is %u\n", nError);
    return -1;
}

// "<name> - <first line of the file>" in pszEntry, the line cut at the buffer; false when the file
// cannot be opened.
static bool FormatLanguageEntry(const WCHAR* pszPath, const WCHAR* pszName, WCHAR* pszEntry, size_t cchEntry)
{
    // Opened as bytes, since the decoding below is done by hand, and without denying other
    // programs access to the file.
    FILE* pFile = _wfsopen(pszPath, L"rb", _SH_DENYNO);
    if (pFile == NULL)
        return false;
    // The title is text in the code page of the locale named like the language.
    if (_wsetlocale(LC_ALL, pszName) == NULL)
    {
        DebugLog(L"Set local error [%s]\n", pszName);
        // A failed call leaves the locale as it was, so without this fallback the title would be
        // decoded with the locale of the file listed before it.
        _wsetlocale(LC_ALL, L"");
    }
    char aLine[EXTS_CCH];
    size_t nBytes = fread(aLine, 1, sizeof(aLine) - 1, pFile);
    fclose(pFile);

    int nLen = SafeFormat(pszEntry, cchEntry, L"%s - ", pszName);
    // Clears any shift state that mbtowc kept from an earlier text.
    mbtowc(NULL, NULL, 0);
    // Stopping at cchEntry - 1 keeps one place for the terminator written after the loop.
    for (size_t i = 0; i < nBytes && nLen < (int)cchEntry - 1;)
    {
        wchar_t wc = 0;
        int n = mbtowc(&wc, aLine + i, nBytes - i);
        if (n <= 0)
        {
            if (n == 0)
                break;   // a zero byte ends the line
            // A byte that is invalid in this code page, or a character cut off at the end of the
            // buffer, shows as a question mark. Stepping over a single byte keeps the loop moving.
            wc = L'?';
            n = 1;
        }
        i += (size_t)n;
        if (wc == L'\n' || wc == L'\t')
            break;
        // i already points past the carriage return here, so the bound is checked before looking
        // at the next byte.
        if (wc == L'\r' && i < nBytes && aLine[i] == '\n')
            break;   // read as text: the carriage return before a line feed is dropped
        pszEntry[nLen++] = wc;
    }
    pszEntry[nLen] = 0;
    return true;
}

int CDialogOption::AddLang(const WCHAR* sPattern, const WCHAR* sFile, const WCHAR* pszCurrent)
{
    if (!ZASSERT(sPattern != 0) || !ZASSERT(sFile != 0))
        return 0;
    WCHAR sPath[PATH_CCH];
    SafeCopy(sPath, _countof(sPath), sPattern);
    WCHAR* pszSlash = wcsrchr(sPath, L'\\');
    size_t nDir = (pszSlash != NULL) ? (size_t)(pszSlash + 1 - sPath) : 0;
    if (nDir + wcslen(sFile) >= _countof(sPath))
        return 0;
    SafeCopy(sPath + nDir, _countof(sPath) - nDir, sFile);

    WCHAR sName[PATH_CCH];
    SafeCopy(sName, _countof(sName), sFile);
    WCHAR* pszDot = wcsrchr(sName, L'.');
    if (pszDot != NULL)
        *pszDot = 0;
    int nCompare = CompareNoCase(sName, pszCurrent);
    DebugLog(L"1 sTitle [%s] sLang [%s] ret=%d\n", sName, pszCurrent, nCompare);

    WCHAR sEntry[EXTS_CCH];
    if (!FormatLanguageEntry(sPath, sName, sEntry, _countof(sEntry)))
        return 0;
    DebugLog(L"2 AddLang [%s]\n", sEntry);

    CComboBox combo(m_hWnd, IDC_OPTIONS_LANGUAGE);
    int nIndex = combo.AddString(sEntry);
    if (nIndex < 0)
        return 1;
    // The entry keeps where its file's name ends: a name may hold " - " itself.
    combo.SetItemData(nIndex, (LPARAM)wcslen(sName));
    if (nCompare == 0)
        combo.SetCurSel(nIndex);
    return 1;
}

// The language file's name (without ".lng") of the chosen entry; false when none is chosen.
static bool ChosenLanguage(HWND hDlg, WCHAR* pszName, size_t cchName)
{
    CComboBox combo(hDlg, IDC_OPTIONS_LANGUAGE);
    int nIndex = combo.GetCurSel();
    if (nIndex < 0)
        return false;
    WCHAR sEntry[EXTS_CCH];
    int nLen = combo.GetLBText(nIndex, sEntry, _countof(sEntry));
    LRESULT nNameLen = combo.GetItemData(nIndex);
    if (nLen < 0 || nNameLen <= 0 || nNameLen > nLen)
        return false;
    sEntry[nNameLen] = 0;
    SafeCopy(pszName, cchName, sEntry);
    return true;
}

// The choices of the dialog's controls (all but the language).
void CDialogOption::ReadChoices(COptions* pOptions) const
{
    WCHAR sText[EXTS_CCH] = L"";
    GetDlgItemTextW(m_hWnd, IDC_OPTIONS_MAXFILES, sText, _countof(sText));
    pOptions->nMaxFiles = ClampMaxFiles(_wtoi(sText));
    pOptions->nPosition = CComboBox(m_hWnd, IDC_OPTIONS_POSITION).GetCurSel();
    pOptions->nTooltips = IsDlgButtonChecked(m_hWnd, IDC_OPTIONS_TOOLTIPS) == BST_CHECKED ? 1 : 0;
    pOptions->nRunMode = MakeRunMode(CComboBox(m_hWnd, IDC_OPTIONS_FOREKEY).GetCurSel(),
                                     CComboBox(m_hWnd, IDC_OPTIONS_BACKKEY).GetCurSel());
    pOptions->nCancelling = IsDlgButtonChecked(m_hWnd, IDC_OPTIONS_CANCEL_ALL) == BST_CHECKED ? CANCELLING_CANCEL_ALL
                          : IsDlgButtonChecked(m_hWnd, IDC_OPTIONS_CANCEL_SKIP) == BST_CHECKED ? CANCELLING_SKIP_FILE
                          : CANCELLING_OPEN_DECIDED;
}

// The options are written whole or not at all, as the Settings are: a file that cannot be written
// is named with the system's reason, and the dialog stays open with the user's choices and the
// language in use, to try again or cancel.
INT_PTR CDialogOption::OnOK()
{
    WCHAR sLanguage[EXTS_CCH];
    bool bNewLanguage = false;
    auto edit = [&]() {
        CIniConfig ini;
        COptions options;
        // Compared as the list preselects it: with none set, English (the built-in texts) is no
        // other language.
        LoadOptions(&ini, &options, LANGUAGE_LIST_DEFAULT);
        // The language is written only when another one was chosen.
        bNewLanguage = ChosenLanguage(m_hWnd, sLanguage, _countof(sLanguage)) &&
                       CompareNoCase(sLanguage, options.sLanguage) != 0;
        if (bNewLanguage)
            SafeCopy(options.sLanguage, _countof(options.sLanguage), sLanguage);
        ReadChoices(&options);
        SaveOptions(&ini, &options, OPTIONS_OF_DIALOG | (bNewLanguage ? OPTION_BIT(OPT_LANGUAGE) : 0));
        return true;
    };
    if (SaveToIni(m_hWnd, edit) != INI_SAVED)
        return TRUE;
    if (bNewLanguage)
        LoadLanguage(sLanguage);
    return CDialogBase::OnOK();
}

INT_PTR CDialogOption::OnRunModeChange(int nId, HWND hControl)
{
    if (nId == IDC_OPTIONS_LANGUAGE)
        return 1;
    int nPartner = (nId == IDC_OPTIONS_FOREKEY) ? IDC_OPTIONS_BACKKEY
                 : (nId == IDC_OPTIONS_BACKKEY) ? IDC_OPTIONS_FOREKEY : 0;
    // Plain F4 always starts one of the two modes; the other mode keeps a key combination.
    if (CComboBox(hControl).GetCurSel() != 0)
    {
        if (nPartner != 0)
            CComboBox(m_hWnd, nPartner).SetCurSel(0);
    }
    else
    {
        // Without a partner nothing answers: the index reads as 0.
        int nOther = (nPartner != 0) ? CComboBox(m_hWnd, nPartner).GetCurSel() : 0;
        DebugLog(L"IS Back %d\n", nOther);
        if (nOther == 0 && nPartner != 0)
            CComboBox(m_hWnd, nPartner).SetCurSel(3);
    }
    return 1;
}

INT_PTR CDialogOption::OnAbout()
{
    // Constructing this object replaces g_pCurrentDialog and destroying it clears it; the Options
    // window still finds its own object through its user data. With m_hWnd as the owner, Options
    // is disabled until About closes.
    CDialogAbout dlg(IDD_ABOUT, m_hWnd);
    dlg.ShowModal();
    return 1;
}
