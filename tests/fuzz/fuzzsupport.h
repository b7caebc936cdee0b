// What the drivers share: the program kept quiet (no message boxes, the log in a scratch file),
// a scratch folder, and the budget of a driver's test.
#pragma once
#include <windows.h>
#include <string>
#include "fuzzer.h"

namespace fz {

// Message boxes answer Cancel at once (counted), the log goes to a scratch file that is emptied
// now and then, and Zorvel.ini is a scratch file; for the rest of the process.
void QuietProgram();
LONG MessageBoxesShown();
// Empties the scratch log when it has grown large.
void TrimLog();

// A folder of the fuzz program's own below %TEMP% (or ZORVEL_FUZZ_SCRATCH), made on first use.
const std::wstring& ScratchDir();
// Closes the log and removes the scratch folder with everything in it.
void RemoveScratch();
// Creates an empty file (or empties it).
void TouchFile(const std::wstring& sPath);

// Copy of a text in a block of its own exact size (terminator included), from guard pages: a read
// one unit past the terminator faults. Drivers open a zt::GuardScope around the program's calls,
// so that the program's own blocks come from guard pages too (the drivers' strings do not: guard
// pages cost two system calls a block).
class ExactText
{
public:
    explicit ExactText(const std::wstring& s, size_t cchAtLeast = 0);
    ~ExactText() { delete[] m_psz; }
    ExactText(const ExactText&) = delete;
    ExactText& operator=(const ExactText&) = delete;
    WCHAR* Get() const { return m_psz; }
    size_t Capacity() const { return m_cch; }
private:
    WCHAR* m_psz;
    size_t m_cch;
};

// True when the text is terminated within cch units.
bool Terminated(const WCHAR* psz, size_t cch);

// The driver's test: the short budget (or the environment's) and no fault.
void ExpectNoFault(Driver& driver);
// The corpus test: the driver's seeds and the given rows (inputs that once failed) keep every rule.
void ExpectCorpusPasses(Driver& driver, const std::vector<Bytes>& rows);

} // namespace fz
