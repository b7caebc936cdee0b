// Helpers of the selection-to-editor end-to-end tests.
#include "standin.h"

namespace zt {

std::wstring FileLine(const std::wstring& sName, const std::wstring& sSize)
{
    return sName + L" " + sSize + L" 01.02.2024 12:34 -a--";
}

std::wstring DirLine(const std::wstring& sName)
{
    return sName + L" <DIR> 01.02.2024 12:34 ----";
}

std::string ToUtf8(const std::wstring& s)
{
    // The explicit length keeps the terminator out of the count. For an empty string both calls
    // convert nothing and the result stays empty.
    int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), (int)s.size(), NULL, 0, NULL, NULL);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.c_str(), (int)s.size(), &out[0], n, NULL, NULL);
    return out;
}

std::wstring FromUtf8(const std::string& s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), NULL, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), &out[0], n);
    return out;
}

bool StandIn::Start(const std::vector<ListLine>& lines, const StandInOptions& options)
{
    std::wstring desc = L"# written by the test\n";
    if (options.bMultiColumn)
        desc += L"@multicolumn\n";
    if (options.bMultipleSel)
        desc += L"@multiplesel\n";
    if (options.bFocusMain)
        desc += L"@focusmain\n";
    if (options.bViewer)
        desc += L"@viewer\n";
    if (options.nDestroyAfter > 0)
        desc += L"@destroyafter " + std::to_wstring(options.nDestroyAfter) + L"\n";
    desc += L"@rect 200 150 640 400\n";
    desc += L"@trace " + m_dir.File(L"trace.txt") + L"\n";
    for (const ListLine& l : lines)
    {
        std::wstring flags;
        if (l.bSelected)
            flags += L's';
        if (l.bCaret)
            flags += L'c';
        desc += (flags.empty() ? L"-" : flags) + L"\t" + l.sText + L"\n";
    }
    std::wstring sDesc = m_dir.File(L"list.txt");
    if (!WriteTextFileW(sDesc, desc))
        return false;
    std::wstring sProgram = options.sProgram.empty() ? ExeDir() + L"TcStandIn.exe" : options.sProgram;
    if (!m_proc.Start(sProgram, L"\"" + sDesc + L"\""))
        return false;
    m_hMain = WaitForProcessWindow(m_proc.Pid(), L"TTOTAL_CMD", L"", 15000);
    if (m_hMain == NULL)
        return false;
    m_hList = FindWindowExW(m_hMain, NULL, L"ListBox", NULL);
    DWORD nThread = GetWindowThreadProcessId(m_hMain, NULL);
    if (options.bViewer)
    {
        m_hViewer = WaitForProcessWindow(m_proc.Pid(), L"StandInViewer", L"", 15000);
        return m_hViewer != NULL && WaitUntil(10000, [&] { return GetForegroundWindow() == m_hViewer; });
    }
    return WaitUntil(10000, [&] {
        GUITHREADINFO gti = {};
        gti.cbSize = sizeof(gti);
        return GetForegroundWindow() == m_hMain && GetGUIThreadInfo(nThread, &gti) &&
               gti.hwndFocus == (options.bFocusMain ? m_hMain : m_hList);
    });
}

std::vector<int> StandIn::Selection() const
{
    std::vector<int> sel;
    int nCount = (int)SendMessageW(m_hList, LB_GETCOUNT, 0, 0);
    // LB_GETSEL answers a negative LB_ERR for a bad index, which "> 0" keeps out of the result. A
    // negative count likewise gives an empty selection.
    for (int i = 0; i < nCount; i++)
        if (SendMessageW(m_hList, LB_GETSEL, (WPARAM)i, 0) > 0)
            sel.push_back(i);
    return sel;
}

// Splits the trace at CR LF. A last line without a line break is still returned, and an absent or
// empty file gives no lines.
std::vector<std::string> StandIn::SetSelTrace() const
{
    std::vector<std::string> out;
    std::string bytes = ReadBytes(m_dir.File(L"trace.txt"));
    size_t pos = 0;
    while (pos < bytes.size())
    {
        size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos)
            end = bytes.size();
        out.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

// Can be called repeatedly while the file grows: only records closed by a line feed are returned,
// and an unreadable file gives none.
std::vector<StubRecord> ReadStubRecords(const std::wstring& sPath)
{
    std::vector<StubRecord> out;
    std::wstring text = FromUtf8(ReadBytes(sPath));
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos)
            break;   // a record still being written
        std::wstring line = text.substr(pos, end - pos);
        pos = end + 1;
        std::vector<std::wstring> fields;
        size_t f = 0;
        // Splits at the first four tabs at most, so a fifth field keeps its own tabs. This also
        // leaves fields with at least one entry after the push below, which makes fields[0] valid
        // even for an empty line.
        for (int i = 0; i < 4; i++)
        {
            size_t tab = line.find(L'\t', f);
            if (tab == std::wstring::npos)
                break;
            fields.push_back(line.substr(f, tab - f));
            f = tab + 1;
        }
        fields.push_back(line.substr(f));   // the command line may hold anything but a line break
        StubRecord r;
        r.sKind = fields[0];
        if (fields.size() > 1)
            r.nCounter = _wtoi64(fields[1].c_str());
        if (fields.size() > 2)
            r.nPid = (DWORD)_wtoi(fields[2].c_str());
        // Directory and command line are taken only when all five fields are there; a shorter
        // record leaves both empty.
        if (fields.size() > 4)
        {
            r.sDir = fields[3];
            r.sCmd = fields[4];
        }
        out.push_back(r);
    }
    return out;
}

std::vector<StubRecord> StartRecords(const std::vector<StubRecord>& records)
{
    std::vector<StubRecord> out;
    for (const StubRecord& r : records)
        if (r.sKind == L"START")
            out.push_back(r);
    return out;
}

std::wstring StubEditorPath()
{
    return ExeDir() + L"StubEditor.exe";
}

// The process id in the name keeps test programs running at the same time from writing the same
// file.
std::wstring WriteTcTempFile(const std::wstring& sStem)
{
    WCHAR sTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, sTemp);
    std::wstring sTc = std::wstring(sTemp) + L"_tc\\";
    // The result is not checked because the folder may already exist; if it could not be made, the
    // write below fails and the empty string reports it.
    CreateDirectoryW(sTc.c_str(), NULL);
    std::wstring sFile = sTc + sStem + L" " + std::to_wstring(GetCurrentProcessId()) + L".txt";
    return WriteTextFile(sFile, "text") ? sFile : std::wstring();
}

bool WriteIni(const std::wstring& sIni, const std::vector<EditorDef>& editors,
              const std::vector<std::pair<std::wstring, std::wstring>>& options)
{
    std::wstring text = L"[General]\r\nCount=" + std::to_wstring(editors.size()) + L"\r\n";
    for (size_t i = 0; i < editors.size(); i++)
    {
        const EditorDef& e = editors[i];
        text += L"[Program" + std::to_wstring(i) + L"]\r\n";
        text += L"Name=" + e.sName + L"\r\nPath=" + e.sPath + L"\r\nParam=" + e.sParam + L"\r\n";
        text += L"Mode=" + std::to_wstring(e.nMode) + L"\r\nType=" + e.sType + L"\r\n";
        if (!e.sStartDir.empty())
            text += L"StartDir=" + e.sStartDir + L"\r\n";
    }
    text += L"[Options]\r\n";
    for (const auto& kv : options)
        text += kv.first + L"=" + kv.second + L"\r\n";
    return WriteTextFileW(sIni, text);
}

} // namespace zt
