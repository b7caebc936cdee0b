// The fuzzing engine of the fuzz program: each driver feeds inputs to one parser of outside
// input and checks the rules its results must keep. Inputs come from the driver's seed corpus,
// mutated, from its own generator, or are random bytes; each input is made from a 64-bit seed
// alone, so the seed that a failure prints reproduces it (ZORVEL_FUZZ_REPLAY=<seed>).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

namespace fz {

// An input: bytes, or UTF-16 LE units two bytes each for drivers with a unit of 2.
typedef std::string Bytes;

class Rng
{
public:
    explicit Rng(uint64_t nSeed) : m_nState(nSeed) {}
    uint64_t Next();
    size_t Below(size_t n) { return n == 0 ? 0 : (size_t)(Next() % n); }
    bool OneIn(unsigned n) { return Below(n) == 0; }
private:
    uint64_t m_nState;
};

class Driver
{
public:
    virtual ~Driver() {}
    virtual const char* Name() const = 0;
    // 2 when the parser reads UTF-16: mutations then keep whole units.
    virtual int Unit() const { return 1; }
    virtual std::vector<Bytes> Seeds() = 0;
    // Pieces that mean something to the parser, inserted whole by the mutator.
    virtual std::vector<Bytes> Tokens() { return {}; }
    // Buffer sizes of the parser, in units: inputs are cut or padded to lengths around them.
    virtual std::vector<size_t> Lengths() { return {}; }
    virtual size_t MaxLength() const { return 4096; }
    // A well-formed input built from the generator; empty when the driver has none.
    virtual Bytes Generate(Rng&) { return Bytes(); }
    // Set-up before the first input and clean-up after the last.
    virtual void Begin() {}
    virtual void End() {}
    // Feeds one input to the parser; a broken rule is reported with FZ_CHECK.
    virtual void Run(const Bytes& input) = 0;
};

struct Budget
{
    double dSeconds = 3;
    uint64_t nMaxInputs = 0;     // 0: no limit but the time
    uint64_t nBaseSeed = 1;
    bool bReplay = false;        // run only the input of nReplaySeed
    uint64_t nReplaySeed = 0;
    std::string sReplayFile;     // run only the input in this file (a fuzz-<driver>-<seed>.bin)
};

struct Stats
{
    uint64_t nInputs = 0;
    double dSeconds = 0;
    int nFaults = 0;
};

// The short budget of the test suite unless ZORVEL_FUZZ_SECONDS, ZORVEL_FUZZ_INPUTS,
// ZORVEL_FUZZ_SEED, ZORVEL_FUZZ_REPLAY or ZORVEL_FUZZ_REPLAY_FILE (or the flags --fuzz-seconds=
// and the like, which main copies into the environment) say otherwise. An input written by a
// fault is run again from its file: inputs that name the scratch folder differ from run to run. ZORVEL_FUZZ_SLOW_MS=N lists every input that takes
// N ms or more (seed, size, time): where a slow driver spends its time.
Budget BudgetFromEnvironment(double dDefaultSeconds);

// Runs the driver for the budget and prints one line: inputs, executions per second, faults.
// A fault prints its seed and writes its input to fuzz-<driver>-<seed>.bin in the current folder.
Stats Fuzz(Driver& driver, const Budget& budget);

// Runs one given input (a corpus row) between the driver's Begin and End; the number of broken
// rules.
int Replay(Driver& driver, const Bytes& input);

// Catches what ends the process (an exception nobody handles, abort, a hang of one input) and
// writes the input being run before the process goes; an exception's report adds where it
// happened, the address it touched and the callers, as module+offset and as the address at the
// module's preferred base (what addr2line takes).
void InstallFaultReport();

// An address or number as the fault report writes it: "0x" and lower-case hex digits, no padding,
// the same on both builds whatever the C runtime's "%p" does. Tests that look for an address in a
// report write it with this too. Allocation-free; always terminated.
void FormatHex(unsigned long long n, char* pszOut, size_t cchOut);
void FormatAddress(const void* p, char* pszOut, size_t cchOut);

// The mutator alone, for drivers that build inputs of parts.
Bytes Mutate(Driver& driver, const Bytes& input, Rng& rng);

void CheckFailed(const char* pszExpr, const char* pszFile, int nLine);

// Text helpers for drivers of UTF-16 parsers.
std::wstring Wide(const Bytes& input);
Bytes Units(const std::wstring& s);

} // namespace fz

#define FZ_CHECK(expr) ((expr) ? (void)0 : fz::CheckFailed(#expr, __FILE__, __LINE__))
