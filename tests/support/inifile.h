// Zorvel.ini as a test sees it on disk: parsed without the profile functions (so values keep
// their quotes and every key shows as it stands), and written back in a chosen encoding.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zt {

using IniKeys = std::vector<std::pair<std::wstring, std::wstring>>;

struct IniSection
{
    std::wstring sName;
    IniKeys keys;   // in file order; key and value trimmed of blanks, as the profile functions do
};

// The file's sections in order. UTF-16 LE with a byte-order mark, UTF-8 with one, or else bytes
// of the ANSI code page.
std::vector<IniSection> ParseIniFile(const std::wstring& sPath);
// The keys of the first section of that name (names compared ignoring case); empty when absent.
IniKeys SectionKeys(const std::vector<IniSection>& sections, const std::wstring& sName);
// "key=value" lines, CR LF ended.
std::wstring IniText(const std::vector<IniSection>& sections);

enum class IniEncoding { Utf16, Ansi, Utf8 };
// Writes the text as UTF-16 LE with a byte-order mark, as ANSI bytes, or as UTF-8 without one.
bool WriteIniText(const std::wstring& sPath, const std::wstring& sText, IniEncoding encoding);

} // namespace zt
