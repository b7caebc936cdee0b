// The stack protector of the program's build: a guard that differs from run to run, and a
// frame whose guard is overwritten ends the process at once with the stack-overrun status.
#include "stackguard.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

std::wstring Probe()
{
    return zt::ExeDir() + L"StackGuardProbe.exe";
}

// Runs the probe; its exit code, or a marker when it did not end in time.
DWORD RunProbe(const std::wstring& sArgs)
{
    zt::Process probe;
    if (!probe.Start(Probe(), sArgs))
        return 0xDEADDEAD;
    DWORD nExit = 0xDEADBEEF;
    if (!probe.Wait(20000, &nExit))
        return 0xDEADBEEF;
    return nExit;
}

std::string GuardOfOneRun(const zt::TempDir& dir, const std::wstring& sName)
{
    std::wstring sFile = dir.File(sName);
    EXPECT_EQ(0u, RunProbe(L"guard \"" + sFile + L"\""));
    return zt::ReadBytes(sFile);
}

}  // namespace

TEST(StackGuardTest, EachRunSeedsItsOwnGuard)
{
    zt::TempDir dir(L"guard");
    std::string sFirst = GuardOfOneRun(dir, L"first.txt");
    std::string sSecond = GuardOfOneRun(dir, L"second.txt");
    ASSERT_FALSE(sFirst.empty());
    char* pszEnd = NULL;
    unsigned long long nFirst = strtoull(sFirst.c_str(), &pszEnd, 16);
    ASSERT_EQ(*pszEnd, 0) << sFirst;
    // The probe is of this program's bitness: a 32-bit guard is one 32-bit word, and its value
    // before seeding is the low half of the 64-bit one.
    EXPECT_LE(nFirst, (unsigned long long)UINTPTR_MAX) << sFirst;
    // The value before seeding, and zero, which a string copy could forge.
    EXPECT_NE((unsigned long long)STACK_GUARD_UNSEEDED, nFirst) << sFirst;
    EXPECT_NE(0ull, nFirst);
    EXPECT_NE(sFirst, sSecond);
}

TEST(StackGuardTest, AnOverrunEndsTheProcessAtTheCheck)
{
    struct Case { const wchar_t* pszBytesPast; DWORD nExit; };
    const Case cases[] = {
        {L"0", 0},                                     // within the array: the check passes
        {L"8", STATUS_STACK_BUFFER_OVERRUN},           // over the guard word
        {L"64", STATUS_STACK_BUFFER_OVERRUN},          // over the guard and the return address
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nExit, RunProbe(std::wstring(L"overrun ") + c.pszBytesPast)) << "bytes past the array: " << c.pszBytesPast;
    }
}
