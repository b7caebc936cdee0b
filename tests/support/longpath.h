// Paths past MAX_PATH for the tests: a folder tree of a chosen length, and Zorvel's file system
// lookups answered as Windows answers them without the long-path opt-in.
#pragma once
#include <windows.h>
#include <string>

namespace zt {

// A folder below sBase whose full path, with its closing backslash, has exactly nLen characters:
// nested folders of at most 100 characters each. Empty when it cannot be made. This platform
// takes plain paths past MAX_PATH for the making; Windows would want the extended form.
std::wstring MakeDeepFolder(const std::wstring& sBase, size_t nLen);

// While it lives, Zorvel's lookups (g_pathCalls) refuse a plain path of MAX_PATH characters or
// more, as Windows does without the long-path opt-in (this platform takes it); the extended form
// ("\\?\...") passes to the real call. With bShortNames false the volume keeps no short (8.3)
// names: GetShortPathNameW gives every path back as it was asked.
class WindowsPathLimit
{
public:
    explicit WindowsPathLimit(bool bShortNames = true);
    ~WindowsPathLimit();
    // How many plain paths past the limit were refused, and how many extended ones passed.
    int Refused() const;
    int Extended() const;
private:
    WindowsPathLimit(const WindowsPathLimit&) = delete;
    WindowsPathLimit& operator=(const WindowsPathLimit&) = delete;
};

} // namespace zt
