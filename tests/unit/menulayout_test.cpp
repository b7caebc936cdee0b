// The main menu's layout without a window: the named places for a filled and an empty default
// slot, with and without listed editors, the mapping of indexes to positions and back, the
// positions that show no editor, and the renumbering rules checked against the INI store.
#include <gtest/gtest.h>
#include "config.h"
#include "menulayout.h"
#include "testsupport.h"
#include <ostream>
#include <string>
#include <vector>

namespace {

struct LayoutCase
{
    const char* pszName;
    int nListed;             // editors of index 1 on
    bool bDefaultFilled;
    int nItemCount;          // the whole menu, as built
    int nFirstListed;
    int nLastEditor;
    int nOtherProgram;
    int nSlotSeparator;
};

void PrintTo(const LayoutCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

// Menus drawn out top to bottom: T title, D default editor, - separator, E listed editor, then
// the tail O - S A ("Other Program...", separator, "Settings...", "About...").
const LayoutCase kLayouts[] = {
    // T D - E E O - S A
    {"FilledTwoListed", 2, true, 9, 3, 4, 5, 2},
    // T - E E O - S A
    {"EmptyTwoListed", 2, false, 8, 2, 3, 4, 1},
    // T D - O - S A
    {"FilledNoneListed", 0, true, 7, 3, 2, 3, 2},
    // T - O - S A
    {"EmptyNoneListed", 0, false, 6, 2, 1, 2, 1},
    // T D - E O - S A
    {"FilledOneListed", 1, true, 8, 3, 3, 4, 2},
};

class MenuLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(MenuLayoutTest, NamedPlaces)
{
    const LayoutCase& c = GetParam();
    CMenuLayout layout(c.nItemCount, c.bDefaultFilled);
    EXPECT_EQ(c.bDefaultFilled, layout.HasDefaultEditor());
    EXPECT_EQ(c.nFirstListed, layout.FirstListedPosition());
    EXPECT_EQ(c.nLastEditor, layout.LastEditorPosition());
    EXPECT_EQ(c.nOtherProgram, layout.OtherProgramPosition());
    EXPECT_EQ(c.nSlotSeparator, layout.SlotSeparatorPosition());
    // The title maps to index -1, so that ID_EDITOR_BASE plus it is the title's id; the default
    // slot is index 0 whether it holds an editor or not.
    EXPECT_EQ(-1, layout.EditorIndex(CMenuLayout::TITLE_POSITION));
    EXPECT_EQ(0, layout.EditorIndex(CMenuLayout::DEFAULT_POSITION));
    EXPECT_EQ(CMenuLayout::DEFAULT_POSITION, layout.Position(0));
}

TEST_P(MenuLayoutTest, EveryListedIndexRoundTripsThroughItsPosition)
{
    const LayoutCase& c = GetParam();
    CMenuLayout layout(c.nItemCount, c.bDefaultFilled);
    int nExpected = c.nFirstListed;
    for (int nIndex = 1; nIndex <= c.nListed; nIndex++, nExpected++)
    {
        SCOPED_TRACE("index " + std::to_string(nIndex));
        int nPosition = layout.Position(nIndex);
        EXPECT_EQ(nExpected, nPosition);
        EXPECT_TRUE(layout.IsEditorPosition(nPosition));
        EXPECT_EQ(nIndex, layout.EditorIndex(nPosition));
    }
    // The positions run on without a gap to the tail.
    EXPECT_EQ(c.nOtherProgram, nExpected);
    if (c.bDefaultFilled)
    {
        EXPECT_TRUE(layout.IsEditorPosition(layout.Position(0)));
        EXPECT_EQ(0, layout.EditorIndex(layout.Position(0)));
    }
}

TEST_P(MenuLayoutTest, OnlyTheBandsEditorPositionsShowAnEditor)
{
    const LayoutCase& c = GetParam();
    CMenuLayout layout(c.nItemCount, c.bDefaultFilled);
    int nEditors = 0;
    for (int nPosition = -2; nPosition < c.nItemCount + 3; nPosition++)
    {
        SCOPED_TRACE("position " + std::to_string(nPosition));
        bool bInBand = nPosition >= CMenuLayout::DEFAULT_POSITION && nPosition <= c.nLastEditor;
        bool bExpected = bInBand && nPosition != c.nSlotSeparator;
        EXPECT_EQ(bExpected, layout.IsEditorPosition(nPosition));
        nEditors += layout.IsEditorPosition(nPosition) ? 1 : 0;
    }
    EXPECT_EQ(c.nListed + (c.bDefaultFilled ? 1 : 0), nEditors);
    // The title, the slot's separator and every item of the tail show none.
    EXPECT_FALSE(layout.IsEditorPosition(CMenuLayout::TITLE_POSITION));
    EXPECT_FALSE(layout.IsEditorPosition(c.nSlotSeparator));
    for (int n = 0; n < CMenuLayout::TAIL_COUNT; n++)
        EXPECT_FALSE(layout.IsEditorPosition(c.nOtherProgram + n));
}

INSTANTIATE_TEST_SUITE_P(Layouts, MenuLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.pszName);
                         });

// ---- The renumbering rules are the store's ----

// Every removal and every move that the menu can ask for, done by the INI store on a list with
// gaps (Program2 and Program4 missing) and a filled or an empty default slot: each record ends
// at the index that the rule gives it.
class IndexRuleTest : public ::testing::TestWithParam<bool>
{
protected:
    zt::TempDir m_dir{L"rule"};
    WCHAR m_sOld[PATH_CCH];
    static constexpr int kCount = 6;
    static bool IsGap(int i) { return i == 2 || i == 4; }

    void SetUp() override
    {
        SafeCopy(m_sOld, PATH_CCH, g_szIniPath);
        SafeCopy(g_szIniPath, PATH_CCH, m_dir.File(L"Zorvel.ini").c_str());
    }
    void TearDown() override { SafeCopy(g_szIniPath, PATH_CCH, m_sOld); }

    // Records "r<i>", with the gaps and (without a default editor) an empty slot 0.
    void Seed()
    {
        DeleteFileW(g_szIniPath);
        CIniConfig ini;
        for (int i = 0; i < kCount; i++)
        {
            CEditorItem r;
            if (!IsGap(i) && (i > 0 || GetParam()))
            {
                SafeFormat(r.m_sName, NAME_CCH, L"r%d", i);
                SafeFormat(r.m_sPath, PATH_CCH, L"C:\\ed\\r%d.exe", i);
            }
            ini.WriteSection(i, &r);
            if (r.m_sName[0] == 0)
                WritePrivateProfileStringW((L"Program" + std::to_wstring(i)).c_str(), NULL, NULL, g_szIniPath);
        }
        ini.SetCount(kCount);
    }
    // Where record r<i> is now, -1 when it is gone.
    int WhereIs(int i)
    {
        CIniConfig ini;
        std::wstring sName = L"r" + std::to_wstring(i);
        for (int k = 0; k < ini.GetCount(); k++)
            if (sName == ini.GetName(k))
                return k;
        return -1;
    }
    bool Listed(int i) const { return !IsGap(i) && (i > 0 || GetParam()); }
};

TEST_P(IndexRuleTest, RemoveRenumbersAsTheStoreDoes)
{
    for (int nRemoved = 0; nRemoved < kCount; nRemoved++)
    {
        if (!Listed(nRemoved))
            continue;
        Seed();
        CIniConfig().RemoveItem(nRemoved);
        for (int i = 0; i < kCount; i++)
        {
            if (!Listed(i))
                continue;
            EXPECT_EQ(CMenuLayout::IndexAfterRemove(i, nRemoved), WhereIs(i)) << "r" << i << ", removed " << nRemoved;
        }
    }
}

// Moves from a listed record to the index of another listed record, to 0, and (the default
// editor down) to any index up to the count.
TEST_P(IndexRuleTest, MoveRenumbersAsTheStoreDoes)
{
    for (int nFrom = 0; nFrom < kCount; nFrom++)
    {
        if (!Listed(nFrom))
            continue;
        for (int nTo = 0; nTo <= kCount; nTo++)
        {
            bool bAsked = nTo == 0 || (nFrom == 0 ? true : nTo < kCount && Listed(nTo));
            if (nTo == nFrom || !bAsked)
                continue;
            Seed();
            CIniConfig().MoveItem(nFrom, nTo);
            for (int i = 0; i < kCount; i++)
            {
                if (!Listed(i))
                    continue;
                EXPECT_EQ(CMenuLayout::IndexAfterMove(i, nFrom, nTo, GetParam()), WhereIs(i))
                    << "r" << i << ", moved from " << nFrom << " to " << nTo;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Slots, IndexRuleTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "DefaultFilled" : "DefaultEmpty");
                         });

}  // namespace
