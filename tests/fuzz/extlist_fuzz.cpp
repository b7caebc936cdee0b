// Extension lists against extensions: matching (compared with the defined walk where that walk
// is cheap), adding and removing in the 512-unit field. Input: the list, a unit 0x1F, then the
// extension.
#include <gtest/gtest.h>
#include "extlist.h"
#include "fuzzsupport.h"
#include "guardalloc.h"
#include "refmatch.h"
#include "utility.h"
#include <algorithm>
#include <wctype.h>

namespace {

// Letters, digits and the like: an extension that the list's syntax takes as it stands.
bool IsPlain(const std::wstring& s)
{
    if (s.empty() || s.size() > 40)
        return false;
    for (wchar_t c : s)
        if (!iswalnum(c) || c >= 0x80)
            return false;
    return true;
}

bool IsShortAscii(const std::wstring& s, size_t nMax)
{
    if (s.size() > nMax)
        return false;
    for (wchar_t c : s)
        if (c >= 0x80)
            return false;
    return true;
}

class ExtListDriver : public fz::Driver
{
public:
    const char* Name() const override { return "extlist"; }
    int Unit() const override { return 2; }
    size_t MaxLength() const override { return 1200; }

    std::vector<fz::Bytes> Seeds() override
    {
        const std::pair<const WCHAR*, const WCHAR*> rows[] = {
            {L"txt,log,", L"txt"}, {L"t?t", L"txt"}, {L"*", L""}, {L"c*", L"c"}, {L"h*l", L"html"},
            {L"*?x", L"x"}, {L"t?t,*,txt", L"txt"}, {L" txt , doc", L"doc"}, {L"txt doc", L"doc"},
            {L"txt,,doc", L""}, {L"a*b*c", L"ac"}, {L"txt", L"txt,doc"}, {L"html,htm,", L"htm"},
            {L"TXT,doc", L"txt"}, {L"txt,log \t, ", L"ini"}, {L"*a*a*a*a*a*a*a*a*a*b", L"aaaaaaaaaaaaaaaaaaaaaaaa"},
            {L"\x0130,\x212A", L"i"}, {L"", L"abcdefghijklmnopqrst"},
        };
        std::vector<fz::Bytes> seeds;
        for (const auto& r : rows)
            seeds.push_back(fz::Units(std::wstring(r.first) + L'\x1F' + r.second));
        seeds.push_back(fz::Units(std::wstring(505, L'x') + L",\x1F" + L"abcd"));
        seeds.push_back(fz::Units(std::wstring(511, L'*') + L"\x1F" + std::wstring(600, L'a')));
        return seeds;
    }
    std::vector<fz::Bytes> Tokens() override
    {
        return {fz::Units(L","), fz::Units(L"*"), fz::Units(L"?"), fz::Units(L" "), fz::Units(L"\x1F"),
                fz::Units(L"txt,"), fz::Units(L"\t"), fz::Units(L"\x0130"), fz::Units(L"\x212A")};
    }
    std::vector<size_t> Lengths() override { return {14, 15, EXTS_CCH - 2, EXTS_CCH - 1, EXTS_CCH, 520, 521}; }

    fz::Bytes Generate(fz::Rng& rng) override
    {
        static const wchar_t kAlphabet[] = L"aAbtTx*?, ,\t";
        std::wstring s;
        for (size_t n = rng.Below(rng.OneIn(8) ? 520 : 24); n > 0; n--)
            s += kAlphabet[rng.Below(_countof(kAlphabet) - 1)];
        s += L'\x1F';
        for (size_t n = rng.Below(rng.OneIn(8) ? 600 : 8); n > 0; n--)
            s += kAlphabet[rng.Below(5)];
        return fz::Units(s);
    }

    void Run(const fz::Bytes& input) override
    {
        std::wstring s = fz::Wide(input);
        size_t nSplit = s.find(L'\x1F');
        std::wstring sList = s.substr(0, nSplit);
        std::wstring sExt = nSplit == std::wstring::npos ? L"" : s.substr(nSplit + 1);
        if (sList.size() > EXTS_CCH - 1)
            sList.resize(EXTS_CCH - 1);
        sList = sList.c_str();   // as a field holds it: up to its first terminator
        zt::GuardScope guard;
        fz::ExactText list(sList, EXTS_CCH);
        fz::ExactText ext(sExt);
        if (list.Get() == NULL || ext.Get() == NULL)
            return;

        int nFlags = MatchExtList(list.Get(), ext.Get());
        FZ_CHECK(nFlags >= 0 && nFlags <= (MATCH_EXACT | MATCH_QMARK | MATCH_STAR));
        if (IsShortAscii(sList, 32) && IsShortAscii(sExt, 24) && std::count(sList.begin(), sList.end(), L'*') <= 4)
            FZ_CHECK(nFlags == zt::RefMatchExtList(list.Get(), ext.Get()));

        // Adding writes over trailing white space, and nothing else of the list.
        size_t nBefore = sList.size();
        while (nBefore > 1 && iswspace(sList[nBefore - 1]))
            nBefore--;
        AddToExtList(list.Get(), ext.Get());
        FZ_CHECK(fz::Terminated(list.Get(), EXTS_CCH));
        size_t nAdded = wcsnlen(list.Get(), EXTS_CCH);
        FZ_CHECK(nAdded >= nBefore && wcsncmp(list.Get(), sList.c_str(), nBefore) == 0);
        std::wstring sPlainExt = ext.Get();
        if (IsPlain(sPlainExt) && nBefore + sPlainExt.size() + 2 < EXTS_CCH)
            FZ_CHECK(MatchExtList(list.Get(), ext.Get()) & MATCH_EXACT);

        RemoveFromExtList(list.Get(), ext.Get());
        FZ_CHECK(fz::Terminated(list.Get(), EXTS_CCH));
        FZ_CHECK(wcsnlen(list.Get(), EXTS_CCH) <= nAdded);
    }
};

// Inputs that once broke a rule or ended the program.
const std::vector<fz::Bytes> kCorpus = {};

TEST(Fuzz, ExtensionListsAndMatching)
{
    ExtListDriver driver;
    fz::ExpectNoFault(driver);
}

TEST(FuzzCorpus, ExtensionListsAndMatching)
{
    ExtListDriver driver;
    fz::ExpectCorpusPasses(driver, kCorpus);
}

} // namespace
