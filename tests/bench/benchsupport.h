// Helpers shared by the benchmark programs: files, medians and the stand-in file manager.
#pragma once
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <string>
#include <vector>

namespace bench {

// Folder of the running program (with a trailing backslash): the programs it starts lie there.
inline std::wstring ExeDir()
{
    WCHAR s[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, s, MAX_PATH);
    std::wstring dir(s, n);
    return dir.substr(0, dir.rfind(L'\\') + 1);
}

inline bool WriteBytes(const std::wstring& sPath, const void* p, size_t n)
{
    HANDLE h = CreateFileW(sPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD nWritten = 0;
    BOOL ok = WriteFile(h, p, (DWORD)n, &nWritten, NULL);
    CloseHandle(h);
    return ok && nWritten == n;
}

// UTF-16 with a byte-order mark, as the profile functions and the stand-in read it.
inline bool WriteUtf16(const std::wstring& sPath, const std::wstring& sText)
{
    std::wstring s = L"\xFEFF" + sText;
    return WriteBytes(sPath, s.data(), s.size() * sizeof(WCHAR));
}

inline std::string ReadBytes(const std::wstring& sPath)
{
    std::string out;
    HANDLE h = CreateFileW(sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, NULL) && n > 0)
        out.append(buf, n);
    CloseHandle(h);
    return out;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// The folder of a copy of another build of Zorvel.exe, named by the environment variable
// ZORVEL_BASELINE, with the Zorvel.ini of sProg; empty when none is named or it cannot be copied.
inline std::wstring BaselineCopy(const std::wstring& sRoot, const std::wstring& sProg)
{
    WCHAR sExe[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"ZORVEL_BASELINE", sExe, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return L"";
    std::wstring sDir = sRoot + L"baseline\\";
    CreateDirectoryW(sDir.c_str(), NULL);
    if (!CopyFileW(sExe, (sDir + L"Zorvel.exe").c_str(), FALSE) ||
        !CopyFileW((sProg + L"Zorvel.ini").c_str(), (sDir + L"Zorvel.ini").c_str(), FALSE))
        return L"";
    return sDir;
}

// Starts TcStandIn.exe with a list description file and waits until its window is the
// foreground window; gives that window, or null when it did not start.
inline HWND StartStandIn(const std::wstring& sListFile, PROCESS_INFORMATION* pPI)
{
    std::wstring sCmd = L"\"" + ExeDir() + L"TcStandIn.exe\" \"" + sListFile + L"\"";
    std::vector<WCHAR> cmd(sCmd.begin(), sCmd.end());
    cmd.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    *pPI = PROCESS_INFORMATION();
    if (!CreateProcessW(NULL, cmd.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, pPI))
        return NULL;
    for (int i = 0; i < 750; i++)
    {
        HWND h = GetForegroundWindow();
        DWORD nPid = 0;
        GetWindowThreadProcessId(h, &nPid);
        WCHAR sClass[64] = L"";
        GetClassNameW(h, sClass, 64);
        if (nPid == pPI->dwProcessId && wcscmp(sClass, L"TTOTAL_CMD") == 0)
            return h;
        Sleep(20);
    }
    return NULL;
}

} // namespace bench

namespace bench {

// One 32-bit icon image as stored in an RT_ICON resource: header (height doubled for the mask),
// colour pixels bottom-up, then an all-opaque AND mask. Colour and pattern follow nSeed, so that
// every program of a benchmark has an icon of its own.
inline std::vector<BYTE> IconImage(int nSize, int nSeed)
{
    const int nMaskRow = ((nSize + 31) / 32) * 4;
    std::vector<BYTE> data(sizeof(BITMAPINFOHEADER) + (size_t)nSize * nSize * 4 + (size_t)nMaskRow * nSize, 0);
    BITMAPINFOHEADER* pHeader = (BITMAPINFOHEADER*)data.data();
    pHeader->biSize = sizeof(BITMAPINFOHEADER);
    pHeader->biWidth = nSize;
    pHeader->biHeight = nSize * 2;
    pHeader->biPlanes = 1;
    pHeader->biBitCount = 32;
    pHeader->biCompression = BI_RGB;
    BYTE* pPixels = data.data() + sizeof(BITMAPINFOHEADER);
    const BYTE r = (BYTE)(40 + (nSeed * 67) % 200), g = (BYTE)(40 + (nSeed * 131) % 200), b = (BYTE)(40 + (nSeed * 29) % 200);
    for (int y = 0; y < nSize; y++)
    {
        for (int x = 0; x < nSize; x++)
        {
            BYTE* px = pPixels + ((size_t)y * nSize + x) * 4;
            bool bMark = ((x + y + nSeed) % 5) == 0;
            px[0] = bMark ? 255 : b;
            px[1] = bMark ? 255 : g;
            px[2] = bMark ? 255 : r;
            px[3] = 255;
        }
    }
    return data;
}

#pragma pack(push, 2)
struct GroupIconEntry
{
    BYTE bWidth, bHeight, bColorCount, bReserved;
    WORD wPlanes, wBitCount;
    DWORD dwBytesInRes;
    WORD nId;
};
#pragma pack(pop)

// Copies a program and gives the copy an icon of its own (16 and 32 pixels, group 1): a
// distinct program with an icon, as the programs of a user's editor list are.
inline bool MakeIconProgram(const std::wstring& sSource, const std::wstring& sTarget, int nSeed)
{
    if (!CopyFileW(sSource.c_str(), sTarget.c_str(), FALSE))
        return false;
    HANDLE hUpdate = BeginUpdateResourceW(sTarget.c_str(), FALSE);
    if (hUpdate == NULL)
        return false;
    const int aSizes[2] = {16, 32};
    std::vector<BYTE> group(6 + 2 * sizeof(GroupIconEntry), 0);
    WORD* pDir = (WORD*)group.data();
    pDir[1] = 1;   // icons
    pDir[2] = 2;   // two images
    bool ok = true;
    for (int i = 0; i < 2; i++)
    {
        std::vector<BYTE> image = IconImage(aSizes[i], nSeed);
        GroupIconEntry* pEntry = (GroupIconEntry*)(group.data() + 6) + i;
        pEntry->bWidth = pEntry->bHeight = (BYTE)aSizes[i];
        pEntry->wPlanes = 1;
        pEntry->wBitCount = 32;
        pEntry->dwBytesInRes = (DWORD)image.size();
        pEntry->nId = (WORD)(i + 1);
        ok = ok && UpdateResourceW(hUpdate, RT_ICON, MAKEINTRESOURCEW(i + 1), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                   image.data(), (DWORD)image.size());
    }
    ok = ok && UpdateResourceW(hUpdate, RT_GROUP_ICON, MAKEINTRESOURCEW(1), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                               group.data(), (DWORD)group.size());
    return EndUpdateResourceW(hUpdate, !ok) && ok;
}

// Peak working set of a process, in bytes; 0 when it cannot be read.
inline SIZE_T PeakWorkingSet(HANDLE hProcess)
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    return GetProcessMemoryInfo(hProcess, &pmc, sizeof(pmc)) ? pmc.PeakWorkingSetSize : 0;
}

} // namespace bench

namespace bench {

// Phases of Zorvel's runs, from a profiling build (ZORVEL_PROFILE), whose log texts start with
// "@" and the performance counter. After each run, Add reads the log, takes the stamped texts as
// phase marks (a text seen again in the same run is numbered) and their times since the run's
// start; texts "... sum NAME N us" are sums of time spent, not marks. Print gives the medians.
class PhaseTable
{
public:
    bool Add(const std::wstring& sLog, LONGLONG t0)
    {
        std::string s = ReadBytes(sLog);
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        std::vector<std::string> seen;
        bool bAny = false;
        size_t pos = 0;
        while (pos < s.size())
        {
            size_t end = s.find('\n', pos);
            if (end == std::string::npos)
                end = s.size();
            std::string line = s.substr(pos, end - pos);
            pos = end + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            if (line.size() < 2 || line[0] != '@')
                continue;
            size_t nBlank = line.find(' ');
            if (nBlank == std::string::npos)
                continue;
            LONGLONG t = _atoi64(line.c_str() + 1);
            std::string text = line.substr(nBlank + 1);
            size_t nSum = text.find(" sum ");
            if (nSum != std::string::npos)
            {
                std::string name = text.substr(nSum + 5);
                name = name.substr(0, name.find(' '));
                Put(m_sums, m_sumOrder, name, atof(text.c_str() + text.rfind(' ', text.size() - 4) + 1) / 1000.0);
                continue;
            }
            // Keys without digits, so that pointers and counts do not split a phase.
            std::string key;
            for (char c : text.substr(0, 48))
                if (!(c >= '0' && c <= '9'))
                    key += c;
            int n = (int)std::count(seen.begin(), seen.end(), key);
            seen.push_back(key);
            if (n > 0)
                key += " #" + std::to_string(n + 1);
            Put(m_marks, m_markOrder, key, (double)(t - t0) * 1000.0 / (double)f.QuadPart);
            bAny = true;
        }
        return bAny;
    }

    // The marks in order of their median time, each with the time since the previous mark, then
    // the sums; the line "end" gives the benchmark's own measure of the whole run.
    void Print(double dEnd) const
    {
        std::vector<std::pair<double, std::string>> rows;
        for (size_t i = 0; i < m_markOrder.size(); i++)
            rows.push_back({Median(m_marks[i]), m_markOrder[i]});
        std::sort(rows.begin(), rows.end());
        rows.push_back({dEnd, "(end: as the benchmark measures it)"});
        wprintf(L"  %9ls %9ls  %hs\n", L"ms", L"+ms", "phase mark (log text, digits left out)");
        double dPrev = 0;
        for (const auto& r : rows)
        {
            wprintf(L"  %9.2f %9.2f  %hs\n", r.first, r.first - dPrev, r.second.c_str());
            dPrev = r.first;
        }
        for (size_t i = 0; i < m_sumOrder.size(); i++)
            wprintf(L"  sum of %-8hs %7.2f ms\n", m_sumOrder[i].c_str(), Median(m_sums[i]));
    }

private:
    static void Put(std::vector<std::vector<double>>& values, std::vector<std::string>& order, const std::string& key,
                    double v)
    {
        size_t i = std::find(order.begin(), order.end(), key) - order.begin();
        if (i == order.size())
        {
            order.push_back(key);
            values.push_back({});
        }
        values[i].push_back(v);
    }

    std::vector<std::vector<double>> m_marks, m_sums;
    std::vector<std::string> m_markOrder, m_sumOrder;
};

} // namespace bench
