// The list-view store of the Settings dialog: the working copy of the editor list, one row per
// record, and the rows it hands to the INI store when the list is written.
#pragma once
#include "config.h"
#include <commctrl.h>

// The Mode cell's text: a number.
#define MODE_TEXT_CCH 32

// The list view's columns (subitem indexes), in the order of their headers.
#define SUB_NAME     0
#define SUB_PATH     1
#define SUB_PARAM    2
#define SUB_MODE     3
#define SUB_EXTS     4
#define COLUMN_COUNT 5

// The small images that rows share, first in the list's image list: the error icon for a program
// that is missing, and the system's icon for programs for one that exists without an icon of its
// own. A program's own icon takes a slot after them.
#define LIST_IMAGE_MISSING 0
#define LIST_IMAGE_PROGRAM 1
#define LIST_IMAGE_OWN     2
// The list's small image list with the shared images and room for nPrograms icons more; null
// when none can be made.
HIMAGELIST CreateListImages(int nPrograms);

// Image, item data and Mode text of a list row: what travels with a record when rows move.
struct CListRowData
{
    int nImage;
    LPARAM lParam;
    WCHAR sMode[MODE_TEXT_CCH];
};

// The working copy of the editor list while the Settings dialog is open: one report-view row
// per record (Name, Path, Parameters, Mode, Extensions), row 0 the default editor's place. Each
// row shows the program's small icon, or one of the shared images (CreateListImages) when the
// program is missing or has no icon.
class CListConfig : public CConfig
{
public:
    explicit CListConfig(HWND hList);
    ~CListConfig() override;

    WCHAR* GetName(int nIndex) override;
    WCHAR* GetPath(int nIndex) override;
    WCHAR* GetParam(int nIndex) override;
    int GetMode(int nIndex) override;
    WCHAR* GetExtensions(int nIndex) override;
    int GetCount() override;
    int GetItem(int nIndex, CEditorItem* pItem) override;
    int SetItem(int nIndex, const CEditorItem* pItem) override;
    int AddItem(const CEditorItem* pItem) override;
    int InsertItem(int nIndex, const CEditorItem* pItem) override;
    int RemoveItem(int nIndex) override;

    // Writes the record into row nIndex (bInsert: as a new row there); an index outside the list
    // appends a new last row.
    int WriteRow(int nIndex, const CEditorItem* pItem, bool bInsert);
    // The records of the INI store as rows. Each row remembers the section it came from (its item
    // data: the section number + 1, 0 for a row made in the dialog), which it keeps when it moves
    // or is modified, and the store keeps each record as it was shown, so that writing the list
    // (CIniConfig::WriteList) can tell what the user changed. 0 when out of memory (no rows).
    int LoadFromIni(CIniConfig* pIni);
    // Writes the rows over the records of the INI store (CIniConfig::WriteList): 1 when every
    // row was written, 0 when one was not or the rows could not be gathered for want of memory.
    int WriteTo(CIniConfig* pIni);
    // The section row nIndex came from, -1 for a new row; the record as loaded from section n,
    // null when the list has none.
    int RowOrigin(int nIndex);
    const CEditorItem* LoadedRecord(int nSection) const;
    // Moves a row to another place; the rows between shift by one. No rule for row 0.
    int MoveItem(int nFrom, int nTo);
    void GetRow(int nIndex, CEditorItem* pItem, CListRowData* pRow);
    void SetRow(int nIndex, const CEditorItem* pItem, const CListRowData* pRow);

private:
    void SetRowOrigin(int nIndex, LPARAM nOrigin);
    CEditorItem* m_pLoaded;
    int m_nLoaded;
};
