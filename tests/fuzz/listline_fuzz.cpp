// The file manager's list lines: the file name taken from a line, the directory fitted to the
// current line, files found by cutting trailing columns, groups by extension and their merging.
// Input: the first UTF-16 unit holds flags (bit 0: a multi-column list, bits 1-2: which folder
// the command line gave), then the lines, separated by line feeds; the first is the current one.
#include <gtest/gtest.h>
#include "commander.h"
#include "fuzzsupport.h"
#include "guardalloc.h"
#include "pathutil.h"

namespace {

class ListLineDriver : public fz::Driver
{
public:
    const char* Name() const override { return "listline"; }
    int Unit() const override { return 2; }
    size_t MaxLength() const override { return 6000; }

    void Begin() override
    {
        m_sPanel = fz::ScratchDir() + L"panel\\";
        CreateDirectoryW(m_sPanel.c_str(), NULL);
        CreateDirectoryW((m_sPanel + L"sub").c_str(), NULL);
        CreateDirectoryW((m_sPanel + L"sub.d").c_str(), NULL);
        for (const WCHAR* psz : {L"a.txt", L"b.TXT", L"report 2007.txt", L"c", L"d.", L"x y z.doc", L"sub\\e.log",
                                 L"sub.d\\readme", L"%s%d.txt"})
            fz::TouchFile(m_sPanel + psz);
        m_aDirs[0] = m_sPanel;
        m_aDirs[1] = m_sPanel + L"sub\\";
        m_aDirs[2] = L"C:\\";
        m_aDirs[3] = L"C:\\" + std::wstring(254, L'd') + L"\\";
    }

    std::vector<fz::Bytes> Seeds() override
    {
        const std::wstring kColumns = L" 1234 01.02.2024 12:34 -a--";
        std::vector<std::wstring> inputs = {
            L"a.txt" + kColumns,
            L"report 2007.txt" + kColumns + L"\nb.TXT" + kColumns + L"\nc" + kColumns + L"\nd." + kColumns,
            L"sub <DIR> 01.02.2024 12:34 ----\na.txt" + kColumns,
            L"a.txt>x\n>a.txt\nx y z.doc" + kColumns,
            L"sub\\e.log" + kColumns + L"\nsub\\e.log",
            m_sPanel + L"a.txt\n" + m_sPanel + L"x y z.doc",
            L"\n\n     \n" + std::wstring(5000, L'x'),
            L"a.txt 12\n%s%d.txt\nsub.d\\readme",
        };
        std::vector<fz::Bytes> seeds;
        for (int nFlags = 0; nFlags < 8; nFlags++)
            for (const auto& s : inputs)
                seeds.push_back(fz::Units(std::wstring(1, (wchar_t)nFlags) + s));
        return seeds;
    }
    std::vector<fz::Bytes> Tokens() override
    {
        return {fz::Units(L" "), fz::Units(L"\n"), fz::Units(L"<DIR>"), fz::Units(L">"), fz::Units(L"<"),
                fz::Units(L"sub\\"), fz::Units(L"C:\\"), fz::Units(m_sPanel), fz::Units(L"report 2007.txt"),
                fz::Units(L"a.txt"), fz::Units(L" 1234 01.02.2024 12:34 -a--")};
    }
    std::vector<size_t> Lengths() override
    {
        return {PATH_CCH - 1, PATH_CCH, PATH_CCH + 1, 2 * PATH_CCH, LONG_PATH_CCH - 1, LONG_PATH_CCH + 1};
    }

    void Run(const fz::Bytes& input) override
    {
        std::wstring s = fz::Wide(input);
        int nFlags = s.empty() ? 0 : s[0];
        LONG_PTR nStyle = (nFlags & 1) ? LBS_MULTICOLUMN : 0;
        std::vector<std::wstring> lines;
        size_t nStart = s.empty() ? 0 : 1;
        for (size_t nEnd; (nEnd = s.find(L'\n', nStart)) != std::wstring::npos; nStart = nEnd + 1)
            lines.push_back(s.substr(nStart, nEnd - nStart));
        lines.push_back(s.substr(nStart < s.size() ? nStart : s.size()));

        zt::GuardScope guard;
        CCommander* pCommander = new CCommander(m_aDirs[(nFlags >> 1) & 3].c_str());
        if (pCommander == NULL)
            return;
        AddLines(pCommander, lines, nStyle);
        int nFiles = CheckGroups(pCommander);
        MergeGroups(pCommander, nFlags);
        FZ_CHECK(CountFiles(pCommander) == nFiles);
        pCommander->DumpGroups();
        delete pCommander;
    }

private:
    // As the commander reads a list: the directory fitted to the current line, then each line's
    // file name, in a buffer of the line's size but never below a path buffer.
    void AddLines(CCommander* pCommander, const std::vector<std::wstring>& lines, LONG_PTR nStyle)
    {
        std::wstring sOldDir = pCommander->m_sDir;
        {
            fz::ExactText current(lines[0], PATH_CCH);
            if (current.Get() != NULL)
                pCommander->AdjustDir(current.Get());
        }
        FZ_CHECK(fz::Terminated(pCommander->m_sDir, LONG_PATH_CCH));
        FZ_CHECK(sOldDir.compare(0, wcslen(pCommander->m_sDir), pCommander->m_sDir) == 0);
        for (const std::wstring& sLine : lines)
        {
            fz::ExactText line(sLine, PATH_CCH);
            if (line.Get() == NULL)
                continue;
            WCHAR* pszName = CCommander::FetchFileName(line.Get(), nStyle);
            FZ_CHECK(pszName == NULL || pszName == line.Get());
            if (pszName != NULL)
                FZ_CHECK(sLine.compare(0, wcslen(pszName), pszName) == 0);
            pCommander->AddFile(pszName);
        }
    }

    // Every file in the group of its extension, one group per extension; gives the file count.
    int CheckGroups(CCommander* pCommander)
    {
        int nFiles = 0;
        for (CFileGroup* pGroup = pCommander->m_pFirstGroup; pGroup != NULL; pGroup = pGroup->m_pNext)
        {
            FZ_CHECK(pGroup->m_pFiles != NULL && pGroup->m_sExtension != NULL);
            if (pGroup->m_pFiles == NULL || pGroup->m_sExtension == NULL)
                continue;
            for (CFileGroup* pOther = pGroup->m_pNext; pOther != NULL; pOther = pOther->m_pNext)
                FZ_CHECK(pOther->m_sExtension == NULL || lstrcmpiW(pOther->m_sExtension, pGroup->m_sExtension) != 0);
            for (CFileNode* pFile = pGroup->m_pFiles; pFile != NULL; pFile = pFile->m_pNext, nFiles++)
            {
                FZ_CHECK(fz::Terminated(pFile->m_sFile, LONG_PATH_CCH));
                FZ_CHECK(lstrcmpiW(GetExtension(pFile->m_sFile), pGroup->m_sExtension) == 0);
            }
        }
        return nFiles;
    }

    // Editors and modes as the flags pick them; then every group merged as dispatching does.
    static void MergeGroups(CCommander* pCommander, int nFlags)
    {
        int i = 0;
        for (CFileGroup* pGroup = pCommander->m_pFirstGroup; pGroup != NULL; pGroup = pGroup->m_pNext, i++)
        {
            SafeCopy(pGroup->m_sEditor, PATH_CCH, ((nFlags >> (3 + i % 4)) & 1) ? L"C:\\e.exe" : L"C:\\E.exe");
            pGroup->m_nMode = (SHORT)((nFlags >> (7 + i % 4)) & 1);
        }
        for (CFileGroup* pGroup = pCommander->m_pFirstGroup; pGroup != NULL; pGroup = pGroup->m_pNext)
            pCommander->MergeSameEditor(pGroup);
    }

    static int CountFiles(CCommander* pCommander)
    {
        int n = 0;
        for (CFileGroup* pGroup = pCommander->m_pFirstGroup; pGroup != NULL; pGroup = pGroup->m_pNext)
            for (CFileNode* pFile = pGroup->m_pFiles; pFile != NULL; pFile = pFile->m_pNext)
                n++;
        return n;
    }

    std::wstring m_sPanel;
    std::wstring m_aDirs[4];
};

// Inputs that once broke a rule or ended the program.
const std::vector<fz::Bytes> kCorpus = {
    // A name that fits the path buffer only cut: the cut path named "sub.d\readme" (trailing dots
    // dropped), and the file went into the group of another extension than its own.
    fz::Units(std::wstring(1, L'\0') + L"a.txt 12\n%s%d.txt\nsub.d\\readme" + std::wstring(381, L'.') +
              L"a.txt 1234 01.02.2024 12:34 -a--"),
};

TEST(Fuzz, ListLinesAndGroups)
{
    ListLineDriver driver;
    fz::ExpectNoFault(driver);
}

TEST(FuzzCorpus, ListLinesAndGroups)
{
    ListLineDriver driver;
    fz::ExpectCorpusPasses(driver, kCorpus);
}

} // namespace
