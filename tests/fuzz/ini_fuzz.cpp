// Zorvel.ini as a user may leave it: any encoding, hand-edited sections and keys, counts of any
// size. Each input is the whole file; it is converted as the first store does, then read as the
// menu and dispatching read it, and for some inputs edited as the dialogs edit it.
#include <gtest/gtest.h>
#include "config.h"
#include "fuzzsupport.h"
#include "guardalloc.h"
#include <algorithm>
#include <limits.h>

namespace {

std::string Utf16File(const std::wstring& s)
{
    return std::string("\xFF\xFE", 2) + fz::Units(s);
}

// A section named Program60000 (typed by hand) makes a list of 60000 records. The loops over
// every record (the best editor, the shifts of an edit) repeat one record's reads that many
// times, each a pass over the file: past this many records they add hours, not paths, and the
// driver reads only the records at the ends.
const int kRecordLoopLimit = 64;

class IniDriver : public fz::Driver
{
public:
    const char* Name() const override { return "ini"; }
    size_t MaxLength() const override { return 16384; }

    void Begin() override
    {
        m_sOldIni = g_szIniPath;
        for (int i = 0; i < 2; i++)
        {
            m_aDirs[i] = fz::ScratchDir() + L"ini" + std::to_wstring(i) + L"\\";
            CreateDirectoryW(m_aDirs[i].c_str(), NULL);
        }
    }
    void End() override { SafeCopy(g_szIniPath, PATH_CCH, m_sOldIni.c_str()); }

    std::vector<fz::Bytes> Seeds() override
    {
        const std::wstring sEditor = L"[Program1]\r\nName=Text\r\nPath=C:\\windows\\notepad.exe\r\nType=txt,\r\n";
        const std::wstring sOptions = L"[Options]\r\nRunMode=3\r\nMaxFiles=16\r\nLanguage=German\r\n";
        std::vector<std::wstring> texts = {
            L"[General]\r\nCount=2\r\n[Program0]\r\n" + sEditor + sOptions,
            L"[General]\r\nCount=2147483647\r\n[Program0]\r\n" + sEditor,
            L"[General]\r\nCount=-5\r\n" + sEditor + L"[Program7]\r\nName=x\r\nPath=y\r\n",
            L"[General]\r\nCount=abc\r\n[program1]\r\nname = \"Text\" \r\nPATH='C:\\x.exe'\r\nMode=99999999999\r\n",
            L"[General]\r\nCount=3\r\n" + sEditor + sEditor + L"[Program2]\r\nType=" + std::wstring(5000, L'x') + L"\r\n",
            L"[General]\r\nCount=2\r\n[Program1]\r\nName=\x0420\x0435\x0434\r\nPath=%WINDIR%\\notepad.exe\r\nType=t?t,*\r\n",
            L"Count=1\r\nno section\r\n[\r\n]\r\n[Program1\r\n=\r\n==\r\n[Program01]\r\nName=n\r\n",
            L"",
        };
        std::vector<fz::Bytes> seeds;
        for (const auto& s : texts)
        {
            seeds.push_back(Utf16File(s));
            std::string sNarrow;
            for (wchar_t c : s)
                sNarrow += (char)c;
            seeds.push_back(sNarrow);                        // ANSI
            seeds.push_back("\xEF\xBB\xBF" + sNarrow);       // UTF-8 with its mark
        }
        seeds.push_back("[Program1]\r\nName=\xC3\xA4\xC3\xB6\r\nType=\xE2\x82\xAC,\r\n");   // UTF-8 without one
        seeds.push_back(std::string("\xFE\xFF\x00[\x00G", 6));
        return seeds;
    }
    std::vector<fz::Bytes> Tokens() override
    {
        return {"[General]\r\n", "Count=", "[Program", "]\r\n", "Name=", "Path=", "Type=", "Mode=", "\r\n", "=",
                "2147483647", "2147483646", "-2147483648", "4294967296", "\"", "'", "\xEF\xBB\xBF", "\xFF\xFE",
                "[Program2147483646]\r\nName=a\r\nPath=b\r\n", "\xC3\xA4", "\x80", "\xE2\x82"};
    }
    std::vector<size_t> Lengths() override { return {NAME_CCH, PATH_CCH, EXTS_CCH, 4096, 8192}; }

    fz::Bytes Generate(fz::Rng& rng) override
    {
        std::wstring s = L"[General]\r\nCount=" + Number(rng) + L"\r\n";
        for (size_t n = rng.Below(6); n > 0; n--)
        {
            s += L"[Program" + Number(rng) + L"]\r\n";
            static const WCHAR* const aKeys[] = {L"Name", L"Path", L"Param", L"Mode", L"Type", L"name", L" Path "};
            for (size_t k = rng.Below(6); k > 0; k--)
            {
                s += aKeys[rng.Below(_countof(aKeys))];
                s += L"=";
                s += rng.OneIn(3) ? Number(rng) : std::wstring(rng.Below(3) ? rng.Below(20) : rng.Below(600), L'x');
                s += L"\r\n";
            }
        }
        switch (rng.Below(3))
        {
        case 0: return Utf16File(s);
        case 1: { std::string b; for (wchar_t c : s) b += (char)c; return b; }
        default: { std::string b("\xEF\xBB\xBF"); for (wchar_t c : s) b += (char)c; return b; }
        }
    }

    void Run(const fz::Bytes& input) override
    {
        // Two files in turn: the encoding check runs once per file name, as at each start.
        const std::wstring& sDir = m_aDirs[m_nTurn++ & 1];
        std::wstring sIni = sDir + L"Zorvel.ini";
        WritePrivateProfileStringW(NULL, NULL, NULL, sIni.c_str());   // nothing cached of the last input
        DeleteFileW((sIni + L".bak").c_str());
        HANDLE h = CreateFileW(sIni.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return;
        DWORD n = 0;
        WriteFile(h, input.data(), (DWORD)input.size(), &n, NULL);
        SetSettledTime(h);
        CloseHandle(h);
        SafeCopy(g_szIniPath, PATH_CCH, sIni.c_str());

        zt::GuardScope guard;
        CIniConfig config;
        // Converted to UTF-16 just now (when it was not): the starts after the first find it so.
        h = CreateFileW(sIni.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                        OPEN_EXISTING, 0, NULL);
        if (h != INVALID_HANDLE_VALUE)
        {
            SetSettledTime(h);
            CloseHandle(h);
        }
        int nCount = Read(config);
        // Every edit rewrites the whole file, several times: one input in 32 is edited.
        if (input.size() % 32 == 0 && nCount <= kRecordLoopLimit)
            Edit(config, nCount);
    }

private:
    // A file as a start finds it, written long ago: its text is read once and kept while its time
    // stays. Each file gets a time of its own, so that none is taken for the last one.
    void SetSettledTime(HANDLE h)
    {
        m_tWrite += 10000000ULL;
        FILETIME t;
        t.dwLowDateTime = (DWORD)m_tWrite;
        t.dwHighDateTime = (DWORD)(m_tWrite >> 32);
        SetFileTime(h, NULL, NULL, &t);
    }

    static std::wstring Number(fz::Rng& rng)
    {
        static const WCHAR* const aNumbers[] = {L"0", L"1", L"2", L"3", L"-1", L"65537", L"2147483647",
                                                L"2147483646", L"4294967297", L"01", L"+2", L" 2", L"x"};
        return rng.OneIn(2) ? std::to_wstring(rng.Below(8)) : aNumbers[rng.Below(_countof(aNumbers))];
    }

    // Everything a start reads; gives the count.
    int Read(CIniConfig& config)
    {
        int nCount = config.GetCount();
        FZ_CHECK(nCount >= 0);
        if (nCount <= kRecordLoopLimit)
        {
            int nBest = config.FindBestEditor(L"txt");
            FZ_CHECK(nBest >= 0 && (nBest == 0 || nBest < nCount));
        }
        // Each read costs a pass over the file: the records at the ends of the list and the first
        // editor (each once), and the single keys of that editor.
        int aIndexes[5] = {-1, 0, 1, nCount - 1, nCount};
        for (int k = 0; k < 5; k++)
        {
            int i = aIndexes[k];
            if (std::find(aIndexes, aIndexes + k, i) != aIndexes + k)
                continue;   // read already
            CEditorItem item;
            if (config.GetItem(i, &item))
                CheckItem(item);
        }
        FZ_CHECK(fz::Terminated(config.GetName(1), NAME_CCH));
        FZ_CHECK(fz::Terminated(config.GetPath(1), PATH_CCH));
        FZ_CHECK(fz::Terminated(config.GetParam(1), PATH_CCH));
        FZ_CHECK(fz::Terminated(config.GetExtensions(1), EXTS_CCH));
        int nMode = config.GetMode(1);
        FZ_CHECK(nMode >= SHRT_MIN && nMode <= SHRT_MAX);
        FZ_CHECK(fz::Terminated(config.GetString(L"Language", L"Options", L""), EXTS_CCH));
        config.GetInt(L"MaxFiles", L"Options", 16);
        return nCount;
    }

    static void CheckItem(const CEditorItem& item)
    {
        FZ_CHECK(fz::Terminated(item.m_sName, NAME_CCH) && item.m_sName[0] != 0);
        FZ_CHECK(fz::Terminated(item.m_sPath, PATH_CCH) && item.m_sPath[0] != 0);
        FZ_CHECK(fz::Terminated(item.m_sParam, PATH_CCH));
        FZ_CHECK(fz::Terminated(item.m_sExtensions, EXTS_CCH));
    }

    // What the menu and the dialogs write, with the count each step must leave.
    void Edit(CIniConfig& config, int nCount)
    {
        CEditorItem item;
        SafeCopy(item.m_sName, NAME_CCH, L"Fuzz");
        SafeCopy(item.m_sPath, PATH_CCH, L"C:\\fuzz.exe");
        SafeCopy(item.m_sExtensions, EXTS_CCH, L"fz,");
        FZ_CHECK(fz::Terminated(config.AssociateExtension(1, L"log"), EXTS_CCH));
        FZ_CHECK(fz::Terminated(config.DissociateExtension(1, L"txt"), EXTS_CCH));
        nCount = config.GetCount();   // the section of index 1 exists now
        config.AddItem(&item);
        int nAdded = config.GetCount();
        FZ_CHECK(nAdded == nCount + 1);
        config.MoveItem(nAdded - 1, 0);
        config.InsertItem(1, &item);
        config.RemoveItem(1);
        // Moving a record into the empty default slot closes its gap: one fewer.
        FZ_CHECK(config.GetCount() >= nAdded - 1);
        Read(config);
    }

    std::wstring m_sOldIni;
    std::wstring m_aDirs[2];
    unsigned m_nTurn = 0;
    ULONGLONG m_tWrite = 126000000000000000ULL;   // the year 2000
};

// Inputs that once broke a rule or ended the program.
const std::vector<fz::Bytes> kCorpus = {
    // A count that is no number and a section named Program2147483646: every loop over the
    // records ran to that index (hours), and adding a record overflowed the count.
    "[General]\r\nCount=x\r\n[Program1]\r\n[Programx]\r\nPath=7\r\nName=6\r\nType=xx\r\nName=1\r\n[Program2147483646]\r\nType=65537\r\n Path =4\r\n",
};

TEST(Fuzz, IniFileRecords)
{
    IniDriver driver;
    fz::ExpectNoFault(driver);
}

TEST(FuzzCorpus, IniFileRecords)
{
    IniDriver driver;
    fz::ExpectCorpusPasses(driver, kCorpus);
}

} // namespace
