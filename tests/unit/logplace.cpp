// The unit tests run in parallel with the end-to-end tests, which read C:\Zorvel.log: a line this
// program logs must never land in the middle of another test's log.
#include "testsupport.h"

namespace {
struct OwnLog
{
    OwnLog() { zt::LogToOwnFile(); }
} s_ownLog;
} // namespace
