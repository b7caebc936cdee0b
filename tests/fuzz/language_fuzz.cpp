// Language files: bytes in any code page (single- and double-byte locales, and a name that is no
// locale), decoded, split into "<id>=<text>" lines, unescaped and checked against the formats
// of the built-in texts. Input: the first byte picks the language name, the rest is the file.
#include <gtest/gtest.h>
#include "fuzzsupport.h"
#include "guardalloc.h"
#include "language.h"
#include "testsupport.h"
#include "utility.h"
#include <locale.h>

namespace {

// Named so that the runtime knows them as locales (and no shipped file is touched).
const WCHAR* const kNames[] = {L"zv-fuzz", L"Japanese_Japan.932", L"Russian_Russia.1251", L"Chinese_China.936",
                               L"Korean_Korea.949", L"German_Germany.1252", L"Chinese_Taiwan.950", L".1253"};

std::string FileBytes(const std::wstring& sPath)
{
    std::string s;
    FILE* f = _wfopen(sPath.c_str(), L"rb");
    if (f == NULL)
        return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

class LanguageDriver : public fz::Driver
{
    // Its files have fixed names: the fuzz run and the corpus run must not write them at once.
    zt::LanguageFolderLock m_lock;

public:
    const char* Name() const override { return "language"; }
    size_t MaxLength() const override { return 20000; }

    void Begin() override
    {
        WCHAR sModule[MAX_PATH];
        GetModuleFileNameW(NULL, sModule, MAX_PATH);
        *(wcsrchr(sModule, L'\\') + 1) = 0;
        m_sFolder = std::wstring(sModule) + L"language\\";
        CreateDirectoryW(m_sFolder.c_str(), NULL);
    }
    void End() override
    {
        for (const WCHAR* psz : kNames)
            DeleteFileW((m_sFolder + psz + L".lng").c_str());
        ResetLanguageTable();
        _wsetlocale(LC_ALL, L"C");
    }

    std::vector<fz::Bytes> Seeds() override
    {
        std::vector<std::string> files = {
            "English\r\n2=&Fine\r\n0=Ja\r\n",
            " 5=Close it\n 0=x\n89=x\n-1=x\nabc=x\n7\n80=Line one\\nLine two\n3=a\\0b\n3=a\\\\b\n3=x=y\n3=one\n3=two\n",
            "87=Editor %d [%s] for %s\r\n86=%d files\r\n83=%d?\r\n88=%s!\r\n",
            "87=%n%n%n\r\n87=%s%s%s\r\n86=%*d\r\n86=%I64d\r\n86=%lld\r\n86=%hhhhd\r\n86=%\r\n86=100%\r\n",
            std::string("\xFF\xFE", 2) + std::string("8\x00" "7\x00=\x00%\x00s\x00", 10),
            "87=" + std::string(300, 'x') + "\\",
            "4294967383=d\r\n99999999999=c\r\n+3=plus\r\n\t4=tab\r\n",
            "3=\x82\xA0\x82\xA2\x81\r\n4=\xE4\xF6\xFC\r\n5=\xC4\xE3\xBA\xC3\x80",
        };
        for (const WCHAR* pszShipped : {L"German", L"French", L"Russian"})
        {
            std::string s = FileBytes(m_sFolder + pszShipped + L".lng");
            if (!s.empty())
                files.push_back(s);
        }
        std::vector<fz::Bytes> seeds;
        for (size_t i = 0; i < files.size(); i++)
            seeds.push_back(std::string(1, (char)i) + files[i]);
        return seeds;
    }
    std::vector<fz::Bytes> Tokens() override
    {
        return {"=", "\r\n", "\n", "\\", "\\n", "\\0", "%", "%s", "%d", "%n", "%*", "%I64", "0=", "86=", "87=",
                "88=", "83=", "\x82", "\x81\x40", "\xFF", std::string(1, '\0')};
    }
    std::vector<size_t> Lengths() override { return {PATH_CCH, LOG_CCH}; }

    void Run(const fz::Bytes& input) override
    {
        const WCHAR* pszName = kNames[input.empty() ? 0 : (unsigned char)input[0] % _countof(kNames)];
        std::wstring sFile = m_sFolder + pszName + L".lng";
        HANDLE h = CreateFileW(sFile.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return;
        DWORD n = 0;
        if (input.size() > 1)
            WriteFile(h, input.data() + 1, (DWORD)input.size() - 1, &n, NULL);
        CloseHandle(h);

        zt::GuardScope guard;
        FZ_CHECK(LoadLanguage(pszName) == 1);
        for (int i = 0; i < LANG_STRING_COUNT; i++)
            FZ_CHECK(fz::Terminated(GetLangString(i), 1 << 22));
        // The texts used as formats, with the arguments their callers pass.
        WCHAR sText[LOG_CCH];
        SafeFormat(sText, LOG_CCH, GetLangString(83), 5);
        SafeFormat(sText, LOG_CCH, GetLangString(86), 16);
        SafeFormat(sText, LOG_CCH, GetLangString(87), 3, L"Editor", L"txt");
        SafeFormat(sText, LOG_CCH, GetLangString(88), L"Editor");

        // The loaded text is freed here, not kept as the program keeps it: a million files would
        // not fit in memory. The table goes back to the built-in texts first.
        ResetLanguageTable();
        if (g_pLangBuffer != NULL)
            FreeBlock(g_pLangBuffer);
        g_pLangBuffer = NULL;

        std::wstring sWide = fz::Wide(input);
        fz::ExactText text(sWide.c_str());
        if (text.Get() != NULL)
        {
            size_t nBefore = wcslen(text.Get());
            FZ_CHECK(UnescapeText(text.Get()) == text.Get() && wcslen(text.Get()) <= nBefore);
        }
    }

private:
    std::wstring m_sFolder;
};

// Inputs that once broke a rule or ended the program.
const std::vector<fz::Bytes> kCorpus = {
    // A width and precision of nine digits: the formatter wrote out of bounds and ended the program.
    std::string("\x02") + "87=Editor %888888888.888888888d [%s] for %s\r\n86=%t files\r\n83=%d?\r\n88=%s!\r\n",
};

TEST(Fuzz, LanguageFiles)
{
    LanguageDriver driver;
    fz::ExpectNoFault(driver);
}

TEST(FuzzCorpus, LanguageFiles)
{
    LanguageDriver driver;
    fz::ExpectCorpusPasses(driver, kCorpus);
}

} // namespace
