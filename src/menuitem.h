// Owner-drawn menu item records and their measuring and drawing (implemented in menuitem.cpp).
// Apart from the menu object so that the menu logic (menubase) needs only its items, not the
// class derived from it.
#pragma once
#include <windows.h>
#include "config.h"

class CIconImage;

// Item data of every owner-drawn item: an editor record plus what drawing needs.
class CMenuItem : public CEditorItem
{
public:
    HICON m_hIcon;
    CIconImage* m_pImage;   // instead of m_hIcon: the program's icon from the icon cache
    WCHAR m_sFullPath[PATH_CCH];
    int m_bEnable;
    int m_nMatch;
    int m_bTitle;
    // The title item's whole file name (m_sName holds its first NAME_CCH - 1 units only): the
    // drawing shortens it in the middle, so its end with the extension must be there.
    WCHAR m_sTitle[PATH_CCH];

    CMenuItem(const CEditorItem* pItem, const WCHAR* pszExtension);
    CMenuItem(const WCHAR* pszName, HICON hIcon, int bEnable, int nMatch, int bTitle);
    ~CMenuItem();
    int SetTitle(const WCHAR* pszTitle, int bEnable);
    int UpdateMatch(const WCHAR* pszExtension);
    // The text drawn and measured: the whole title for the title item, else m_sName.
    const WCHAR* DrawnText() const { return m_bTitle ? m_sTitle : m_sName; }

private:
    bool m_bOwnIcon;   // extracted for this record; stock icons are shared
};

// Between these two calls (the building of a menu's editor items) a program named by several
// editors is read for its icon once; the later records get copies of their own. The icon cache
// is open between them too (iconcache.h).
void BeginIconSharing();
void EndIconSharing();

// The menu font of the non-client metrics at the given weight (400 normal, 700 bold); the
// caller deletes it. Null when the metrics cannot be read.
HFONT CreateMenuFont(int nWeight);
// The menu font at normal or bold weight, kept for measuring items until ReleaseMeasureFonts
// (the menu's end, which also lets go of the context they are measured in);
// null when the metrics cannot be read. The caller does not delete it.
HFONT GetMeasureFont(bool bBold);
void ReleaseMeasureFonts();
// Widest an item may be: a third of the screen, but never below 320 pixels.
int GetMenuWidthLimit();
// Height of every owner-drawn item, SM_CYMENU + 1, fixed at its first use. Not at program start:
// a system metric asked for there loads the display driver in every run, also in background
// mode, which shows nothing.
int ItemHeight();
void OnMeasureItem(MEASUREITEMSTRUCT* lpMIS);
void OnDrawItem(DRAWITEMSTRUCT* lpDIS);
void DrawItemBackground(HDC hDC, const RECT* pRect, bool bSelected);
void DrawItemIcon(HDC hDC, const RECT* pRect, HICON hIcon, const CIconImage* pImage, bool bSelected, bool bDisabled);
void DrawGrayIcon(HDC hDestDC, HDC hSrcDC, int x, int y, int nWidth, int nHeight, COLORREF crBackground);
// The title as drawn in the rectangle: shortened in the middle when it does not fit, so that the
// end of the file name stays visible. pszOut holds TITLE_CCH units (the platform may write up to
// four more characters than the text holds); gives the DrawText flags and the rectangle to use.
#define TITLE_CCH (PATH_CCH + 4)
UINT ShortenTitle(HDC hDC, const RECT* pRect, const WCHAR* pszText, WCHAR* pszOut, RECT* prcDraw);
void DrawItemText(HDC hDC, const RECT* pRect, const WCHAR* pszText, bool bBold, bool bSelected,
                  bool bDisabled, bool bTitle);
