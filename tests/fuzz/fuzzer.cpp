// The fuzzing engine: input making, the run loop and the fault report.
#include "fuzzer.h"
#include "fuzzsupport.h"
#include <windows.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace fz {

uint64_t Rng::Next()
{
    // splitmix64: every seed, 0 included, gives a good stream.
    uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::wstring Wide(const Bytes& input)
{
    std::wstring s(input.size() / 2, L'\0');
    if (!s.empty())
        memcpy(&s[0], input.data(), s.size() * sizeof(wchar_t));
    return s;
}

Bytes Units(const std::wstring& s)
{
    return Bytes((const char*)s.data(), s.size() * sizeof(wchar_t));
}

// ---- The input being run, for the fault report ----

namespace {

struct Current
{
    const char* pszDriver = NULL;
    uint64_t nSeed = 0;
    const Bytes* pInput = NULL;
    volatile LONG nProgress = 0;   // grows with every input; the watchdog looks for a standstill
    volatile LONG bRunning = 0;
};
Current s_current;
// The folder the program started in, with its backslash: a driver may change the current one.
char s_szStartDir[MAX_PATH] = "";
int s_nChecksFailed = 0;
int s_nHangSeconds = 60;
double s_dSlowMs = 0;   // inputs slower than this are listed (0: none), to find where a driver's time goes

// One line of the fault report, straight to the standard output handle: the C runtime's stream
// may want a buffer from a heap that is broken. What printf buffered goes first.
void ReportLine(const char* pszFormat, ...)
{
    char sLine[512];
    va_list args;
    va_start(args, pszFormat);
    int n = _vsnprintf(sLine, sizeof(sLine) - 1, pszFormat, args);
    va_end(args);
    sLine[sizeof(sLine) - 1] = 0;
    n = (n < 0 || n > (int)sizeof(sLine) - 1) ? (int)strlen(sLine) : n;
    fflush(stdout);
    DWORD nWritten = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), sLine, (DWORD)n, &nWritten, NULL);
}

// Prints the seed of the input being run and writes the input to fuzz-<driver>-<seed>.bin; no
// allocation, as the heap may be what broke.
void WriteCurrentInput(const char* pszWhy)
{
    if (s_current.pszDriver == NULL || s_current.pInput == NULL)
        return;
    char sName[MAX_PATH + 64];
    _snprintf(sName, sizeof(sName) - 1, "%sfuzz-%s-%016llx.bin", s_szStartDir, s_current.pszDriver,
              (unsigned long long)s_current.nSeed);
    sName[sizeof(sName) - 1] = 0;
    // The seed goes out before the file is written: opening a file takes the system's heap, whose
    // lock a broken heap may keep (a long run once hung there, its watchdog waiting for the lock
    // and no seed printed).
    ReportLine("FUZZ FAULT in driver %s, seed 0x%016llx (%s) after %ld inputs: input goes to %s\n",
               s_current.pszDriver, (unsigned long long)s_current.nSeed, pszWhy, (long)s_current.nProgress, sName);
    HANDLE h = CreateFileA(sName, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE)
    {
        DWORD n = 0;
        WriteFile(h, s_current.pInput->data(), (DWORD)s_current.pInput->size(), &n, NULL);
        CloseHandle(h);
    }
}

// "fuzz_tests.exe+0x1a2b (0x140001a2b)": the module that holds the address, the offset into it,
// and the address as if the module were loaded at its preferred base, which is what addr2line
// takes. Allocation-free: the module's name and headers are read where they are.
void DescribeAddress(const void* p, char* pszOut, size_t cchOut)
{
    HMODULE hModule = NULL;
    char sPath[MAX_PATH] = "?";
    char sAddress[24];
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)p, &hModule) ||
        hModule == NULL)
    {
        FormatAddress(p, sAddress, sizeof(sAddress));
        _snprintf(pszOut, cchOut - 1, "%s (in no module)", sAddress);
        pszOut[cchOut - 1] = 0;
        return;
    }
    DWORD n = GetModuleFileNameA(hModule, sPath, sizeof(sPath) - 1);
    sPath[n < sizeof(sPath) ? n : sizeof(sPath) - 1] = 0;
    const char* pszName = strrchr(sPath, '\\');
    pszName = pszName != NULL ? pszName + 1 : sPath;
    ULONG_PTR nOffset = (ULONG_PTR)p - (ULONG_PTR)hModule;
    ULONGLONG nPreferred = 0;
    const IMAGE_DOS_HEADER* pDos = (const IMAGE_DOS_HEADER*)hModule;
    if (pDos->e_magic == IMAGE_DOS_SIGNATURE)
    {
        const IMAGE_NT_HEADERS* pNt = (const IMAGE_NT_HEADERS*)((const BYTE*)hModule + pDos->e_lfanew);
        if (pNt->Signature == IMAGE_NT_SIGNATURE)
            nPreferred = pNt->OptionalHeader.ImageBase;
    }
    char sOffset[24];
    FormatHex(nOffset, sOffset, sizeof(sOffset));
    FormatHex(nPreferred + nOffset, sAddress, sizeof(sAddress));
    _snprintf(pszOut, cchOut - 1, "%s+%s (%s)", pszName, sOffset, sAddress);
    pszOut[cchOut - 1] = 0;
}

// Where the fault happened: the faulting instruction, the address it touched, and the callers
// found by unwinding the fault's context, each named as DescribeAddress does.
void ReportWhere(EXCEPTION_POINTERS* pInfo)
{
    const EXCEPTION_RECORD* pRecord = pInfo->ExceptionRecord;
    char sWhere[MAX_PATH + 64];
    char sAddress[24];
    DescribeAddress(pRecord->ExceptionAddress, sWhere, sizeof(sWhere));
    FormatAddress(pRecord->ExceptionAddress, sAddress, sizeof(sAddress));
    ReportLine("  at %s: %s\n", sAddress, sWhere);
    if (pRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && pRecord->NumberParameters >= 2)
    {
        ULONG_PTR nKind = pRecord->ExceptionInformation[0];
        FormatAddress((const void*)pRecord->ExceptionInformation[1], sAddress, sizeof(sAddress));
        ReportLine("  %s of address %s\n", nKind == 0 ? "read" : nKind == 1 ? "write" : nKind == 8 ? "execution" : "access",
                   sAddress);
    }
#ifdef _WIN64
    // The context is copied: unwinding changes it, and the system may still want the original.
    static CONTEXT s_context;
    s_context = *pInfo->ContextRecord;
    for (int i = 0; i < 24 && s_context.Rip != 0; i++)
    {
        DWORD64 nImageBase = 0;
        PRUNTIME_FUNCTION pFunction = RtlLookupFunctionEntry(s_context.Rip, &nImageBase, NULL);
        if (pFunction == NULL)
        {
            // A leaf function, which has no unwind entry, may fault itself; any later frame
            // without one is code the walk cannot follow.
            if (i > 0)
                break;
            // The leaf's return address is where the stack pointer points.
            s_context.Rip = *(DWORD64*)s_context.Rsp;
            s_context.Rsp += 8;
        }
        else
        {
            void* pHandlerData = NULL;
            DWORD64 nFrame = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, nImageBase, s_context.Rip, pFunction, &s_context, &pHandlerData,
                             &nFrame, NULL);
        }
        if (s_context.Rip == 0)
            break;
        // A return address points behind its call: one byte back names the call's line.
        DescribeAddress((const void*)(s_context.Rip - 1), sWhere, sizeof(sWhere));
        ReportLine("  called from %s\n", sWhere);
    }
#else
    // 32-bit code has no unwind tables (the program's are left out), but every frame keeps its
    // frame pointer (see CMakeLists.txt): [EBP] is the caller's EBP and [EBP+4] the return
    // address. Each frame must lie on this thread's stack, above the last one, or the walk
    // stops: code without a frame of its own may use EBP for anything.
    const NT_TIB* pTib = NULL;
    __asm__("movl %%fs:0x18, %0" : "=r"(pTib));   // the thread's own block, as NtCurrentTeb reads it
    ULONG_PTR nLow = (ULONG_PTR)pTib->StackLimit;
    ULONG_PTR nHigh = (ULONG_PTR)pTib->StackBase;
    ULONG_PTR nFrame = pInfo->ContextRecord->Ebp;
    for (int i = 0; i < 24; i++)
    {
        if (nFrame < nLow || nFrame > nHigh - 2 * sizeof(ULONG_PTR) || (nFrame & 3) != 0)
            break;
        const ULONG_PTR* pFrame = (const ULONG_PTR*)nFrame;
        if (pFrame[1] == 0)
            break;
        // A return address points behind its call: one byte back names the call's line.
        DescribeAddress((const void*)(pFrame[1] - 1), sWhere, sizeof(sWhere));
        ReportLine("  called from %s\n", sWhere);
        if (pFrame[0] <= nFrame)
            break;
        nFrame = pFrame[0];
    }
#endif
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pInfo)
{
    char sWhy[64];
    _snprintf(sWhy, sizeof(sWhy) - 1, "exception 0x%08lx", pInfo->ExceptionRecord->ExceptionCode);
    sWhy[sizeof(sWhy) - 1] = 0;
    WriteCurrentInput(sWhy);
    ReportWhere(pInfo);
    TerminateProcess(GetCurrentProcess(), pInfo->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnAbort(int)
{
    WriteCurrentInput("abort (a failed stack check ends here)");
    TerminateProcess(GetCurrentProcess(), 3);
}

DWORD WINAPI Watchdog(void* pReady)
{
    // A thread's start, and its first use of the runtime's formatting, take the process heap:
    // done before the first input runs, so that an input holding the heap's lock cannot keep the
    // watchdog from starting (under load a run once printed nothing, its watchdog not yet begun).
    char sWarm[32];
    _snprintf(sWarm, sizeof(sWarm) - 1, "%s %d", "watchdog", 0);
    SetEvent((HANDLE)pReady);
    LONG nLast = -1;
    int nStill = 0;
    for (;;)
    {
        Sleep(1000);
        LONG n = s_current.nProgress;
        if (!s_current.bRunning || n != nLast)
        {
            nLast = n;
            nStill = 0;
            continue;
        }
        if (++nStill >= s_nHangSeconds)
        {
            WriteCurrentInput("one input ran past the hang limit");
            TerminateProcess(GetCurrentProcess(), 0xFA11);
        }
    }
}

uint64_t HashName(const char* psz)
{
    uint64_t h = 1469598103934665603ull;
    for (; *psz != 0; psz++)
        h = (h ^ (unsigned char)*psz) * 1099511628211ull;
    return h;
}

uint64_t EnvNumber(const char* pszName, uint64_t nDefault)
{
    const char* psz = getenv(pszName);
    return (psz != NULL && *psz != 0) ? strtoull(psz, NULL, 0) : nDefault;
}

// ---- Mutation ----

// Units that every parser of text meets: terminators, separators, quotes, the ends of the
// ranges, halves of surrogate pairs, letters that fold in surprising ways.
const wchar_t kInteresting[] = {0, L' ', L'\t', L'\r', L'\n', L'\\', L'/', L'"', L'\'', L':', L'.', L',', L'=',
                                L'%', L'*', L'?', L'<', L'>', L'[', L']', 0x7F, 0x80, 0xA0, 0xFF, 0x100, 0x130,
                                0x131, 0x212A, 0x3000, 0xD800, 0xDC00, 0xFEFF, 0xFFFD, 0xFFFF};

struct Editor
{
    Bytes& s;
    size_t nUnit;
    Rng& rng;

    size_t Count() const { return s.size() / nUnit; }
    size_t Pos() { return rng.Below(Count() + 1) * nUnit; }
    Bytes Unit(wchar_t c) const { return nUnit == 2 ? Bytes((const char*)&c, 2) : Bytes(1, (char)c); }
    Bytes Token(const std::vector<Bytes>& tokens)
    {
        if (!tokens.empty() && !rng.OneIn(4))
            return tokens[rng.Below(tokens.size())];
        return Unit(kInteresting[rng.Below(_countof(kInteresting))]);
    }
    // A range of whole units: [*pnAt, *pnAt + *pnLen).
    void Range(size_t* pnAt, size_t* pnLen)
    {
        size_t n = Count();
        size_t nAt = rng.Below(n + 1);
        size_t nLen = rng.Below(rng.OneIn(4) ? n - nAt + 1 : (n - nAt < 16 ? n - nAt : 16) + 1);
        *pnAt = nAt * nUnit;
        *pnLen = nLen * nUnit;
    }
    void ResizeTo(size_t nUnits)
    {
        if (nUnits * nUnit <= s.size())
        {
            s.resize(nUnits * nUnit);
            return;
        }
        Bytes fill = Count() > 0 && rng.OneIn(2) ? s.substr(rng.Below(Count()) * nUnit, nUnit) : Unit(L'a' + (wchar_t)rng.Below(26));
        while (s.size() < nUnits * nUnit)
            s += fill;
    }
};

void MutateOnce(Editor& e, const std::vector<Bytes>& seeds, const std::vector<Bytes>& tokens,
                const std::vector<size_t>& lengths)
{
    size_t nAt = 0, nLen = 0;
    switch (e.rng.Below(9))
    {
    case 0:   // flip a bit
        if (!e.s.empty())
            e.s[e.rng.Below(e.s.size())] ^= (char)(1 << e.rng.Below(8));
        break;
    case 1:   // one unit becomes a meaningful one
        if (e.Count() > 0)
        {
            Bytes u = e.Unit(kInteresting[e.rng.Below(_countof(kInteresting))]);
            e.s.replace(e.rng.Below(e.Count()) * e.nUnit, e.nUnit, u);
        }
        break;
    case 2:
    case 3:   // insert a token
        e.s.insert(e.Pos(), e.Token(tokens));
        break;
    case 4:   // delete a range
        e.Range(&nAt, &nLen);
        e.s.erase(nAt, nLen);
        break;
    case 5:   // copy a range elsewhere
        e.Range(&nAt, &nLen);
        e.s.insert(e.Pos(), e.s.substr(nAt, nLen));
        break;
    case 6:   // the tail of another seed
        if (!seeds.empty())
        {
            const Bytes& other = seeds[e.rng.Below(seeds.size())];
            size_t nFrom = e.rng.Below(other.size() / e.nUnit + 1) * e.nUnit;
            e.s.replace(e.Pos(), Bytes::npos, other.substr(nFrom));
        }
        break;
    case 7:   // a length around one of the parser's buffer sizes
        if (!lengths.empty())
            e.ResizeTo(lengths[e.rng.Below(lengths.size())] + e.rng.Below(5) - 2);
        break;
    default:   // a run of one unit
    {
        Bytes u = e.Token(tokens).substr(0, e.nUnit);
        size_t n = 1 + e.rng.Below(e.rng.OneIn(8) ? 600 : 20);
        Bytes run;
        for (size_t i = 0; i < n; i++)
            run += u;
        e.s.insert(e.Pos(), run);
        break;
    }
    }
}

struct Material
{
    std::vector<Bytes> seeds;
    std::vector<Bytes> tokens;
    std::vector<size_t> lengths;
};

Bytes MakeInput(Driver& driver, const Material& m, uint64_t nSeed)
{
    Rng rng(nSeed);
    size_t nUnit = (size_t)driver.Unit();
    Bytes s;
    switch (rng.Below(16))
    {
    case 0:   // random bytes
    {
        size_t n = rng.OneIn(2) && !m.lengths.empty() ? m.lengths[rng.Below(m.lengths.size())] : rng.Below(64);
        n = (n + rng.Below(3)) * nUnit;
        for (size_t i = 0; i < n; i++)
            s += (char)rng.Below(256);
        break;
    }
    case 1:
    case 2:
    case 3:
        s = driver.Generate(rng);
        if (!s.empty())
            break;
        [[fallthrough]];   // no generator: a mutated seed
    default:
        if (!m.seeds.empty())
            s = m.seeds[rng.Below(m.seeds.size())];
        for (size_t n = 1 + rng.Below(rng.OneIn(4) ? 16 : 4); n > 0; n--)
        {
            Editor e{s, nUnit, rng};
            MutateOnce(e, m.seeds, m.tokens, m.lengths);
        }
        break;
    }
    size_t nMax = driver.MaxLength() * nUnit;
    if (s.size() > nMax)
        s.resize(nMax);
    s.resize(s.size() / nUnit * nUnit);
    return s;
}

// Runs one input; the number of rules it broke.
int RunOne(Driver& driver, const Bytes& input, uint64_t nSeed)
{
    s_current.pInput = &input;
    s_current.nSeed = nSeed;
    s_nChecksFailed = 0;
    LARGE_INTEGER t0, t1, f;
    if (s_dSlowMs > 0)
        QueryPerformanceCounter(&t0);
    driver.Run(input);
    TrimLog();
    if (s_dSlowMs > 0)
    {
        QueryPerformanceCounter(&t1);
        QueryPerformanceFrequency(&f);
        double dMs = (double)(t1.QuadPart - t0.QuadPart) * 1000 / f.QuadPart;
        if (dMs >= s_dSlowMs)
            printf("  slow input: seed 0x%016llx, %zu bytes, %.1f ms\n", (unsigned long long)nSeed, input.size(), dMs);
    }
    InterlockedIncrement(&s_current.nProgress);
    return s_nChecksFailed;
}

} // namespace

void FormatHex(unsigned long long n, char* pszOut, size_t cchOut)
{
    char sDigits[16];
    int nDigits = 0;
    do
    {
        sDigits[nDigits++] = "0123456789abcdef"[n & 15];
        n >>= 4;
    } while (n != 0);
    size_t i = 0;
    if (cchOut == 0)
        return;
    for (const char* p = "0x"; *p != 0 && i + 1 < cchOut; p++)
        pszOut[i++] = *p;
    while (nDigits > 0 && i + 1 < cchOut)
        pszOut[i++] = sDigits[--nDigits];
    pszOut[i] = 0;
}

void FormatAddress(const void* p, char* pszOut, size_t cchOut)
{
    FormatHex((ULONG_PTR)p, pszOut, cchOut);
}

Bytes Mutate(Driver& driver, const Bytes& input, Rng& rng)
{
    Bytes s = input;
    std::vector<Bytes> none;
    std::vector<Bytes> tokens = driver.Tokens();
    std::vector<size_t> lengths = driver.Lengths();
    Editor e{s, (size_t)driver.Unit(), rng};
    MutateOnce(e, none, tokens, lengths);
    return s;
}

void CheckFailed(const char* pszExpr, const char* pszFile, int nLine)
{
    if (s_nChecksFailed++ < 3)
        printf("  rule broken: %s (%s:%d)\n", pszExpr, pszFile, nLine);
}

Budget BudgetFromEnvironment(double dDefaultSeconds)
{
    Budget b;
    const char* pszSeconds = getenv("ZORVEL_FUZZ_SECONDS");
    b.dSeconds = (pszSeconds != NULL && *pszSeconds != 0) ? atof(pszSeconds) : dDefaultSeconds;
    b.nMaxInputs = EnvNumber("ZORVEL_FUZZ_INPUTS", 0);
    b.nBaseSeed = EnvNumber("ZORVEL_FUZZ_SEED", 1);
    const char* pszReplay = getenv("ZORVEL_FUZZ_REPLAY");
    if (pszReplay != NULL && *pszReplay != 0)
    {
        b.bReplay = true;
        b.nReplaySeed = strtoull(pszReplay, NULL, 0);
    }
    const char* pszFile = getenv("ZORVEL_FUZZ_REPLAY_FILE");
    if (pszFile != NULL && *pszFile != 0)
        b.sReplayFile = pszFile;
    s_nHangSeconds = (int)EnvNumber("ZORVEL_FUZZ_HANG_SECONDS", 60);
    s_dSlowMs = (double)EnvNumber("ZORVEL_FUZZ_SLOW_MS", 0);
    return b;
}

Stats Fuzz(Driver& driver, const Budget& budget)
{
    Stats stats;
    s_current.pszDriver = driver.Name();
    // Read before Begin, which may change the current folder.
    Bytes replay;
    if (!budget.sReplayFile.empty())
    {
        FILE* f = fopen(budget.sReplayFile.c_str(), "rb");
        char buf[4096];
        size_t n;
        while (f != NULL && (n = fread(buf, 1, sizeof(buf), f)) > 0)
            replay.append(buf, n);
        if (f != NULL)
            fclose(f);
        else
            printf("fuzz: no file %s\n", budget.sReplayFile.c_str());
    }
    driver.Begin();
    Material m{driver.Seeds(), driver.Tokens(), driver.Lengths()};
    s_current.bRunning = 1;
    LARGE_INTEGER f, t0, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    uint64_t nDriverSeed = budget.nBaseSeed ^ HashName(driver.Name());
    for (uint64_t i = 0;; i++)
    {
        if (budget.nMaxInputs != 0 && i >= budget.nMaxInputs)
            break;
        if ((budget.bReplay || !budget.sReplayFile.empty()) && i >= 1)
            break;
        // Each input's seed alone makes it.
        uint64_t nSeed = budget.bReplay ? budget.nReplaySeed : Rng(nDriverSeed + i).Next();
        Bytes input = budget.sReplayFile.empty() ? MakeInput(driver, m, nSeed) : replay;
        if (RunOne(driver, input, nSeed) > 0)
        {
            stats.nFaults++;
            WriteCurrentInput("a rule was broken");
        }
        stats.nInputs++;
        if ((i & 15) == 0)
        {
            QueryPerformanceCounter(&t);
            if (budget.nMaxInputs == 0 && (double)(t.QuadPart - t0.QuadPart) / f.QuadPart >= budget.dSeconds)
                break;
        }
        if (stats.nFaults >= 10)
            break;   // the first few tell what is wrong; thousands more tell nothing new
    }
    s_current.bRunning = 0;
    s_current.pInput = NULL;
    driver.End();
    QueryPerformanceCounter(&t);
    stats.dSeconds = (double)(t.QuadPart - t0.QuadPart) / f.QuadPart;
    printf("fuzz %-10s %10llu inputs %8.1f s %10.0f exec/s %4d faults\n", driver.Name(),
           (unsigned long long)stats.nInputs, stats.dSeconds,
           stats.dSeconds > 0 ? stats.nInputs / stats.dSeconds : 0.0, stats.nFaults);
    fflush(stdout);
    return stats;
}

int Replay(Driver& driver, const Bytes& input)
{
    s_current.pszDriver = driver.Name();
    int n = RunOne(driver, input, 0);
    s_current.pInput = NULL;
    return n;
}

void InstallFaultReport()
{
    DWORD n = GetCurrentDirectoryA(MAX_PATH - 1, s_szStartDir);
    if (n == 0 || n >= MAX_PATH - 1)
        s_szStartDir[0] = 0;
    else if (s_szStartDir[n - 1] != '\\')
        strcat(s_szStartDir, "\\");
    SetUnhandledExceptionFilter(OnUnhandledException);
    signal(SIGABRT, OnAbort);
    // No crash dialog: the report above is the whole story, and a dialog would hang a test run.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    HANDLE hReady = CreateEventW(NULL, TRUE, FALSE, NULL);
    HANDLE h = hReady != NULL ? CreateThread(NULL, 0, Watchdog, hReady, 0, NULL) : NULL;
    if (h != NULL)
    {
        WaitForSingleObject(hReady, 10000);
        CloseHandle(h);
    }
    else if (hReady != NULL)
        CloseHandle(hReady);
    // The watchdog keeps the event's handle for as long as it runs, which is the process's life.
}

} // namespace fz
