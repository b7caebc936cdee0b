// Command-line classification: quotes, the absolute and relative forms, the temporary folder,
// lengths around the 260-unit directory buffer.
#include <gtest/gtest.h>
#include "fuzzsupport.h"
#include "guardalloc.h"
#include "utility.h"
#include "pathutil.h"
#include "zorvel.h"

namespace {

class CmdLineDriver : public fz::Driver
{
public:
    const char* Name() const override { return "cmdline"; }
    int Unit() const override { return 2; }
    size_t MaxLength() const override { return 2000; }

    void Begin() override
    {
        GetCurrentDirectoryW(MAX_PATH, m_sOldDir);
        m_sDir = fz::ScratchDir() + L"cwd\\";
        CreateDirectoryW(m_sDir.c_str(), NULL);
        CreateDirectoryW((m_sDir + L"sub").c_str(), NULL);
        for (const WCHAR* psz : {L"a.txt", L"a b.txt", L"sub\\a.txt"})
            fz::TouchFile(m_sDir + psz);
        SetCurrentDirectoryW(m_sDir.c_str());
        WCHAR sTemp[MAX_PATH];
        ExpandEnvironmentStringsW(L"%TEMP%", sTemp, MAX_PATH);
        m_sTemp = sTemp;
    }
    void End() override { SetCurrentDirectoryW(m_sOldDir); }

    std::vector<fz::Bytes> Seeds() override
    {
        std::vector<std::wstring> lines = {
            L"\"D:\\Work\\a b.txt\" tail words", L"\"D:\\Work\\a.txt", L"D:a.txt", L"", L"a.txt", L"sub\\a.txt",
            L"a b.txt", L"\\\\server\\share\\a.txt", L"CON", L"NUL", L"\"\\\\?\\C:\\x\\a.txt\"", L"..\\cwd\\a.txt",
            L"sub", L"\"sub\"", L"C:\\", L"C:\\a.txt", L"C:\\windows\\..\\a.txt", L"\"\"", L"\"", L":\\", L"x:",
            L"D:\\Temp\\_tc\\x.txt", L"D:\\TEMP\\_TC\\sub\\x.txt", std::wstring(300, L'a'),
            L"C:\\" + std::wstring(258, L'd') + L"\\a.txt", L"C:\\" + std::wstring(255, L'd') + L"\\a.txt",
            m_sTemp + L"\\_tc\\x.txt", m_sTemp + L"\\_TC\\deep\\x.txt", m_sTemp + L"_tc\\x.txt",
            m_sDir + L"a.txt", L"\"" + m_sDir + L"a b.txt\" more",
        };
        std::vector<fz::Bytes> seeds;
        for (const auto& s : lines)
            seeds.push_back(fz::Units(s));
        return seeds;
    }
    std::vector<fz::Bytes> Tokens() override
    {
        return {fz::Units(L"\""), fz::Units(L"\\"), fz::Units(L"C:"), fz::Units(L"\\_tc\\"), fz::Units(L".."),
                fz::Units(L"\\\\?\\"), fz::Units(L"a.txt"), fz::Units(m_sTemp), fz::Units(m_sDir)};
    }
    std::vector<size_t> Lengths() override
    {
        return {PATH_CCH - 2, PATH_CCH, PATH_CCH + 2, 2 * PATH_CCH, LONG_PATH_CCH - 2, LONG_PATH_CCH + 2};
    }

    fz::Bytes Generate(fz::Rng& rng) override
    {
        std::wstring s;
        bool bQuote = rng.OneIn(2);
        if (bQuote)
            s += L'"';
        switch (rng.Below(3))
        {
        case 0: s += m_sTemp; break;
        case 1: s += (wchar_t)(L'A' + rng.Below(26)); s += L':'; break;
        default: break;   // relative
        }
        for (size_t n = rng.Below(5); n > 0; n--)
        {
            s += L'\\';
            static const WCHAR* const aParts[] = {L"_tc", L"_TC", L"sub", L"a.txt", L"a b.txt", L"..", L".", L""};
            s += rng.OneIn(4) ? std::wstring(rng.Below(300), L'x') : aParts[rng.Below(_countof(aParts))];
        }
        if (bQuote && !rng.OneIn(4))
            s += L'"';
        if (rng.OneIn(3))
            s += L" tail \"x\"";
        return fz::Units(s);
    }

    void Run(const fz::Bytes& input) override
    {
        fz::ExactText cmd(fz::Wide(input));
        zt::GuardScope guard;
        WCHAR* pszPath = new WCHAR[LONG_PATH_CCH];
        if (cmd.Get() == NULL || pszPath == NULL)
        {
            delete[] pszPath;
            return;
        }
        WCHAR* pCmdLine = cmd.Get();
        WCHAR* pFile = NULL;
        int nType = ParseCommandLine(&pCmdLine, pszPath, &pFile);
        FZ_CHECK(nType >= CMD_TYPE_INVALID && nType <= CMD_TYPE_RELATIVEFILE);
        FZ_CHECK(pCmdLine == cmd.Get() || pCmdLine == cmd.Get() + 1);
        FZ_CHECK(fz::Terminated(pszPath, LONG_PATH_CCH));
        if (nType != CMD_TYPE_INVALID && fz::Terminated(pszPath, LONG_PATH_CCH))
        {
            size_t nDir = wcslen(pszPath);
            FZ_CHECK(nDir > 0 && pszPath[nDir - 1] == L'\\');
            FZ_CHECK(pFile != NULL);
            if (pFile != NULL && nType == CMD_TYPE_RELATIVEFILE)
                FZ_CHECK(fz::Terminated(pFile, PATH_CCH) && nDir + wcslen(pFile) < PATH_CCH);
            if (pFile != NULL && nType != CMD_TYPE_RELATIVEFILE)
                FZ_CHECK(pFile > cmd.Get() && pFile < cmd.Get() + cmd.Capacity());
        }
        delete[] pszPath;
    }

private:
    WCHAR m_sOldDir[MAX_PATH];
    std::wstring m_sDir, m_sTemp;
};

// Inputs that once broke a rule or ended the program.
const std::vector<fz::Bytes> kCorpus = {
    // A quoted directory of over 1024 units: converting it to its long form overran the system's
    // own buffer (under Wine) and ended the program.
    fz::Units(L"\"C:\\user" + std::wstring(1100, L'\xFEFF') + L"s\\root\\Temp\\_tc\\x\" more"),
};

TEST(Fuzz, CommandLineClassification)
{
    CmdLineDriver driver;
    fz::ExpectNoFault(driver);
}

TEST(FuzzCorpus, CommandLineClassification)
{
    CmdLineDriver driver;
    fz::ExpectCorpusPasses(driver, kCorpus);
}

} // namespace
