// Paths and programs: the extension and file-name parts of a path, and the search for an editor
// program with environment variables expanded (values past the buffer included).
#include <gtest/gtest.h>
#include "fuzzsupport.h"
#include "guardalloc.h"
#include "pathutil.h"
#include "utility.h"

namespace {

// Feeds one string per input to the path helpers and checks that their results stay within bounds.
// Begin sets two environment variables that seeds and tokens refer to by name, so it has to run
// before the inputs, and End removes them. Run turns the bytes into wide text, checks the pointers
// that GetExtension and GetFileNamePart return into it, then gives the same text to SearchProgram
// and checks the length and termination of what that wrote.
class PathDriver : public fz::Driver
{
public:
    const char* Name() const override { return "path"; }
    int Unit() const override { return 2; }
    size_t MaxLength() const override { return 1200; }

    void Begin() override
    {
        // The seed that uses this twice grows from 41 characters to 250 + 1 + 250 + 4 = 505 when
        // expanded.
        SetEnvironmentVariableW(L"ZORVEL_FUZZ_LONG", std::wstring(250, L'v').c_str());
        SetEnvironmentVariableW(L"ZORVEL_FUZZ_DIR", L"C:\\windows");
    }
    void End() override
    {
        SetEnvironmentVariableW(L"ZORVEL_FUZZ_LONG", NULL);
        SetEnvironmentVariableW(L"ZORVEL_FUZZ_DIR", NULL);
    }

    std::vector<fz::Bytes> Seeds() override
    {
        std::vector<std::wstring> paths = {
            L"a.txt", L"D:\\x\\a.b.txt", L"D:\\x.y\\readme", L".profile", L"name.", L"", L"\\", L".",
            L"%WINDIR%\\notepad.exe", L"notepad", L"notepad.exe", L"C:\\windows\\system32\\notepad.exe",
            L"%ZORVEL_FUZZ_LONG%\\%ZORVEL_FUZZ_LONG%.exe", L"%NO_SUCH_VARIABLE%\\x.exe", L"%", L"%%", L"%WINDIR",
            L"%ZORVEL_FUZZ_DIR%\\" + std::wstring(240, L'n') + L".exe", L"a/b.c\\d", L"\"C:\\windows\\notepad.exe\"",
        };
        std::vector<fz::Bytes> seeds;
        for (const auto& s : paths)
            seeds.push_back(fz::Units(s));
        return seeds;
    }
    std::vector<fz::Bytes> Tokens() override
    {
        return {fz::Units(L"%WINDIR%"), fz::Units(L"%ZORVEL_FUZZ_LONG%"), fz::Units(L"%ZORVEL_FUZZ_DIR%"),
                fz::Units(L"%PATH%"), fz::Units(L"%"), fz::Units(L"\\"), fz::Units(L"."), fz::Units(L".exe"),
                fz::Units(L"C:\\windows\\"), fz::Units(L"notepad")};
    }
    std::vector<size_t> Lengths() override { return {PATH_CCH - 1, PATH_CCH, PATH_CCH + 1}; }

    void Run(const fz::Bytes& input) override
    {
        std::wstring s = fz::Wide(input);
        // Cuts the text at its first null, so that s.size() agrees with wcslen; otherwise pszEnd
        // would lie past the terminator.
        s = s.c_str();
        zt::GuardScope guard;
        fz::ExactText path(s);
        WCHAR* pszFound = new WCHAR[PATH_CCH];
        if (path.Get() == NULL || pszFound == NULL)
        {
            delete[] pszFound;
            return;
        }
        const WCHAR* pszEnd = path.Get() + s.size();
        const WCHAR* pszExt = GetExtension(path.Get());
        FZ_CHECK(pszExt >= path.Get() && pszExt <= pszEnd);
        // For "a.b.txt" only "txt" or an empty tail passes, and for "D:\x.y\readme" the tail
        // "y\readme" fails on its backslash.
        FZ_CHECK(wcschr(pszExt, L'.') == NULL && wcschr(pszExt, L'\\') == NULL);
        const WCHAR* pszName = GetFileNamePart(path.Get());
        FZ_CHECK(pszName >= path.Get() && pszName <= pszEnd && wcschr(pszName, L'\\') == NULL);

        int n = SearchProgram(path.Get(), pszFound);
        FZ_CHECK(n >= 0 && n < PATH_CCH);
        FZ_CHECK(fz::Terminated(pszFound, PATH_CCH));
        // wcslen would read past the buffer if no terminator lay within it.
        if (fz::Terminated(pszFound, PATH_CCH))
            FZ_CHECK((size_t)n == wcslen(pszFound));
        delete[] pszFound;
    }
};

// Inputs that once broke a rule or ended the program.
const std::vector<fz::Bytes> kCorpus = {};

TEST(Fuzz, PathsAndProgramSearch)
{
    PathDriver driver;
    fz::ExpectNoFault(driver);
}

TEST(FuzzCorpus, PathsAndProgramSearch)
{
    PathDriver driver;
    fz::ExpectCorpusPasses(driver, kCorpus);
}

} // namespace
