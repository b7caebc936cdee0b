// The About dialog: program name, version line, and two links opened with the shell.
#pragma once
#include "dialogbase.h"

class CDialogAbout : public CDialogBase
{
public:
    HFONT m_hLinkFont;   // underlined dialog font of both links; owned

    CDialogAbout(UINT nTemplateID, HWND hParent);
    ~CDialogAbout() override;
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    BOOL OnInitDialog() override;
    // Underlined, shrunk to its text and subclassed for the hand cursor.
    void SetupLink(int nID);
    INT_PTR OnCtlColorStatic(HDC hDC, HWND hWndCtl);
    // The target that a click on the link hands to the shell ("mailto:" before the address).
    void OpenLink(int nID, HWND hWndCtl);

    static LRESULT CALLBACK LinkStaticProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
};

// The version line of the About dialog: "Version <version> Unicode (<build date>)".
void FormatVersionLine(WCHAR* pszOut, size_t cchOut);
