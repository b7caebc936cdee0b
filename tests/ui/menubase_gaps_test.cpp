// Gaps in the editor list: sections missing in the middle of a hand-edited Zorvel.ini (Count
// still counts them) have no menu item, and every edit made in the menu after them still lands
// on the record that its item shows, while the gaps stay where the file's own order keeps them.
#include "menufixture.h"
#include "menucommand.h"

namespace {

using zt::Editor;
using Picture = std::vector<std::wstring>;

using zt::WithFixed;

using zt::AnswerYes;

enum EditKind { REMOVE, SET_DEFAULT, DRAG, CTRL_CLICK };

struct Edit
{
    EditKind eKind;
    int nPosition;   // the item edited
    int nLine;       // DRAG: the insertion line it is dropped on (line l lies below position l)
};

struct GapCase
{
    const char* pszName;
    bool bDefault;                   // slot 0 holds D, else it is empty
    std::vector<Edit> edits;
    Picture menu;                    // the menu afterwards, before the fixed tail
    std::vector<std::wstring> file;  // Program0 .. Count-1: "-" for a section without keys (a gap,
                                     // or the emptied default slot), else its Name with its Type
                                     // in brackets when it has one
};
ZT_PRINT_AS_NAME(GapCase)

class MenuGapTest : public zt::MenuFixture, public ::testing::WithParamInterface<GapCase>
{
protected:
    // Program0 D (or an empty slot), 1 A, 2 missing, 3 B, 4 missing, 5 C; Count 6.
    void LoadWithGaps(bool bDefault)
    {
        std::vector<zt::EditorDef> editors = {Editor(bDefault ? L"D" : L""), Editor(L"A"), Editor(L"gap"),
                                              Editor(L"B"), Editor(L"gap"), Editor(L"C")};
        ASSERT_TRUE(m_ini.Write(editors));
        for (const WCHAR* pszSection : {L"Program2", L"Program4"})
            ASSERT_TRUE(WritePrivateProfileStringW(pszSection, NULL, NULL, m_ini.Ini().c_str()));
        Menu().m_pGroup = Group({L"report.txt"});
        ASSERT_EQ(1, Menu().LoadMainMenu());
    }
    std::vector<std::wstring> File()
    {
        std::vector<std::wstring> out;
        const WCHAR* pszIni = m_ini.Ini().c_str();
        int nCount = GetPrivateProfileIntW(L"General", L"Count", 0, pszIni);
        for (int i = 0; i < nCount; i++)
        {
            std::wstring sSection = L"Program" + std::to_wstring(i);
            WCHAR sKeys[4096], sName[128], sType[512];
            if (GetPrivateProfileSectionW(sSection.c_str(), sKeys, 4096, pszIni) == 0)
            {
                out.push_back(L"-");
                continue;
            }
            GetPrivateProfileStringW(sSection.c_str(), L"Name", L"", sName, 128, pszIni);
            GetPrivateProfileStringW(sSection.c_str(), L"Type", L"", sType, 512, pszIni);
            out.push_back(sType[0] != 0 ? std::wstring(sName) + L"[" + sType + L"]" : std::wstring(sName));
        }
        return out;
    }
    void Apply(const Edit& e)
    {
        CMenuEx& menu = Menu();
        switch (e.eKind)
        {
        case REMOVE:
        {
            HHOOK hHook = SetWindowsHookExW(WH_CBT, AnswerYes, NULL, GetCurrentThreadId());
            EXPECT_EQ(1, menu.RemoveEditorItem(e.nPosition));
            UnhookWindowsHookEx(hHook);
            break;
        }
        case SET_DEFAULT:
            EXPECT_EQ(1, menu.SetDefaultEditor(e.nPosition));
            break;
        case DRAG:
        {
            IDataObject* pData = menu.CreateDragData(e.nPosition);
            ASSERT_NE(nullptr, pData);
            menu.m_nDragIndex = e.nPosition;
            menu.m_nDropIndex = e.nLine;
            EXPECT_EQ(S_OK, menu.DropMenuItem(pData));
            pData->Release();
            break;
        }
        case CTRL_CLICK:
            // The platform gives the command id of the item clicked.
            zt::SetCtrlHeld(true);
            menu.OnMainCommand((int)GetMenuItemID(menu.m_hMainMenu, e.nPosition));
            zt::SetCtrlHeld(false);
            break;
        }
    }
};

TEST_P(MenuGapTest, EditsLandOnTheirRecordsAndGapsStay)
{
    const GapCase& c = GetParam();
    LoadWithGaps(c.bDefault);
    for (const Edit& e : c.edits)
        Apply(e);
    EXPECT_EQ(WithFixed(c.menu), Pic());
    EXPECT_EQ(c.file, File());
    // The menu built anew from the file shows what the edited one shows.
    ASSERT_EQ(1, Menu().LoadMainMenu());
    EXPECT_EQ(WithFixed(c.menu), Pic()) << "rebuilt from the file";
}

// Positions with the default editor: 1 D, 2 separator, 3 A, 4 B, 5 C; without: 1 separator,
// 2 A, 3 B, 4 C.
INSTANTIATE_TEST_SUITE_P(
    Gaps, MenuGapTest,
    ::testing::Values(
        GapCase{"NotListed", true, {},
                {L"T:report.txt", L"100:D*", L"-", L"101:A", L"103:B", L"105:C"},
                {L"D", L"A", L"-", L"B", L"-", L"C"}},
        GapCase{"RemoveTheLast", true, {{REMOVE, 5, 0}},
                {L"T:report.txt", L"100:D*", L"-", L"101:A", L"103:B"},
                {L"D", L"A", L"-", L"B", L"-"}},
        GapCase{"RemoveBeforeTheGapsThenTheLast", true, {{REMOVE, 3, 0}, {REMOVE, 4, 0}},
                {L"T:report.txt", L"100:D*", L"-", L"102:B"},
                {L"D", L"-", L"B", L"-"}},
        GapCase{"RemoveTheDefault", true, {{REMOVE, 1, 0}, {REMOVE, 3, 0}},
                {L"T:report.txt", L"-", L"101:A", L"104:C"},
                {L"-", L"A", L"-", L"-", L"C"}},
        GapCase{"SetDefaultAfterAGap", true, {{SET_DEFAULT, 4, 0}},
                {L"T:report.txt", L"100:B*", L"-", L"101:D", L"102:A", L"105:C"},
                {L"B", L"D", L"A", L"-", L"-", L"C"}},
        GapCase{"SetDefaultIntoTheEmptySlot", false, {{SET_DEFAULT, 4, 0}},
                {L"T:report.txt", L"100:C*", L"-", L"101:A", L"103:B"},
                {L"C", L"A", L"-", L"B", L"-"}},
        GapCase{"RemoveThenSetDefault", true, {{REMOVE, 3, 0}, {SET_DEFAULT, 4, 0}},
                {L"T:report.txt", L"100:C*", L"-", L"101:D", L"103:B"},
                {L"C", L"D", L"-", L"B", L"-"}},
        GapCase{"DragUpOverAGap", true, {{DRAG, 5, 3}},
                {L"T:report.txt", L"100:D*", L"-", L"101:A", L"103:C", L"104:B"},
                {L"D", L"A", L"-", L"C", L"B", L"-"}},
        GapCase{"DragDownOverAGap", true, {{DRAG, 3, 4}},
                {L"T:report.txt", L"100:D*", L"-", L"102:B", L"103:A", L"105:C"},
                {L"D", L"-", L"B", L"A", L"-", L"C"}},
        GapCase{"DragTheDefaultDown", true, {{DRAG, 1, 4}},
                {L"T:report.txt", L"-", L"101:A", L"103:B", L"104:D", L"106:C"},
                {L"-", L"A", L"-", L"B", L"D", L"-", L"C"}},
        GapCase{"DragIntoTheFilledSlot", true, {{DRAG, 5, 0}},
                {L"T:report.txt", L"100:C*", L"-", L"101:D", L"102:A", L"104:B"},
                {L"C", L"D", L"A", L"-", L"B", L"-"}},
        GapCase{"DragThenRemoveThenDrag", false, {{DRAG, 2, 4}, {REMOVE, 2, 0}, {DRAG, 3, 1}},
                {L"T:report.txt", L"-", L"103:A", L"104:C"},
                {L"", L"-", L"-", L"A", L"C"}},
        GapCase{"CtrlClickAfterTheGaps", true, {{CTRL_CLICK, 5, 0}},
                {L"T:report.txt", L"100:D*", L"-", L"101:A", L"103:B", L"105:C"},
                {L"D", L"A", L"-", L"B", L"-", L"C[txt,]"}}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.pszName); });

} // namespace
