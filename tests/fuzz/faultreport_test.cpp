// The fault report, from child copies of the fuzz program: a write to an address that has no
// page must be reported with the faulting function, its caller and the address it touched (so
// that addr2line can give the lines); an input that hangs holding the heap's lock must still be
// reported with its seed. The guard pages that the fuzz program's main installs must be in
// force: a touch past or after a block of the program's faults.
#include <gtest/gtest.h>
#include <windows.h>
#include "fuzzsupport.h"
#include "guardalloc.h"
#include "utility.h"
#include <stdio.h>
#include <string.h>
#include <string>

namespace {

// Where the faulting write and its caller lie, as offsets into the fuzz program.
__attribute__((noinline)) void WriteThrough(volatile int* p)
{
    *p = 7;
}

__attribute__((noinline)) void CallWriteThrough(volatile int* p)
{
    WriteThrough(p);
    __asm__ volatile("");   // keeps the call a call, not a jump, so that this frame stays
}

// A second caller: the walk must go on past the first step (a leaf's on 64-bit, which has no
// unwind entry).
__attribute__((noinline)) void EnterWriteThrough(volatile int* p)
{
    CallWriteThrough(p);
    __asm__ volatile("");
}

ULONG_PTR OffsetOf(void (*pfn)(volatile int*))
{
    return (ULONG_PTR)pfn - (ULONG_PTR)GetModuleHandleW(NULL);
}

// Runs this program with the given arguments in the scratch folder; its standard output. With
// pszUntil, the child is ended once its output holds that text, or after nWaitMs.
std::string RunSelf(const std::wstring& sArguments, DWORD* pnExitCode, const char* pszUntil = NULL,
                    DWORD nWaitMs = 60000)
{
    WCHAR sExe[MAX_PATH];
    GetModuleFileNameW(NULL, sExe, MAX_PATH);
    SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
    HANDLE hRead = NULL, hWrite = NULL;
    if (!CreatePipe(&hRead, &hWrite, &sa, 0))
        return "";
    SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hWrite;
    si.hStdError = hWrite;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::wstring sCommand = L"\"" + std::wstring(sExe) + L"\" " + sArguments;
    BOOL bStarted = CreateProcessW(sExe, &sCommand[0], NULL, NULL, TRUE, 0, NULL, fz::ScratchDir().c_str(), &si,
                                   &pi);
    CloseHandle(hWrite);
    std::string sOut;
    if (bStarted)
    {
        // Read only what is there: a hung child never closes its end of the pipe.
        DWORD nStart = GetTickCount();
        for (;;)
        {
            char buf[4096];
            DWORD nAvailable = 0, n = 0;
            if (!PeekNamedPipe(hRead, NULL, 0, NULL, &nAvailable, NULL))
                break;   // the child has ended and its output is read
            if (nAvailable > 0 && ReadFile(hRead, buf, sizeof(buf), &n, NULL) && n > 0)
                sOut.append(buf, n);
            else
                Sleep(20);
            if ((pszUntil != NULL && sOut.find(pszUntil) != std::string::npos) || GetTickCount() - nStart > nWaitMs)
                break;
        }
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
        {
            TerminateProcess(pi.hProcess, 0xDEAD);
            WaitForSingleObject(pi.hProcess, 10000);
        }
        GetExitCodeProcess(pi.hProcess, pnExitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(hRead);
    return sOut;
}

// Runs one disabled test of this program as a child, in the scratch folder, which goes inside this
// process's (removed at the end: the child ends before it could remove its own).
std::string RunChild(const wchar_t* pszTest, DWORD* pnExitCode, const char* pszUntil = NULL, DWORD nWaitMs = 60000)
{
    SetEnvironmentVariableW(L"ZORVEL_FUZZ_SCRATCH", fz::ScratchDir().c_str());
    std::string sOut = RunSelf(std::wstring(L"--gtest_filter=") + pszTest + L" --gtest_also_run_disabled_tests",
                               pnExitCode, pszUntil, nWaitMs);
    SetEnvironmentVariableW(L"ZORVEL_FUZZ_SCRATCH", NULL);
    return sOut;
}

// The rest of the line after the first pszMarker in the output; empty when there is none.
std::string TextAfter(const std::string& sOut, const char* pszMarker)
{
    size_t nAt = sOut.find(pszMarker);
    if (nAt == std::string::npos)
        return "";
    nAt += strlen(pszMarker);
    return sOut.substr(nAt, sOut.find_first_of("\r\n", nAt) - nAt);
}

// The module offset and the preferred-base address of a report line "<what>fuzz_tests.exe+0x<offset> (0x<address>)".
bool ReadPlace(const std::string& sOut, const char* pszWhat, size_t nFrom, ULONG_PTR* pnOffset,
               unsigned long long* pnAddress, size_t* pnNext)
{
    std::string sKey = std::string(pszWhat) + "fuzz_tests.exe+0x";
    size_t nAt = sOut.find(sKey, nFrom);
    if (nAt == std::string::npos)
        return false;
    unsigned long long nOffset = 0;
    if (sscanf(sOut.c_str() + nAt + sKey.size(), "%llx (0x%llx)", &nOffset, pnAddress) != 2)
        return false;
    *pnOffset = (ULONG_PTR)nOffset;
    *pnNext = nAt + sKey.size();
    return true;
}

// The child: faults on purpose under the fault report that main installed. Disabled: it ends its
// process, and runs only when the test below asks for it.
TEST(FuzzReport, DISABLED_WriteToAddressWithoutPage)
{
    void* p = VirtualAlloc(NULL, 4096, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(p, nullptr);
    char sAddress[24];
    fz::FormatAddress(p, sAddress, sizeof(sAddress));
    printf("writing to %s\n", sAddress);
    fflush(stdout);
    EnterWriteThrough((volatile int*)p);
}

TEST(FuzzReport, NamesTheFaultingPlace)
{
    DWORD nExit = 0;
    std::string sOut = RunChild(L"FuzzReport.DISABLED_WriteToAddressWithoutPage", &nExit);
    SCOPED_TRACE(sOut);
    EXPECT_EQ(nExit, (DWORD)EXCEPTION_ACCESS_VIOLATION);

    // The report writes the address as the child printed it: one format on both sides, so that
    // neither case nor padding can differ.
    std::string sTarget = TextAfter(sOut, "writing to ");
    ASSERT_EQ(sTarget.compare(0, 2, "0x"), 0) << sTarget;
    EXPECT_NE(sOut.find("write of address " + sTarget + "\n"), std::string::npos) << sTarget;

    const BYTE* pBase = (const BYTE*)GetModuleHandleW(NULL);
    const IMAGE_NT_HEADERS* pNt = (const IMAGE_NT_HEADERS*)(pBase + ((const IMAGE_DOS_HEADER*)pBase)->e_lfanew);
    ULONGLONG nPreferredBase = pNt->OptionalHeader.ImageBase;
    // Both functions are a few instructions long: the named places lie within their first bytes.
    struct Frame
    {
        const char* pszWhat;
        void (*pfn)(volatile int*);
    } frames[] = {{": ", WriteThrough}, {"called from ", CallWriteThrough}, {"called from ", EnterWriteThrough}};
    size_t nFrom = 0;
    for (const Frame& f : frames)
    {
        ULONG_PTR nOffset = 0;
        unsigned long long nAddress = 0;
        ASSERT_TRUE(ReadPlace(sOut, f.pszWhat, nFrom, &nOffset, &nAddress, &nFrom)) << f.pszWhat;
        EXPECT_GE(nOffset, OffsetOf(f.pfn)) << f.pszWhat;
        EXPECT_LT(nOffset, OffsetOf(f.pfn) + 64) << f.pszWhat;
        EXPECT_EQ(nAddress, nPreferredBase + nOffset) << f.pszWhat;
    }
}

// The children of the guard-page test: each prints the address that it then touches, in a block
// of the program's allocation rule taken as the drivers take theirs.
TEST(GuardPages, DISABLED_WriteOnePastTheEnd)
{
    zt::GuardScope guard;
    volatile BYTE* p = (volatile BYTE*)AllocBlock(10);
    ASSERT_NE(p, nullptr);
    char sAddress[24];
    fz::FormatAddress((const void*)(p + 10), sAddress, sizeof(sAddress));
    printf("touching %s\n", sAddress);
    fflush(stdout);
    p[10] = 1;
    printf("no fault\n");
}

TEST(GuardPages, DISABLED_ReadAfterFree)
{
    zt::GuardScope guard;
    volatile BYTE* p = (volatile BYTE*)AllocBlock(10);
    ASSERT_NE(p, nullptr);
    p[0] = 1;
    FreeBlock((void*)p);
    char sAddress[24];
    fz::FormatAddress((const void*)p, sAddress, sizeof(sAddress));
    printf("touching %s\n", sAddress);
    fflush(stdout);
    printf("read %d: no fault\n", p[0]);
}

TEST(GuardPages, ATouchPastOrAfterABlockFaults)
{
    struct Case
    {
        const wchar_t* pszChild;
        const char* pszAccess;
    } cases[] = {
        {L"GuardPages.DISABLED_WriteOnePastTheEnd", "write of address "},
        {L"GuardPages.DISABLED_ReadAfterFree", "read of address "},
    };
    for (const Case& c : cases)
    {
        DWORD nExit = 0;
        std::string sOut = RunChild(c.pszChild, &nExit);
        SCOPED_TRACE(sOut);
        EXPECT_EQ(nExit, (DWORD)EXCEPTION_ACCESS_VIOLATION);
        std::string sTarget = TextAfter(sOut, "touching ");
        ASSERT_FALSE(sTarget.empty());
        EXPECT_NE(sOut.find(c.pszAccess + sTarget + "\n"), std::string::npos) << sTarget;
    }
}

// The child of the reuse test, in a range of 16 MiB: blocks of 1 MiB, taken and freed, use it up
// a few times over while one small block lives. The range is cut again only around it.
TEST(GuardPages, DISABLED_UsedUpRangeKeepsTheLiveBlock)
{
    ASSERT_EQ(zt::GuardRangeBytes(), (size_t)16 << 20);
    zt::GuardScope guard;
    const size_t cbLive = 100;
    BYTE* pLive = (BYTE*)AllocBlock(cbLive);
    ASSERT_NE(pLive, nullptr);
    memset(pLive, 0x5A, cbLive);
    const size_t cbBig = (size_t)1 << 20;
    for (int i = 0; i < 60; i++)
    {
        BYTE* p = (BYTE*)AllocBlock(cbBig);
        ASSERT_NE(p, nullptr) << i;
        // Not within a page of the live block, or an overrun of one would reach the other.
        EXPECT_TRUE(p + cbBig + 4096 <= pLive || p >= pLive + cbLive + 4096) << i;
        memset(p, 0x11, cbBig);
        FreeBlock(p);
    }
    for (size_t i = 0; i < cbLive; i++)
        ASSERT_EQ(pLive[i], 0x5A) << i;
    FreeBlock(pLive);   // checks the front fill too
}

TEST(GuardPages, UsedUpRangeKeepsTheLiveBlock)
{
    SetEnvironmentVariableW(L"ZORVEL_FUZZ_GUARD_MB", L"16");
    DWORD nExit = 0;
    std::string sOut = RunChild(L"GuardPages.DISABLED_UsedUpRangeKeepsTheLiveBlock", &nExit);
    SetEnvironmentVariableW(L"ZORVEL_FUZZ_GUARD_MB", NULL);
    EXPECT_EQ(nExit, 0u) << sOut;
    EXPECT_NE(sOut.find("[  PASSED  ] 1 test."), std::string::npos) << sOut;
}

// An input that hangs holding the heap's lock: the watchdog's report must not need that lock
// before the seed is out (a long run once hung with a broken heap and printed nothing).
class HeapHoldingDriver : public fz::Driver
{
public:
    const char* Name() const override { return "heaphold"; }
    std::vector<fz::Bytes> Seeds() override { return {"x"}; }
    void Run(const fz::Bytes&) override
    {
        HeapLock(GetProcessHeap());
        Sleep(INFINITE);
    }
};

TEST(FuzzReport, DISABLED_HangHoldingTheHeapLock)
{
    HeapHoldingDriver driver;
    fz::Fuzz(driver, fz::BudgetFromEnvironment(60));
}

TEST(FuzzReport, HangHoldingTheHeapLockIsReportedWithItsSeed)
{
    SetEnvironmentVariableW(L"ZORVEL_FUZZ_HANG_SECONDS", L"1");
    DWORD nExit = 0;
    std::string sOut = RunChild(L"FuzzReport.DISABLED_HangHoldingTheHeapLock", &nExit,
                                "one input ran past the hang limit", 30000);
    SetEnvironmentVariableW(L"ZORVEL_FUZZ_HANG_SECONDS", NULL);
    EXPECT_NE(sOut.find("FUZZ FAULT in driver heaphold, seed 0x"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("(one input ran past the hang limit) after 0 inputs"), std::string::npos) << sOut;
}

} // namespace
