// Zorvel.ini as a test sees it on disk.
#include "inifile.h"
#include "testsupport.h"
#include <windows.h>

namespace zt {

static std::wstring Decode(const std::string& bytes)
{
    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE)
        return std::wstring((const WCHAR*)(bytes.data() + 2), (bytes.size() - 2) / sizeof(WCHAR));
    UINT nCodePage = CP_ACP;
    size_t nSkip = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    {
        nCodePage = CP_UTF8;
        nSkip = 3;
    }
    int n = MultiByteToWideChar(nCodePage, 0, bytes.data() + nSkip, (int)(bytes.size() - nSkip), NULL, 0);
    std::wstring text(n, L'\0');
    MultiByteToWideChar(nCodePage, 0, bytes.data() + nSkip, (int)(bytes.size() - nSkip), &text[0], n);
    return text;
}

static std::wstring Trim(const std::wstring& s)
{
    size_t a = s.find_first_not_of(L" \t");
    if (a == std::wstring::npos)
        return L"";
    size_t b = s.find_last_not_of(L" \t");
    return s.substr(a, b - a + 1);
}

std::vector<IniSection> ParseIniFile(const std::wstring& sPath)
{
    std::vector<IniSection> sections;
    std::wstring text = Decode(ReadBytes(sPath));
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        line = Trim(line);
        if (line.empty() || line[0] == L';')
            continue;
        if (line[0] == L'[')
        {
            size_t close = line.find(L']');
            sections.push_back({Trim(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1)), {}});
            continue;
        }
        if (sections.empty())
            continue;
        size_t eq = line.find(L'=');
        if (eq == std::wstring::npos)
            sections.back().keys.push_back({line, L""});
        else
            sections.back().keys.push_back({Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
    return sections;
}

IniKeys SectionKeys(const std::vector<IniSection>& sections, const std::wstring& sName)
{
    for (const IniSection& s : sections)
        if (lstrcmpiW(s.sName.c_str(), sName.c_str()) == 0)
            return s.keys;
    return {};
}

std::wstring IniText(const std::vector<IniSection>& sections)
{
    std::wstring text;
    for (const IniSection& s : sections)
    {
        text += L"[" + s.sName + L"]\r\n";
        for (const auto& kv : s.keys)
            text += kv.first + L"=" + kv.second + L"\r\n";
    }
    return text;
}

bool WriteIniText(const std::wstring& sPath, const std::wstring& sText, IniEncoding encoding)
{
    if (encoding == IniEncoding::Utf16)
        return WriteTextFileW(sPath, sText);
    UINT nCodePage = encoding == IniEncoding::Utf8 ? CP_UTF8 : CP_ACP;
    int n = WideCharToMultiByte(nCodePage, 0, sText.c_str(), (int)sText.size(), NULL, 0, NULL, NULL);
    std::string bytes(n, '\0');
    WideCharToMultiByte(nCodePage, 0, sText.c_str(), (int)sText.size(), &bytes[0], n, NULL, NULL);
    return WriteTextFile(sPath, bytes);
}

} // namespace zt
