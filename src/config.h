// The editor record, the configuration interface, its INI store "Zorvel.ini" and the list-view
// store of the Settings dialog.
#pragma once
#include <windows.h>
#include "utility.h"

// One editor. m_bDefault and m_nMode form one 32-bit word (low and high half).
class CEditorItem
{
public:
    SHORT m_bDefault;
    SHORT m_nMode;                   // 0 each file separately, 1 all files as one list
    WCHAR m_sName[NAME_CCH];
    WCHAR m_sPath[PATH_CCH];
    WCHAR m_sParam[PATH_CCH];
    WCHAR m_sExtensions[EXTS_CCH];   // INI key "Type"

    CEditorItem() { Clear(); }
    void Clear();
};

// Editor-list store. Index 0 is the default editor's slot and may be empty.
// Text getters give pointers into m_Item, valid until the next operation on the store.
class CConfig
{
public:
    CEditorItem m_Item;

    CConfig() {}
    virtual ~CConfig() {}
    // True for the store that writes Zorvel.ini itself (its edits are made whole or not at all),
    // false for a list kept in memory until a dialog's OK.
    virtual bool WritesFile() const { return false; }
    virtual WCHAR* GetName(int nIndex) = 0;
    virtual WCHAR* GetPath(int nIndex) = 0;
    virtual WCHAR* GetParam(int nIndex) = 0;
    virtual int GetMode(int nIndex) = 0;
    virtual WCHAR* GetExtensions(int nIndex) = 0;
    virtual int GetCount() = 0;
    virtual int GetItem(int nIndex, CEditorItem* pItem) = 0;
    virtual int SetItem(int nIndex, const CEditorItem* pItem) = 0;
    virtual int AddItem(const CEditorItem* pItem) = 0;
    virtual int InsertItem(int nIndex, const CEditorItem* pItem) = 0;
    virtual int RemoveItem(int nIndex) = 0;

    // The default-slot rule of SetItem, the same in every store: a record written to slot 0
    // without the default flag is inserted at index 1, a record written elsewhere with the flag
    // becomes the default editor (each after removing the record it replaces). True when the rule
    // applied; *pnResult is then SetItem's result.
    bool SetAcrossDefaultSlot(int nIndex, const CEditorItem* pItem, int* pnResult);

    // Setters of the current record; texts are cut to their field.
    WCHAR* SetName(const WCHAR* pszName);
    WCHAR* SetPath(const WCHAR* pszPath);
    WCHAR* SetParam(const WCHAR* pszParam);
    int SetMode(int nMode);
    WCHAR* SetExtensions(const WCHAR* pszExtensions);
};

// Records past this index could never be chosen: the selection menu's command ids (100 + index)
// are 16-bit. A section "Program<n>" beyond it belongs to no list.
#define EDITOR_INDEX_LIMIT 65435

class CListConfig;

// Full path of Zorvel.ini; set from the executable's folder by the first CIniConfig while empty.
extern WCHAR g_szIniPath[PATH_CCH];

// The lasting store: every operation goes straight to the INI file, nothing is cached.
class CIniConfig : public CConfig
{
public:
    CIniConfig();
    ~CIniConfig() override {}
    bool WritesFile() const override { return true; }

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

    // GetItem without its check of the index against "Count", for a caller that took the index
    // from GetCount just before: 1 when the record has a name and a path.
    int ReadRecord(int nIndex, CEditorItem* pItem);
    int WriteSection(int nSection, const CEditorItem* pItem);
    int SetCount(int nCount);
    int MoveItem(int nFrom, int nTo);
    WCHAR* AssociateExtension(int nIndex, const WCHAR* pszExt);
    WCHAR* DissociateExtension(int nIndex, const WCHAR* pszExt);
    // Index of the best editor (1 and up) for the extension; 0 when none matched.
    int FindBestEditor(const WCHAR* pszExt);

    // Writes the Settings list over the records in one pass: "Count" read and written once, each
    // record's section written once (none for a row unchanged in its place), sections past the
    // list deleted. A row starts from the section it came from as the file holds it (keys of the
    // user's own, quotes, values longer than a field), and only the fields the user changed are
    // replaced; a row added in the dialog gets the five fields. 1 when every section was read.
    int WriteList(CListConfig* pList);

    int GetInt(const WCHAR* pszKey, const WCHAR* pszSection, int nDefault);
    WCHAR* GetString(const WCHAR* pszKey, const WCHAR* pszSection, const WCHAR* pszDefault);
    int WriteInt(int nValue, const WCHAR* pszKey, const WCHAR* pszSection);
    int WriteString(const WCHAR* pszValue, const WCHAR* pszKey, const WCHAR* pszSection);
};

// A change of Zorvel.ini made whole or not at all. Between Begin and Commit every read and write of
// the INI store goes to a copy of the file beside it (g_szIniPath names the copy), and Commit puts
// the copy in the file's place in one step, so that a file that cannot be written (read-only,
// held open by another program, a folder without write access) is left as it was and never holds
// half a list. An update begun inside another one joins it: the outer one commits. An update
// neither committed nor failed is abandoned when it goes out of scope.
class CIniUpdate
{
public:
    CIniUpdate();
    ~CIniUpdate();
    // False when no copy could be made (Error tells why); nothing may be written then.
    bool Begin();
    // False when a write failed or the copy could not take the file's place (Error tells why);
    // the file is then as it was.
    bool Commit();
    DWORD Error() const { return m_nError; }
    // The failure as the user sees it: the file's name and the system's reason.
    void ReportFailure(HWND hOwner) const;
private:
    void Abandon();
    WCHAR m_sIni[PATH_CCH];
    WCHAR m_sCopy[PATH_CCH];
    bool m_bOwner;     // began the update (not joined another)
    DWORD m_nError;
};

// The Mode cell's text: a number.
#define MODE_TEXT_CCH 32

// The list view's columns (subitem indexes), in the order of their headers.
#define SUB_NAME     0
#define SUB_PATH     1
#define SUB_PARAM    2
#define SUB_MODE     3
#define SUB_EXTS     4
#define COLUMN_COUNT 5

// Image, item data and Mode text of a list row: what travels with a record when rows move.
struct CListRowData
{
    int nImage;
    LPARAM lParam;
    WCHAR sMode[MODE_TEXT_CCH];
};

// The working copy of the editor list while the Settings dialog is open: one report-view row
// per record (Name, Path, Parameters, Mode, Extensions), row 0 the default editor's place. Each
// row shows the program's small icon, or image 0 of the list's small image list (the error
// icon) when the program is missing or has no icon.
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
