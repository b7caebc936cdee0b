// The placeholder rule of an editor's Param and StartDir: which texts are placeholders, what each
// becomes, and a result that does not fit.
#include <gtest/gtest.h>
#include "paramtemplate.h"
#include <string>

namespace {

TEST(ParamTemplate, PlaceholdersAndTheTextAroundThem)
{
    const WCHAR* pszFiles = L"\"D:\\W\\a b.txt\" \"D:\\W\\c.txt\"";
    const WCHAR* pszFirst = L"D:\\W\\a b.txt";
    struct Case { const WCHAR* pszText; bool bTemplate; const WCHAR* pszExpanded; };
    const Case cases[] = {
        {L"", false, L""},
        {L"%F", true, L"\"D:\\W\\a b.txt\" \"D:\\W\\c.txt\""},
        {L"--file=%f -x", true, L"--file=\"D:\\W\\a b.txt\" \"D:\\W\\c.txt\" -x"},
        {L"%P|%N|%O|%E", true, L"D:\\W\\|a b.txt|a b|txt"},
        {L"%p|%n|%o|%e", true, L"D:\\W\\|a b.txt|a b|txt"},
        {L"%E.bak", true, L"txt.bak"},
        // Followed by a letter, a digit or an underscore: text, as environment variables are.
        {L"%PATH% %Foo %F1 %F_x %USERPROFILE%", false, L"%PATH% %Foo %F1 %F_x %USERPROFILE%"},
        {L"%1 %* %X %", false, L"%1 %* %X %"},
        // %% is one percent sign, and the letter after it starts no placeholder.
        {L"100%%", false, L"100%"},
        {L"%%F", false, L"%F"},
        {L"%%%N%%", true, L"%a b.txt%"},
        {L"%N %PATH%", true, L"a b.txt %PATH%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszText)));
        EXPECT_EQ(c.bTemplate, HasFilePlaceholder(c.pszText));
        WCHAR s[256];
        int n = ExpandPlaceholders(c.pszText, pszFiles, pszFirst, s, 256);
        EXPECT_EQ(std::wstring(c.pszExpanded), s);
        EXPECT_EQ((int)wcslen(c.pszExpanded), n);
    }
}

TEST(ParamTemplate, NamePartsFollowTheGroupsExtensionRule)
{
    struct Case { const WCHAR* pszFirst; const WCHAR* pszParts; };
    const Case cases[] = {
        {L"D:\\W\\sub\\README", L"D:\\W\\sub\\|README|README|"},
        {L"D:\\W\\a.tar.gz", L"D:\\W\\|a.tar.gz|a.tar|gz"},
        {L"D:\\W.d\\.profile", L"D:\\W.d\\|.profile||profile"},
        {L"D:\\W\\a.", L"D:\\W\\|a.|a|"},
        {L"a.txt", L"|a.txt|a|txt"},
    };
    for (const Case& c : cases)
    {
        WCHAR s[256];
        ExpandPlaceholders(L"%P|%N|%O|%E", L"", c.pszFirst, s, 256);
        EXPECT_EQ(std::wstring(c.pszParts), s) << testing::PrintToString(std::wstring(c.pszFirst));
    }
}

TEST(ParamTemplate, AResultThatDoesNotFitIsNotCut)
{
    WCHAR s[8];
    EXPECT_EQ(-1, ExpandPlaceholders(L"-x %F", L"\"D:\\a.txt\"", L"D:\\a.txt", s, 8));
    EXPECT_EQ(L'\0', s[0]);
    EXPECT_EQ(7, ExpandPlaceholders(L"%N", L"", L"D:\\abc.txt", s, 8));   // just fits with its terminator
    EXPECT_EQ(std::wstring(L"abc.txt"), s);
}

}  // namespace
