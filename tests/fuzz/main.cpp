// The fuzz program: every parser of outside input under its driver, with the guard-page
// allocator and a report of the input that ended the process. Flags (each also an environment
// variable, see fuzzer.h): --fuzz-seconds=N per driver, --fuzz-inputs=N, --fuzz-seed=N,
// --fuzz-replay=SEED or --fuzz-replay-file=FILE (with --gtest_filter naming the driver).
#include <gtest/gtest.h>
#include "fuzzer.h"
#include "fuzzsupport.h"
#include "testsupport.h"
#include "guardalloc.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

void FlagsToEnvironment(int argc, char** argv)
{
    const struct { const char* pszFlag; const char* pszVar; } flags[] = {
        {"--fuzz-seconds=", "ZORVEL_FUZZ_SECONDS"},
        {"--fuzz-inputs=", "ZORVEL_FUZZ_INPUTS"},
        {"--fuzz-seed=", "ZORVEL_FUZZ_SEED"},
        {"--fuzz-replay=", "ZORVEL_FUZZ_REPLAY"},
        {"--fuzz-replay-file=", "ZORVEL_FUZZ_REPLAY_FILE"},
    };
    for (int i = 1; i < argc; i++)
        for (const auto& f : flags)
            if (strncmp(argv[i], f.pszFlag, strlen(f.pszFlag)) == 0)
                _putenv_s(f.pszVar, argv[i] + strlen(f.pszFlag));
}

} // namespace

int main(int argc, char** argv)
{
    FlagsToEnvironment(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    zt::LogToOwnFile();
    // ZORVEL_FUZZ_PLAIN_HEAP=1 leaves the guard pages out, to measure what they cost. Without
    // that, a run without them would pass while checking much less: it does not start.
    // ZORVEL_FUZZ_GUARD_MB=N reserves at most N MiB for them, a range soon used up.
    const char* pszPlain = getenv("ZORVEL_FUZZ_PLAIN_HEAP");
    if (pszPlain == NULL || strcmp(pszPlain, "1") != 0)
    {
        const char* pszMb = getenv("ZORVEL_FUZZ_GUARD_MB");
        size_t cbMost = pszMb != NULL ? (size_t)strtoul(pszMb, NULL, 10) << 20 : 0;
        if (!zt::InstallGuardAllocator(false, cbMost))
        {
            fprintf(stderr, "fuzz: no guard pages; ZORVEL_FUZZ_PLAIN_HEAP=1 runs without them\n");
            return 1;
        }
    }
    fz::InstallFaultReport();
    fz::QuietProgram();
    int nResult = RUN_ALL_TESTS();
    fz::RemoveScratch();
    return nResult;
}
