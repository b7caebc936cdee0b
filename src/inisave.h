// The one way an edit of Zorvel.ini is saved: begun, made and committed as one whole-or-nothing
// change (CIniUpdate), and a file that could not be written named to the user.
#pragma once
#include "config.h"

enum IniSaveResult
{
    INI_SAVED,       // the file holds the edit
    INI_REFUSED,     // the edit changed nothing (it gave false); nothing is reported
    INI_NOT_SAVED    // the file is as it was; the failure was reported to the owner window
};

// An edit of the INI store: Apply makes it through the stores (every CIniConfig works on the
// update's copy meanwhile) and gives false when it refuses to change anything. BeforeReport runs
// just before a failure is shown, for an owner that must first put away what would cover the box.
class CIniEdit
{
public:
    virtual bool Apply() = 0;
    virtual void BeforeReport() {}
protected:
    ~CIniEdit() {}
};

// Begins an update, applies the edit and commits it. When the copy cannot be made or the file
// does not take the edit, BeforeReport runs and the failure is shown over hOwner (the file's
// name and the system's reason). An update already under way is joined: the outer one commits.
IniSaveResult SaveIniEdit(HWND hOwner, CIniEdit* pEdit);

// The same for a callable "bool edit()" (a lambda), and one "void before()" run before a report.
template <typename Edit, typename Before>
class CIniEditOf : public CIniEdit
{
public:
    CIniEditOf(Edit& edit, Before& before) : m_edit(edit), m_before(before) {}
    bool Apply() override { return m_edit(); }
    void BeforeReport() override { m_before(); }
private:
    Edit& m_edit;
    Before& m_before;
};

template <typename Edit, typename Before>
IniSaveResult SaveToIni(HWND hOwner, Edit edit, Before before)
{
    CIniEditOf<Edit, Before> e(edit, before);
    return SaveIniEdit(hOwner, &e);
}

template <typename Edit>
IniSaveResult SaveToIni(HWND hOwner, Edit edit)
{
    return SaveToIni(hOwner, edit, [] {});
}
