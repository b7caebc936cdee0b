// Times MatchExtList on the hardest inputs that fit an extension list (511 units) and an
// extension (259 units), and the plain exponential walk on small inputs for comparison.
#include <windows.h>
#include <stdio.h>
#include <algorithm>
#include <string>
#include <vector>
#include "utility.h"
#include "extlist.h"

namespace {

// Gives seconds. The frequency is queried on the first call only, and before the counter is read,
// so that query stays outside the interval being timed.
double Now()
{
    static LARGE_INTEGER s_freq = {};
    if (s_freq.QuadPart == 0)
        QueryPerformanceFrequency(&s_freq);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)s_freq.QuadPart;
}

// Appends whole copies only, so the result may fall short of nMax: "*aa" with 508 gives 169
// copies, 507 units. s must not be empty, since the loop ends only because r grows.
std::wstring Repeat(const std::wstring& s, size_t nMax)
{
    std::wstring r;
    while (r.size() + s.size() <= nMax)
        r += s;
    return r;
}

// The plain walk as defined, without memory: exponential in the number of '*'.
bool End(wchar_t c) { return c == 0 || c == L',' || iswspace(c); }
// Folds ASCII letters only; other characters must match exactly.
wchar_t Fold(wchar_t c) { return (c >= L'A' && c <= L'Z') ? (wchar_t)(c + 32) : c; }
int PlainAfterStar(const wchar_t*& p, const wchar_t* e);
// Matches one list element from its start: 0 for no match, 1 for literals only, 2 once a '?' was
// used, 4 when a '*' decided it. p is a reference and is left wherever the walk stopped, so a
// caller that wants to retry must save it; e is a copy.
int PlainPattern(const wchar_t*& p, const wchar_t* e)
{
    int r = 1;
    while (!End(*p) && !End(*e))
    {
        if (Fold(*p) == Fold(*e)) { p++; e++; }
        else if (*p == L'*') { p++; return PlainAfterStar(p, e); }
        else if (*p == L'?') { r = 2; p++; e++; }
        else return 0;
    }
    // Without a star both must end together: "a" against "ab" gives 0.
    if (End(*p)) return End(*e) ? r : 0;
    // The extension is used up but a star may still stand for nothing, so "a*" matches "a".
    if (*p == L'*') { p++; return PlainAfterStar(p, e); }
    return 0;
}
// Continues behind a star by trying the next literal at each place it occurs in the extension.
// Every failed try walks the remaining pattern again, which makes the cost exponential.
int PlainAfterStar(const wchar_t*& p, const wchar_t* e)
{
    while (!End(*p) && !End(*e))
    {
        if (Fold(*p) == Fold(*e))
        {
            // PlainPattern moves p, so it is put back before the next try, while e stays one
            // further on. For "*ab" against "aab" the first 'a' fails on 'b', p returns to 'a',
            // and the second 'a' leads to 4.
            const wchar_t* s = p;
            p++;
            e++;
            if (PlainPattern(p, e) != 0) return 4;
            p = s;
        }
        else if (*p == L'*') p++;
        else if (*p == L'?') { p++; e++; }
        else e++;
    }
    // A pattern that ends here ended in star mode, so whatever is left of the extension is
    // accepted.
    if (End(*p)) return 4;
    if (*p == L'*') { p++; return PlainAfterStar(p, e); }
    return 0;
}

struct Case
{
    const char* pszName;
    std::wstring sList;
    std::wstring sExt;
};

} // namespace

int main()
{
    const std::wstring sA259(259, L'a');
    std::wstring sMixed;
    for (int i = 0; i < 259; i++)
        sMixed += (i % 2) ? L'A' : L'a';
    // The limits passed to Repeat leave room for the ending: 509 allows 254 copies of "*a", 508
    // units, and "*b" makes 510, within the 511 of a list.
    std::vector<Case> cases = {
        {"one element *a*a...*a*b, ext a x259", Repeat(L"*a", 509) + L"*b", sA259},
        {"one element *a*a...*a*a, ext a x259 (match)", Repeat(L"*a", 511), sA259},
        {"one element *?*?...*?*b, ext a x259", Repeat(L"*?", 509) + L"*b", sA259},
        {"one element *aa*aa...*b, ext a x259", Repeat(L"*aa", 508) + L"*b", sA259},
        {"one element *A*a... mixed case, ext aAaA x259", Repeat(L"*A*a", 508) + L"*b", sMixed},
        {"one element * a x250 *b, ext a x259", L"*" + std::wstring(250, L'a') + L"*" + std::wstring(250, L'a') + L"*b", sA259},
        {"one element a*a*...*b (literal start)", Repeat(L"a*", 509) + L"b", sA259},
        {"many elements *a*a*a*a*b, ext a x259", Repeat(L"*a*a*a*a*b,", 511), sA259},
        {"many elements *,  ext a x259", Repeat(L"*,", 511), sA259},
        {"many elements a?a?a?, ext a x259", Repeat(L"a?a?a?,", 511), sA259},
        {"plain list txt,log,... (typical)", L"txt,log,ini,cfg,md,c,cpp,h,hpp,", L"hpp"},
    };

    printf("MatchExtList, hardest inputs (list <= 511, extension <= 259 units)\n");
    printf("%-52s %5s %5s %9s %9s %9s %5s\n", "case", "list", "ext", "median us", "mean us", "max us", "flags");
    for (const Case& c : cases)
    {
        const int nRuns = 200;
        std::vector<double> times;
        double dTotal = 0;
        int nFlags = 0;
        for (int i = 0; i < nRuns; i++)
        {
            double t0 = Now();
            nFlags = MatchExtList(c.sList.c_str(), c.sExt.c_str());
            double dt = Now() - t0;
            dTotal += dt;
            times.push_back(dt);
        }
        std::sort(times.begin(), times.end());
        // Times are kept in seconds and printed in microseconds; with 200 sorted runs the median
        // shown is element 100.
        printf("%-52s %5u %5u %9.1f %9.1f %9.1f %5d\n", c.pszName, (unsigned)c.sList.size(), (unsigned)c.sExt.size(),
               times[times.size() / 2] * 1e6, dTotal / nRuns * 1e6, times.back() * 1e6, nFlags);
    }

    printf("(max includes the odd preemption on a busy machine; median and mean are the cost)\n");
    printf("\nPlain walk without memory, *a repeated n times then *b, ext a x30 (for comparison)\n");
    printf("%4s %12s %12s\n", "n", "plain us", "memo us");
    std::wstring sExt30(30, L'a');
    // The extension has no 'b', so the plain walk must try every placement of the n letters before
    // it gives 0: 435 for n = 2, about 14 million for n = 9.
    for (int n = 2; n <= 9; n++)
    {
        std::wstring sPat = Repeat(L"*a", 2 * (size_t)n) + L"*b";
        double t0 = Now();
        // The walk advances this pointer, not sPat, so MatchExtList below still gets the whole
        // pattern.
        const wchar_t* p = sPat.c_str();
        int r1 = PlainPattern(p, sExt30.c_str());
        double t1 = Now();
        int r2 = MatchExtList(sPat.c_str(), sExt30.c_str());
        double t2 = Now();
        printf("%4d %12.1f %12.1f%s\n", n, (t1 - t0) * 1e6, (t2 - t1) * 1e6, r1 == r2 ? "" : "  RESULTS DIFFER");
        // Stops after the first row whose plain walk took over two seconds, as larger n would take
        // longer still.
        if (t1 - t0 > 2.0)
            break;
    }
    return 0;
}
