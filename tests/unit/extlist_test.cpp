// Extension lists: the matcher against a plain reference walk on many generated inputs, the
// table of known cases, and the editing of lists.
#include <gtest/gtest.h>
#include "extlist.h"
#include "refmatch.h"
#include "utility.h"
#include <random>
#include <string>
#include <wctype.h>

namespace {

using zt::RefMatchExtList;

std::wstring Random(std::mt19937& rng, const std::wstring& sAlphabet, int nMaxLen)
{
    std::uniform_int_distribution<int> len(0, nMaxLen);
    std::uniform_int_distribution<int> pick(0, (int)sAlphabet.size() - 1);
    std::wstring s;
    for (int n = len(rng); n > 0; n--)
        s += sAlphabet[pick(rng)];
    return s;
}

TEST(MatchExtList, SameResultsAsThePlainWalkOnGeneratedInputs)
{
    struct Mix
    {
        const wchar_t* pszListAlphabet;
        int nListLen;
        const wchar_t* pszExtAlphabet;
        int nExtLen;
        int nRounds;
    };
    const Mix mixes[] = {
        // Lists with several elements, white space and case differences.
        {L"aAbB*?, \t", 14, L"aAbB*?, ", 8, 150000},
        // One long element thick with stars against a long extension.
        {L"ab*?", 16, L"abAB", 12, 150000},
        // Extensions that hold '*' and '?' themselves.
        {L"a*?,", 10, L"a*?", 6, 100000},
    };
    std::mt19937 rng(20240611);
    int nChecked = 0;
    int nNonZero = 0;
    for (const Mix& m : mixes)
    {
        for (int i = 0; i < m.nRounds; i++)
        {
            std::wstring sList = Random(rng, m.pszListAlphabet, m.nListLen);
            std::wstring sExt = Random(rng, m.pszExtAlphabet, m.nExtLen);
            int nExpected = RefMatchExtList(sList.c_str(), sExt.c_str());
            int nActual = MatchExtList(sList.c_str(), sExt.c_str());
            ASSERT_EQ(nExpected, nActual) << "list [" << sList << "] ext [" << sExt << "]";
            nChecked++;
            nNonZero += (nExpected != 0);
        }
    }
    // The generated inputs must exercise matches too, not only failures.
    EXPECT_GT(nNonZero, nChecked / 20);
}

TEST(MatchExtList, ExhaustiveShortInputs)
{
    // Every list of up to 5 characters and every extension of up to 3 over a small alphabet.
    const std::wstring sListAlphabet = L"a*?,B ";
    const std::wstring sExtAlphabet = L"Ab*";
    std::vector<std::wstring> lists = {L""};
    for (size_t first = 0, len = 1; len <= 5; len++)
    {
        size_t last = lists.size();
        for (size_t i = first; i < last; i++)
            for (wchar_t c : sListAlphabet)
                lists.push_back(lists[i] + c);
        first = last;
    }
    std::vector<std::wstring> exts = {L""};
    for (size_t first = 0, len = 1; len <= 3; len++)
    {
        size_t last = exts.size();
        for (size_t i = first; i < last; i++)
            for (wchar_t c : sExtAlphabet)
                exts.push_back(exts[i] + c);
        first = last;
    }
    for (const std::wstring& l : lists)
        for (const std::wstring& e : exts)
            ASSERT_EQ(RefMatchExtList(l.c_str(), e.c_str()), MatchExtList(l.c_str(), e.c_str()))
                << "list [" << l << "] ext [" << e << "]";
}

TEST(MatchExtList, ManyStarsEndQuickly)
{
    // The plain walk takes exponential time here; the results must still be the walk's.
    std::wstring sExt(40, L'a');
    EXPECT_EQ(0, MatchExtList(L"*a*a*a*a*a*a*a*a*a*b", sExt.c_str()));
    EXPECT_EQ(4, MatchExtList(L"*a*a*a*a*a*a*a*a*a*b", (sExt + L"b").c_str()));
    std::wstring sStars;
    for (int i = 0; i < 120; i++)
        sStars += L"*a";
    sStars += L"*b";
    EXPECT_EQ(0, MatchExtList(sStars.c_str(), std::wstring(259, L'a').c_str()));
    EXPECT_EQ(4, MatchExtList(sStars.c_str(), (std::wstring(200, L'a') + L"b").c_str()));
    EXPECT_EQ(0, MatchExtList(sStars.c_str(), (std::wstring(100, L'a') + L"b").c_str()));   // too few a's
}

TEST(MatchExtList, ExtensionLongerThanTheStackScratch)
{
    std::wstring sExt = std::wstring(700, L'a') + L"b";
    for (const wchar_t* pszList : {L"*a*b", L"*b*", L"a*a?", L"*c", L"a*,?*b"})
        EXPECT_EQ(RefMatchExtList(pszList, sExt.c_str()), MatchExtList(pszList, sExt.c_str())) << pszList;
    EXPECT_EQ(4, MatchExtList(L"*a*b", sExt.c_str()));
}

struct MatchCase
{
    const wchar_t* pszList;
    const wchar_t* pszExt;
    int nFlags;
};

const MatchCase kMatchCases[] = {
    {L"txt,log,", L"txt", 1},
    {L"txt,log,", L"TXT", 1},
    {L"t?t", L"txt", 2},
    {L"t??", L"tx", 0},
    {L"*", L"txt", 4},
    {L"*", L"", 4},
    {L"c*", L"c", 4},
    {L"h*l", L"html", 4},
    {L"h*l", L"htm", 0},
    {L"*?x", L"x", 0},
    {L"t?t,*", L"txt", 6},
    {L"t?t,*,txt", L"txt", 7},
    {L"htm,html", L"html", 1},
    {L" txt , doc", L"doc", 1},
    {L"txt doc", L"doc", 0},
    {L"txt,,doc", L"", 1},
    {L"a*b*c", L"ac", 0},
    {L"txt", L"txt,doc", 1},
    // Further cases: '?' against '?' is exact, the first exact element ends the scan, a tab ends
    // an element, null and empty inputs.
    {L"t?t", L"t?t", 1},
    {L"*,txt,t?t", L"txt", 5},
    {L"txt\tdoc,log", L"LOG", 1},
    {L"", L"txt", 0},
    {L"   ", L"txt", 0},
    {L"TXT", L"txt ", 1},
    // Letters beyond ASCII fold as the system lowers them.
    {L"\x0414\x041E\x041A", L"\x0434\x043E\x043A", 1},
    {L"\x00C4rt", L"\x00E4RT", 1},
};

TEST(MatchExtList, TableOfCases)
{
    for (const MatchCase& c : kMatchCases)
        EXPECT_EQ(c.nFlags, MatchExtList(c.pszList, c.pszExt)) << "list [" << c.pszList << "] ext [" << c.pszExt << "]";
    EXPECT_EQ(0, MatchExtList(nullptr, L"txt"));
    EXPECT_EQ(0, MatchExtList(L"txt", nullptr));
}

struct EditCase
{
    std::wstring sList;
    std::wstring sExt;
    std::wstring sResult;
};

std::wstring Add(const std::wstring& sList, const std::wstring& sExt)
{
    WCHAR sBuf[EXTS_CCH];
    SafeCopy(sBuf, EXTS_CCH, sList.c_str());
    EXPECT_EQ(sBuf, AddToExtList(sBuf, sExt.c_str()));
    return sBuf;
}

std::wstring Remove(const std::wstring& sList, const std::wstring& sExt)
{
    WCHAR sBuf[EXTS_CCH];
    SafeCopy(sBuf, EXTS_CCH, sList.c_str());
    EXPECT_EQ(sBuf, RemoveFromExtList(sBuf, sExt.c_str()));
    return sBuf;
}

std::wstring Repeat(const std::wstring& s, int n)
{
    std::wstring r;
    while (n-- > 0)
        r += s;
    return r;
}

TEST(AddToExtList, TableOfCases)
{
    const EditCase cases[] = {
        {L"txt,log", L"ini", L"txt,log,ini,"},
        {L"txt,log , ", L"ini", L"txt,log ,ini,"},
        {L"", L"ini", L"ini,"},
        {L"txt,", L"TXT", L"txt,"},
        {L"*", L"txt", L"*,txt,"},                 // a wildcard match is still added
        {L"txt,", L"abcdefghijklmnopqrst", L"txt,abcdefghijklmnopqrst,"},   // whole, however long
        // The list never grows past 511 units: the last extension that fits, and one more.
        {Repeat(L"abcd,", 101), L"efghi", Repeat(L"abcd,", 101) + L"efghi,"},
        {Repeat(L"abcd,", 101), L"efghij", Repeat(L"abcd,", 101)},
        {Repeat(L"abcd,", 100) + L"abcd", L"efghi", Repeat(L"abcd,", 101) + L"efghi,"},
        {Repeat(L"abcd,", 100) + L"abcd", L"efghij", Repeat(L"abcd,", 100) + L"abcd"},
        {Repeat(L"a", 511), L"b", Repeat(L"a", 511)},
    };
    for (const EditCase& c : cases)
    {
        std::wstring sResult = Add(c.sList, c.sExt);
        EXPECT_EQ(c.sResult, sResult) << "list [" << c.sList << "] ext [" << c.sExt << "]";
        EXPECT_LE(sResult.size(), 511u);
    }
}

TEST(RemoveFromExtList, TableOfCases)
{
    const EditCase cases[] = {
        {L"txt,log,", L"log", L"txt,"},
        {L"txt,log", L"log", L"txt,"},
        {L"html,htm,", L"htm", L"html,"},
        {L" txt ,doc", L"txt", L" doc"},
        {L"TXT,doc", L"txt", L"doc"},
        {L"a,txt,txt,", L"txt", L"a,txt,"},      // only the first occurrence goes
        {L"t?t,*", L"txt", L"t?t,*"},            // no exact element: nothing changes
        {L"txt,log,", L"doc", L"txt,log,"},
        {L"\x0414\x041E\x041A,txt", L"\x0434\x043E\x043A", L"txt"},
    };
    for (const EditCase& c : cases)
        EXPECT_EQ(c.sResult, Remove(c.sList, c.sExt)) << "list [" << c.sList << "] ext [" << c.sExt << "]";
}

} // namespace
