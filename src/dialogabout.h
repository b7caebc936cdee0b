// The About dialog: program name, version line, and two links opened with the shell.
#pragma once
#include "dialogbase.h"

class CDialogAbout : public CDialogBase
{
public:
    HFONT m_hLinkFont;   // underlined dialog font of both links; owned
    const WCHAR* m_pszHomepage;   // not owned; empty: no homepage row
    const WCHAR* m_pszEmail;      // not owned; empty: no e-mail row

    // The addresses default to those of the build (version.h).
    CDialogAbout(UINT nTemplateID, HWND hParent, const WCHAR* pszHomepage = NULL, const WCHAR* pszEmail = NULL);
    ~CDialogAbout() override;
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    BOOL OnInitDialog() override;
    // Underlined, shrunk to its text and subclassed for the hand cursor.
    void SetupLink(int nID);
    // Shows the address in the link, or hides its row (label and link) when there is none; gives
    // the row's height in pixels when it was hidden, else 0.
    int SetLinkRow(int nLabelID, int nLinkID, const WCHAR* pszAddress);
    INT_PTR OnCtlColorStatic(HDC hDC, HWND hWndCtl);
    // The target that a click on the link hands to the shell ("mailto:" before the address).
    void OpenLink(int nID, HWND hWndCtl);

    static LRESULT CALLBACK LinkStaticProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
};

// The version line of the About dialog: "Version <version> Unicode (<build date>)".
void FormatVersionLine(WCHAR* pszOut, size_t cchOut);
