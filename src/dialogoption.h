// The Options dialog: language, MaxFiles, menu position, tooltips, launch keys, cancelling.
#pragma once
#include "dialogbase.h"

struct COptions;

class CDialogOption : public CDialogBase
{
public:
    CDialogOption(UINT nTemplateID, HWND hParent) : CDialogBase(nTemplateID, hParent) {}
    ~CDialogOption() override {}
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    BOOL OnInitDialog() override;
    // 0 when the listing ended normally (also with no file), -1 on an enumeration error.
    int FillLanguageList();
    // Adds "<name> - <title line>" for one language file; 0 when it cannot be opened.
    int AddLang(const WCHAR* sPattern, const WCHAR* sFile, const WCHAR* pszCurrent);
    INT_PTR OnOK() override;
    void ReadChoices(COptions* pOptions) const;
    INT_PTR OnRunModeChange(int nId, HWND hControl);
    INT_PTR OnAbout();
};

// MaxFiles as the dialog keeps it: text that is no number gives 0, out of 0-999 gives 16.
int ClampMaxFiles(int nValue);
// The two launch-key selections (foreground, background) shown for a stored RunMode.
void RunModeSelections(int nRunMode, int* pnFore, int* pnBack);
