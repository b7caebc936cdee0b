// The editor dialog: one editor's name, program, parameters, open mode, extensions and default
// flag, added (new mode) or changed (modify mode) in any editor-list store.
#include "dialogedit.h"
#include "config.h"
#include "controls.h"
#include "inisave.h"
#include "extlist.h"
#include "language.h"
#include "pathutil.h"
#include "resource.h"
#include "utility.h"
#include <commdlg.h>
#include <stdlib.h>
#include <wchar.h>

CDialogEdit::CDialogEdit(UINT nTemplateID, HWND hParent, CConfig* pConfig, BOOL bNew, int nIndex,
                         const WCHAR* pszAddExtension)
    : CDialogBase(nTemplateID, hParent), m_pConfig(pConfig), m_nIndex(nIndex), m_bNew(bNew)
{
    // The whole extension or none: a cut one would never match. One that leaves no room for its
    // comma in the list field cannot come from a file name (at most 255 characters).
    m_sAddExtension[0] = 0;
    if (pszAddExtension != NULL && wcslen(pszAddExtension) + 1 < _countof(m_sAddExtension))
        SafeCopy(m_sAddExtension, _countof(m_sAddExtension), pszAddExtension);
}

INT_PTR CDialogEdit::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_COMMAND && LOWORD(wParam) == IDC_EDIT_BROWSE)
        return OnBrowse();
    return CDialogBase::DialogProc(hWnd, uMsg, wParam, lParam);
}

BOOL CDialogEdit::OnInitDialog()
{
    SetWindowTextW(m_hWnd, GetLangString(IDS_EDIT_TITLE));
    static const struct { int nControl; LangStringId nString; } s_texts[] = {
        {IDC_EDIT_NAME_LABEL, IDS_EDIT_NAME}, {IDC_EDIT_PATH_LABEL, IDS_EDIT_PATH},
        {IDC_EDIT_PARAM_LABEL, IDS_EDIT_PARAMETERS}, {IDC_EDIT_MODE_LABEL, IDS_EDIT_MODE},
        {IDC_EDIT_EXT_LABEL, IDS_EDIT_EXTENSIONS}, {IDC_EDIT_DEFAULT, IDS_CHILD_SET_DEFAULT},
        {IDOK, IDS_OK}, {IDCANCEL, IDS_CANCEL}};
    for (const auto& t : s_texts)
        SetDlgItemTextW(m_hWnd, t.nControl, GetLangString(t.nString));
    CComboBox mode(m_hWnd, IDC_EDIT_MODE);
    mode.AddString(GetLangString(IDS_EDIT_MODE_EACH));
    mode.AddString(GetLangString(IDS_EDIT_MODE_LIST));
    // What OK reads is cut to the record's fields; the edits take no more than that.
    SendDlgItemMessageW(m_hWnd, IDC_EDIT_NAME, EM_SETLIMITTEXT, NAME_CCH - 1, 0);
    SendDlgItemMessageW(m_hWnd, IDC_EDIT_PATH, EM_SETLIMITTEXT, PATH_CCH - 1, 0);
    SendDlgItemMessageW(m_hWnd, IDC_EDIT_PARAM, EM_SETLIMITTEXT, PATH_CCH - 1, 0);
    SendDlgItemMessageW(m_hWnd, IDC_EDIT_EXTENSIONS, EM_SETLIMITTEXT, EXTS_CCH - 1, 0);

    if (m_bNew)
    {
        mode.SetCurSel(0);
        OnBrowse();
        if (m_sAddExtension[0] != 0 && GetWindowTextLengthW(GetDlgItem(m_hWnd, IDC_EDIT_EXTENSIONS)) == 0)
        {
            WCHAR sExt[EXTS_CCH];
            SafeFormat(sExt, _countof(sExt), L"%s,", m_sAddExtension);
            SetDlgItemTextW(m_hWnd, IDC_EDIT_EXTENSIONS, sExt);
        }
    }
    else if (m_pConfig != NULL)
    {
        WCHAR sExtensions[EXTS_CCH];
        SafeCopy(sExtensions, _countof(sExtensions), m_pConfig->GetExtensions(m_nIndex));
        FillFromStore(m_nIndex, sExtensions);
    }
    return SetDialogIcon();
}

void CDialogEdit::FillFromStore(int nIndex, const WCHAR* pszExtensions)
{
    // The store's getters share one record: each text is used before the next call.
    SetDlgItemTextW(m_hWnd, IDC_EDIT_NAME, m_pConfig->GetName(nIndex));
    SetDlgItemTextW(m_hWnd, IDC_EDIT_PATH, m_pConfig->GetPath(nIndex));
    SetDlgItemTextW(m_hWnd, IDC_EDIT_PARAM, m_pConfig->GetParam(nIndex));
    int nMode = m_pConfig->GetMode(nIndex) == 1 ? 1 : 0;
    CComboBox(m_hWnd, IDC_EDIT_MODE).SetCurSel(nMode);
    SetDlgItemTextW(m_hWnd, IDC_EDIT_EXTENSIONS, pszExtensions);
    CheckDlgButton(m_hWnd, IDC_EDIT_DEFAULT, nIndex == 0 ? BST_CHECKED : BST_UNCHECKED);
}

int CDialogEdit::FindSameProgram(const WCHAR* pszPath)
{
    int nCount = m_pConfig->GetCount();
    for (int i = 0; i < nCount; i++)
    {
        WCHAR sFound[PATH_CCH];
        if (SearchProgram(m_pConfig->GetPath(i), sFound) != 0 && CompareNoCase(sFound, pszPath) == 0)
            return i;
    }
    return -1;
}

INT_PTR CDialogEdit::OnBrowse()
{
    WCHAR sPath[PATH_CCH];
    if (!BrowseProgram(m_hWnd, sPath, _countof(sPath)))
        return 0;
    if (!ZASSERT(sPath[0] != 0))
        return 0;

    if (m_bNew && m_pConfig != NULL)
    {
        int nSame = FindSameProgram(sPath);
        if (nSame >= 0 && MsgBox(m_hWnd, MB_ICONQUESTION | MB_YESNO, GetLangString(IDS_MSG_EDITOR_EXISTS), sPath) == IDYES)
        {
            WCHAR sExtensions[EXTS_CCH];
            SafeCopy(sExtensions, _countof(sExtensions), m_pConfig->GetExtensions(nSame));
            if (m_sAddExtension[0] != 0)
                AddToExtList(sExtensions, m_sAddExtension);
            FillFromStore(nSame, sExtensions);
            m_nIndex = nSame;
            m_bNew = FALSE;
            return 1;
        }
        CComboBox(m_hWnd, IDC_EDIT_MODE).SetCurSel(0);
    }

    SetDlgItemTextW(m_hWnd, IDC_EDIT_PATH, sPath);
    if (GetWindowTextLengthW(GetDlgItem(m_hWnd, IDC_EDIT_NAME)) != 0)
        return 1;   // a name the user already has is not replaced
    WCHAR sName[NAME_CCH];
    if (!GetProgramDescription(sPath, sName, _countof(sName)))
        GetProgramTitle(sPath, sName, _countof(sName));
    SetDlgItemTextW(m_hWnd, IDC_EDIT_NAME, sName);
    return 1;
}

INT_PTR CDialogEdit::OnOK()
{
    CEditorItem item;
    GetDlgItemTextW(m_hWnd, IDC_EDIT_NAME, item.m_sName, _countof(item.m_sName));
    if (item.m_sName[0] == 0)
    {
        MsgBox(m_hWnd, MB_ICONWARNING, L"%s", GetLangString(IDS_MSG_CHECK_NAME));
        SetFocus(GetDlgItem(m_hWnd, IDC_EDIT_NAME));
        return 0;
    }
    GetDlgItemTextW(m_hWnd, IDC_EDIT_PATH, item.m_sPath, _countof(item.m_sPath));
    WCHAR sFound[PATH_CCH];
    // A folder is found on the search path like a file, but no editor can run it.
    DWORD nAttr = SearchProgram(item.m_sPath, sFound) != 0 ? GetFileAttributesW(sFound) : INVALID_FILE_ATTRIBUTES;
    if (nAttr == INVALID_FILE_ATTRIBUTES || (nAttr & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        MsgBox(m_hWnd, MB_ICONWARNING, L"%s", GetLangString(IDS_MSG_CHECK_PATH));
        SetFocus(GetDlgItem(m_hWnd, IDC_EDIT_PATH));
        return 0;
    }
    int nMode = CComboBox(m_hWnd, IDC_EDIT_MODE).GetCurSel();
    item.m_nMode = (SHORT)(nMode == 1 ? 1 : 0);
    GetDlgItemTextW(m_hWnd, IDC_EDIT_PARAM, item.m_sParam, _countof(item.m_sParam));
    GetDlgItemTextW(m_hWnd, IDC_EDIT_EXTENSIONS, item.m_sExtensions, _countof(item.m_sExtensions));
    item.m_bDefault = (SHORT)(IsDlgButtonChecked(m_hWnd, IDC_EDIT_DEFAULT) == BST_CHECKED ? 1 : 0);

    if (m_pConfig != NULL)
    {
        // Written to the file whole or not at all, as every edit of the list from the menu is: a
        // file that cannot be written is named with the system's reason, and the dialog stays
        // open with the user's entries. A row of the Settings is written with the Settings' OK.
        auto edit = [&]() {
            if (m_bNew)
                m_pConfig->InsertItem(m_nIndex, &item);
            else
                m_pConfig->SetItem(m_nIndex, &item);
            return true;
        };
        if (!m_pConfig->WritesFile())
            edit();
        else if (SaveToIni(m_hWnd, edit) != INI_SAVED)
            return 0;
    }
    return CDialogBase::OnOK();
}

int GetProgramDescription(const WCHAR* pszPath, WCHAR* pszName, size_t cchName)
{
    SafeCopy(pszName, cchName, L"");
    DWORD nHandle = 0;
    DWORD nSize = GetFileVersionInfoSizeW(pszPath, &nHandle);
    if (nSize == 0)
        return 0;
    void* pData = AllocBlock(nSize);
    if (pData == NULL)
        return 0;
    int nFound = 0;
    struct LangCodePage { WORD wLanguage; WORD wCodePage; }* pTranslate = NULL;
    UINT cbTranslate = 0;
    if (GetFileVersionInfoW(pszPath, 0, nSize, pData) &&
        VerQueryValueW(pData, L"\\VarFileInfo\\Translation", (void**)&pTranslate, &cbTranslate) &&
        pTranslate != NULL && cbTranslate >= sizeof(*pTranslate))
    {
        WCHAR sKey[64];
        SafeFormat(sKey, _countof(sKey), L"\\StringFileInfo\\%04x%04x\\%s", pTranslate->wLanguage,
                   pTranslate->wCodePage, L"FileDescription");
        WCHAR* pszValue = NULL;
        UINT cchValue = 0;
        if (VerQueryValueW(pData, sKey, (void**)&pszValue, &cchValue) && pszValue != NULL && cchValue > 0 &&
            pszValue[0] != 0)
        {
            SafeCopy(pszName, cchName, pszValue);
            nFound = 1;
        }
    }
    FreeBlock(pData);
    return nFound;
}

void GetProgramTitle(const WCHAR* pszPath, WCHAR* pszName, size_t cchName)
{
    const WCHAR* pszFile = GetFileNamePart(pszPath);
    SafeCopy(pszName, cchName, pszFile);
    // Only a dot inside the file name cuts; one in a folder name leaves the name whole.
    WCHAR* pDot = wcsrchr(pszName, L'.');
    if (pDot != NULL)
        *pDot = 0;
}

// Longest filter name taken from the string table.
#define FILTER_NAME_CCH 65

int BrowseProgram(HWND hOwner, WCHAR* pszFile, int nSize)
{
    if (pszFile == NULL || nSize <= 0)
        return 0;
    // Pairs of a name and a pattern, each terminated, and an extra terminator at the end.
    WCHAR sFilter[2 * FILTER_NAME_CCH + 32];
    size_t n = 0;
    const WCHAR szPrograms[] = L"*.exe;*.bat;*.com";
    const WCHAR szAll[] = L"*.*";
    n += (size_t)SafeCopy(sFilter + n, FILTER_NAME_CCH, GetLangString(IDS_FILTER_PROGRAMS)) + 1;
    n += (size_t)SafeCopy(sFilter + n, _countof(szPrograms), szPrograms) + 1;
    n += (size_t)SafeCopy(sFilter + n, FILTER_NAME_CCH, GetLangString(IDS_FILTER_ALL_FILES)) + 1;
    n += (size_t)SafeCopy(sFilter + n, _countof(szAll), szAll) + 1;
    sFilter[n] = 0;

    pszFile[0] = 0;
    OPENFILENAMEW ofn;
    ZeroMemory(&ofn, sizeof(ofn));
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.hwndOwner = hOwner;
    ofn.lpstrFilter = sFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = pszFile;
    ofn.nMaxFile = (DWORD)nSize;
    ofn.Flags = OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;   // 0x201800
    CloseDebugLog();   // the dialog waits for the user
    return GetOpenFileNameW(&ofn) ? 1 : 0;
}
