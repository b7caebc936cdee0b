// The open menu's answer to typed characters (WM_MENUCHAR): Space chooses the first matching
// enabled editor, else the enabled default editor; a letter marked with "&" chooses its only
// item, or moves the highlight to the next of several, wrapping around. The title never matches.
#include "menufixture.h"

namespace {

using zt::Editor;

struct CharCase
{
    const char* pszName;
    std::vector<zt::EditorDef> editors;
    int nHilite;        // position highlighted when the key comes, -1 none
    WCHAR ch;
    int nPosition;      // expected position, with...
    WORD nCode;         // ...MNC_EXECUTE or MNC_SELECT; MNC_IGNORE for a result of 0
};
ZT_PRINT_AS_NAME(CharCase)

class MenuCharTest : public zt::MenuFixture, public ::testing::WithParamInterface<CharCase> {};
class MenuCharHostTest : public zt::MenuFixture {};

// The title "Tom &Jerry.txt" carries a mark of its own that must not count.
TEST_P(MenuCharTest, AnswersTheTypedCharacter)
{
    const CharCase& c = GetParam();
    Load(c.editors, {L"Tom &Jerry.txt"});
    if (c.nHilite >= 0)
    {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_STATE;
        ASSERT_TRUE(GetMenuItemInfoW(Menu().m_hMainMenu, (UINT)c.nHilite, TRUE, &mii));
        mii.fState |= MFS_HILITE;
        ASSERT_TRUE(SetMenuItemInfoW(Menu().m_hMainMenu, (UINT)c.nHilite, TRUE, &mii));
        ASSERT_TRUE(GetMenuState(Menu().m_hMainMenu, (UINT)c.nHilite, MF_BYPOSITION) & MFS_HILITE);
    }
    LRESULT nExpected = c.nCode == MNC_IGNORE ? 0 : MAKELRESULT(c.nPosition, c.nCode);
    LRESULT nResult = Menu().OnMenuChar(c.ch);
    EXPECT_EQ(nExpected, nResult) << "position " << LOWORD(nResult) << ", code " << HIWORD(nResult);
}

// Space: D is the default editor; the ordinary editors follow from position 3 (2 when the default
// slot is empty). The group's extension is txt.
const std::vector<zt::EditorDef> kMatching = {Editor(L"D", L"txt,"), Editor(L"A", L"htm,"), Editor(L"B", L"txt,"),
                                              Editor(L"C", L"t*,")};
// Letters of other scripts: the typed letter and the marked one differ in case only.
// Positions: 1 &Блокнот, 3 &éditeur, 4 &ωmega, 5 &Ärger.
const std::vector<zt::EditorDef> kScripts = {Editor(L"&\x0411\x043b\x043e\x043a\x043d\x043e\x0442"),
                                             Editor(L"&\x00e9" L"diteur"), Editor(L"&\x03c9mega"), Editor(L"&\x00c4rger")};
// Letters: three editors marked N (one in lower case in its name), one marked V.
const std::vector<zt::EditorDef> kLetters = {Editor(L"&Default"), Editor(L"&Notepad"), Editor(L"Hex &Navigator"),
                                             Editor(L"&nano"), Editor(L"&Vim"), Editor(L"No mark")};

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuCharTest,
    ::testing::Values(
        CharCase{"SpaceFirstMatchingOrdinaryNotTheDefault", kMatching, -1, L' ', 4, MNC_EXECUTE},
        CharCase{"SpaceSkipsADisabledMatch",
                 {Editor(L"D"), Editor(L"A", L"txt,", true), Editor(L"B", L"htm,"), Editor(L"C", L"*,")}, -1, L' ', 5,
                 MNC_EXECUTE},
        CharCase{"SpaceEmptyDefaultSlot", {Editor(L""), Editor(L"A", L"htm,"), Editor(L"B", L"txt,")}, -1, L' ', 3,
                 MNC_EXECUTE},
        CharCase{"SpaceNoMatchTakesTheDefault", {Editor(L"D", L"doc,"), Editor(L"A", L"htm,")}, -1, L' ', 1, MNC_EXECUTE},
        CharCase{"SpaceNoMatchDisabledDefault", {Editor(L"D", L"", true), Editor(L"A", L"htm,")}, -1, L' ', 0, MNC_IGNORE},
        CharCase{"SpaceNoMatchNoDefault", {Editor(L""), Editor(L"A", L"htm,")}, -1, L' ', 0, MNC_IGNORE},
        // Positions: 1 &Default, 3 &Notepad, 4 Hex &Navigator, 5 &nano, 6 &Vim, 7 No mark.
        CharCase{"LetterOnlyItemChosenAtOnce", kLetters, -1, L'V', 6, MNC_EXECUTE},
        CharCase{"LowerCaseLetter", kLetters, 4, L'v', 6, MNC_EXECUTE},
        CharCase{"DefaultEditorLetter", kLetters, -1, L'D', 1, MNC_EXECUTE},
        CharCase{"SharedLetterNothingHighlighted", kLetters, -1, L'N', 3, MNC_SELECT},
        CharCase{"SharedLetterAboveAll", kLetters, 1, L'N', 3, MNC_SELECT},
        CharCase{"SharedLetterFirstToSecond", kLetters, 3, L'N', 4, MNC_SELECT},
        CharCase{"SharedLetterSecondToThird", kLetters, 4, L'n', 5, MNC_SELECT},
        CharCase{"SharedLetterWrapsToFirst", kLetters, 5, L'N', 3, MNC_SELECT},
        CharCase{"SharedLetterBelowAllWraps", kLetters, 6, L'N', 3, MNC_SELECT},
        CharCase{"TitleLetterIgnored", kLetters, -1, L'J', 0, MNC_IGNORE},
        CharCase{"UnmarkedLetterIgnored", kLetters, -1, L'M', 0, MNC_IGNORE},
        CharCase{"CharacterBeyondOneByte", kLetters, -1, L'\x0416', 0, MNC_IGNORE},
        CharCase{"CyrillicLowerCaseTyped", kScripts, -1, L'\x0431', 1, MNC_EXECUTE},
        CharCase{"CyrillicUpperCaseTyped", kScripts, -1, L'\x0411', 1, MNC_EXECUTE},
        CharCase{"LatinOneUpperCaseTyped", kScripts, -1, L'\x00c9', 3, MNC_EXECUTE},
        CharCase{"GreekUpperCaseTyped", kScripts, -1, L'\x03a9', 4, MNC_EXECUTE},
        CharCase{"LatinOneLowerCaseTyped", kScripts, -1, L'\x00e4', 5, MNC_EXECUTE},
        CharCase{"OtherCyrillicLetterIgnored", kScripts, -1, L'\x0436', 0, MNC_IGNORE}),
    [](const ::testing::TestParamInfo<CharCase>& info) { return std::string(info.param.pszName); });

// WM_MENUCHAR names the menu it comes from: only the main menu's positions are answered. In the
// child menu an answer with a main-menu position would run the child item at that position.
TEST_F(MenuCharHostTest, OnlyTheMainMenuIsAnswered)
{
    Load(kLetters);
    Menu().LoadChildMenu();
    ASSERT_NE(nullptr, Menu().m_hChildMenu);
    LRESULT nMain = SendMessageW(g_hHostWnd, WM_MENUCHAR, MAKEWPARAM(L'v', MF_POPUP), (LPARAM)Menu().m_hMainMenu);
    EXPECT_EQ(MAKELRESULT(6, MNC_EXECUTE), nMain);
    for (WCHAR ch : {L'v', L'N', L' '})
    {
        LRESULT nChild = SendMessageW(g_hHostWnd, WM_MENUCHAR, MAKEWPARAM(ch, MF_POPUP), (LPARAM)Menu().m_hChildMenu);
        EXPECT_NE(MNC_EXECUTE, HIWORD(nChild)) << "character " << (int)ch;
        EXPECT_NE(MNC_SELECT, HIWORD(nChild)) << "character " << (int)ch;
    }
}

} // namespace
