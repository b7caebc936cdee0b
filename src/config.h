// The editor record, the configuration interface, its INI store "Zorvel.ini" and the change of
// that file made whole or not at all. The Settings dialog's list-view store is in configlist.h.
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

// One row of a list written over the records (CIniConfig::WriteList): the record, the section it
// came from (-1 for a row made since) and that section's record as it was loaded (null when none).
struct CEditorRow
{
    CEditorItem item;
    int nOrigin;
    const CEditorItem* pLoaded;
};

// Full path of Zorvel.ini: the executable's folder. Tests point it at a file of their own.
extern WCHAR g_szIniPath[PATH_CCH];
// g_szIniPath, set from the executable's folder while it is empty (it then stays empty when no
// path can be built, and every read gives defaults).
const WCHAR* ProgramIniPath();

// The lasting store: every operation goes straight to the INI file, nothing is cached. Writes
// give 0 when the file did not take them; the update under way learns that too.
class CIniConfig : public CConfig
{
public:
    // A store of the file at pszPath; without one, of Zorvel.ini (ProgramIniPath), or while an
    // update is under way, of that update's copy.
    explicit CIniConfig(const WCHAR* pszPath = NULL);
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
    // The record's "StartDir" as it stands (placeholders and environment variables unexpanded),
    // empty when it has none; gives its length.
    int ReadStartDir(int nIndex, WCHAR* pszDir, size_t cchDir);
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
    // replaced; a row added in the dialog gets the five fields. 1 when every section was read and
    // written.
    int WriteList(const CEditorRow* pRows, int nRows);

    int GetInt(const WCHAR* pszKey, const WCHAR* pszSection, int nDefault);
    WCHAR* GetString(const WCHAR* pszKey, const WCHAR* pszSection, const WCHAR* pszDefault);
    int WriteInt(int nValue, const WCHAR* pszKey, const WCHAR* pszSection);
    int WriteString(const WCHAR* pszValue, const WCHAR* pszKey, const WCHAR* pszSection);

    // The file this store reads and writes now.
    const WCHAR* Path() const;

private:
    WCHAR m_sPath[PATH_CCH];   // empty: Zorvel.ini, or the copy of the update under way
};

// A change of Zorvel.ini made whole or not at all. Between Begin and Commit every read and write of
// the INI store goes to a copy of the file beside it (CIniConfig::Path names the copy), and Commit puts
// the copy in the file's place in one step (its access list, marks and creation time given to the
// copy, its data on the disk first), so that a file that cannot be written (read-only, held open
// by another program) is left as it was and never holds half a list. Where the folder takes no new
// file, or the copy cannot carry the file's access list, the copy lies in the temporary folder and
// Commit writes it over the file in place, every write checked and the old content put back when
// one fails. An update begun inside another one joins it: the outer one commits. An update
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
    // The failure as the user sees it: the file's name and the system's reason (inisave.cpp).
    void ReportFailure(HWND hOwner) const;

    // The copy that the update under way works on; null when none is.
    static const WCHAR* OpenCopy();
    // A write of the update under way failed (nError its reason); the first reason is kept.
    static void CollectFailure(DWORD nError);
private:
    void Abandon();
    WCHAR m_sIni[PATH_CCH];
    WCHAR m_sCopy[PATH_CCH];
    bool m_bOwner;     // began the update (not joined another)
    bool m_bInPlace;   // no file may be made beside Zorvel.ini: the copy is in the temporary folder
    DWORD m_nError;
    int m_nFailed;     // writes that failed since Begin
    DWORD m_nWriteError;
};
