// What the drivers share.
#include "fuzzsupport.h"
#include <gtest/gtest.h>
#include "config.h"
#include "guardalloc.h"
#include "testsupport.h"
#include "utility.h"
#include <stdio.h>
#include <string.h>

namespace fz {

namespace {

// Lets the drivers run the program unattended: its message boxes, log and ini file are redirected,
// and test wrappers turn the counts from Fuzz and Replay into expectations. QuietProgram patches
// the import table and points the global paths below ScratchDir, which creates its folder on the
// first call. RemoveScratch closes the log and deletes that folder, so it belongs after the last
// driver.
volatile LONG s_nBoxes = 0;
const DWORD LOG_TRIM_BYTES = 64 << 20;

// The increment is interlocked, so boxes raised on several threads at once are all counted.
int WINAPI CountingMessageBox(HWND, LPCWSTR, LPCWSTR, UINT)
{
    InterlockedIncrement(&s_nBoxes);
    return IDCANCEL;
}

// Points this program's import of user32!MessageBoxW at the counting stand-in: the program's
// modules are linked into the fuzz program, so their calls go through its import table.
bool PatchMessageBox()
{
    BYTE* pBase = (BYTE*)GetModuleHandleW(NULL);
    IMAGE_NT_HEADERS* pNt = (IMAGE_NT_HEADERS*)(pBase + ((IMAGE_DOS_HEADER*)pBase)->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (IMAGE_IMPORT_DESCRIPTOR* pImp = (IMAGE_IMPORT_DESCRIPTOR*)(pBase + dir.VirtualAddress); pImp->Name != 0; pImp++)
    {
        if (_stricmp((const char*)(pBase + pImp->Name), "user32.dll") != 0)
            continue;
        // The two tables run in parallel: the first still holds the names after loading, the
        // second the resolved addresses, so both pointers must advance together.
        IMAGE_THUNK_DATA* pNames = (IMAGE_THUNK_DATA*)(pBase + pImp->OriginalFirstThunk);
        IMAGE_THUNK_DATA* pSlots = (IMAGE_THUNK_DATA*)(pBase + pImp->FirstThunk);
        for (; pNames->u1.AddressOfData != 0; pNames++, pSlots++)
        {
            // An import by ordinal has no name record; its value must not be used as an offset.
            if (IMAGE_SNAP_BY_ORDINAL(pNames->u1.Ordinal))
                continue;
            IMAGE_IMPORT_BY_NAME* pName = (IMAGE_IMPORT_BY_NAME*)(pBase + pNames->u1.AddressOfData);
            if (strcmp((const char*)pName->Name, "MessageBoxW") != 0)
                continue;
            DWORD nOld = 0;
            // The page of the slot may be read-only once the image is loaded, so it is made
            // writable for the store and then given its old protection back.
            VirtualProtect(&pSlots->u1.Function, sizeof(pSlots->u1.Function), PAGE_READWRITE, &nOld);
            pSlots->u1.Function = (ULONG_PTR)CountingMessageBox;
            VirtualProtect(&pSlots->u1.Function, sizeof(pSlots->u1.Function), nOld, &nOld);
            return true;
        }
    }
    return false;
}

} // namespace

const std::wstring& ScratchDir()
{
    static std::wstring s_sDir;
    if (s_sDir.empty())
    {
        // ZORVEL_FUZZ_SCRATCH names another parent, such as a folder in memory: long runs write
        // an input file for most inputs, and a disk file system may flush each on close.
        WCHAR sTemp[MAX_PATH];
        DWORD n = GetEnvironmentVariableW(L"ZORVEL_FUZZ_SCRATCH", sTemp, MAX_PATH - 1);
        // A length of 258 is the longest accepted: the backslash then goes to index 258 and the
        // terminator to 259, the last unit.
        if (n == 0 || n >= MAX_PATH - 1)
            GetTempPathW(MAX_PATH, sTemp);
        else if (sTemp[n - 1] != L'\\')
            SafeCopy(sTemp + n, MAX_PATH - n, L"\\");
        WCHAR sDir[MAX_PATH];
        // The process id keeps runs at the same time in separate folders.
        _snwprintf(sDir, MAX_PATH - 1, L"%szorvel-fuzz-%lu\\", sTemp, GetCurrentProcessId());
        // _snwprintf writes no terminator when the text fills the limit.
        sDir[MAX_PATH - 1] = 0;
        CreateDirectoryW(sDir, NULL);
        s_sDir = sDir;
    }
    return s_sDir;
}

void RemoveScratch()
{
    CloseDebugLog();
    KeepDebugLogOpen(false);
    zt::RemoveTree(ScratchDir());
}

void QuietProgram()
{
    if (!PatchMessageBox())
        printf("fuzz: message boxes could not be silenced\n");
    SafeCopy(g_szLogPath, PATH_CCH, (ScratchDir() + L"fuzz.log").c_str());
    // The build tree's Zorvel.ini is never touched: the text table reads its language from here.
    SafeCopy(g_szIniPath, PATH_CCH, (ScratchDir() + L"Zorvel.ini").c_str());
    KeepDebugLogOpen(true);
}

LONG MessageBoxesShown()
{
    return s_nBoxes;
}

void TrimLog()
{
    static unsigned s_nCalls = 0;
    // The file is looked at on calls 1024, 2048 and so on, which keeps the cost per input low.
    if (++s_nCalls % 1024 != 0)
        return;
    WIN32_FILE_ATTRIBUTE_DATA fad;
    if (GetFileAttributesExW(g_szLogPath, GetFileExInfoStandard, &fad) && fad.nFileSizeLow > LOG_TRIM_BYTES)
    {
        CloseDebugLog();
        DeleteFileW(g_szLogPath);
    }
}

void TouchFile(const std::wstring& sPath)
{
    HANDLE h = CreateFileW(sPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
}

ExactText::ExactText(const std::wstring& s, size_t cchAtLeast)
{
    // "abc" takes 4 units by default; with cchAtLeast 10 it takes 10, and units 4 to 9 are filled
    // with '#'.
    m_cch = s.size() + 1 < cchAtLeast ? cchAtLeast : s.size() + 1;
    // Must be open before the allocation below, so that the block comes from guard pages.
    zt::GuardScope guard;
    m_psz = new WCHAR[m_cch];
    if (m_psz != NULL)
    {
        memcpy(m_psz, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
        // The rest of a larger buffer holds what an unset buffer may hold.
        for (size_t i = s.size() + 1; i < m_cch; i++)
            m_psz[i] = L'#';
    }
}

bool Terminated(const WCHAR* psz, size_t cch)
{
    // wcsnlen gives cch when it finds no terminator: "abc" passes with cch 4 and fails with 3.
    return psz != NULL && wcsnlen(psz, cch) < cch;
}

void ExpectNoFault(Driver& driver)
{
    Stats stats = Fuzz(driver, BudgetFromEnvironment(3));
    // Without this, a run that fed no input would pass.
    EXPECT_GT(stats.nInputs, 0u);
    EXPECT_EQ(stats.nFaults, 0) << "the inputs are in fuzz-" << driver.Name() << "-<seed>.bin";
}

void ExpectCorpusPasses(Driver& driver, const std::vector<Bytes>& rows)
{
    driver.Begin();
    std::vector<Bytes> inputs = driver.Seeds();
    size_t nSeeds = inputs.size();
    inputs.insert(inputs.end(), rows.begin(), rows.end());
    for (size_t i = 0; i < inputs.size(); i++)
    {
        // Seeds come first, so with 5 seeds a failure at index 7 is reported as corpus row 2.
        if (i < nSeeds)
            EXPECT_EQ(Replay(driver, inputs[i]), 0) << "seed " << i;
        else
            EXPECT_EQ(Replay(driver, inputs[i]), 0) << "corpus row " << i - nSeeds;
    }
    driver.End();
}

} // namespace fz
