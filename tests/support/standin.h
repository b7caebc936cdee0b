// Helpers of the selection-to-editor end-to-end tests: the file-manager stand-in (TcStandIn.exe)
// with its list, the stub editor's records (StubEditor.exe), and Zorvel.ini written for a test.
#pragma once
#include "testsupport.h"
#include <string>
#include <utility>
#include <vector>

namespace zt {

// One line of the stand-in's list.
struct ListLine
{
    std::wstring sText;
    bool bSelected = false;
    bool bCaret = false;
};

// A one-column line as the file manager lays it out: the name, then size, date, time and
// attributes, blank-separated. A folder carries "<DIR>" as its size.
std::wstring FileLine(const std::wstring& sName, const std::wstring& sSize = L"1234");
std::wstring DirLine(const std::wstring& sName);

struct StandInOptions
{
    bool bMultiColumn = false;
    bool bMultipleSel = false;
    bool bFocusMain = false;   // the keyboard focus on the main window, off the list
    bool bViewer = false;      // a second top-level window of the stand-in in front of the main one
    int nDestroyAfter = 0;     // the list destroys itself at its N-th LB_GETTEXT
    std::wstring sProgram;     // the stand-in to start; empty: the TcStandIn.exe of this build
};

// The stand-in file manager: started with its list, foreground and focused; ended on destruction.
class StandIn
{
public:
    StandIn() : m_dir(L"tc") {}
    // Waits until the window is the foreground window and its list has the keyboard focus (with
    // bViewer: until the viewer window is the foreground window).
    bool Start(const std::vector<ListLine>& lines, const StandInOptions& options = StandInOptions());
    HWND Main() const { return m_hMain; }
    HWND List() const { return m_hList; }
    HWND Viewer() const { return m_hViewer; }
    Process& Proc() { return m_proc; }
    // Indexes of the selected lines, read from another process as Zorvel reads them.
    std::vector<int> Selection() const;
    // Every LB_SETSEL that reached the list after it was filled: "SETSEL <select> <index>".
    std::vector<std::string> SetSelTrace() const;
private:
    TempDir m_dir;
    Process m_proc;
    HWND m_hMain = NULL;
    HWND m_hList = NULL;
    HWND m_hViewer = NULL;
};

// One record of the stub editor (see tests/tools/StubEditor.cpp).
struct StubRecord
{
    std::wstring sKind;      // START or END
    long long nCounter = 0;  // QueryPerformanceCounter
    DWORD nPid = 0;
    std::wstring sDir;       // START only: working directory
    std::wstring sCmd;       // START only: exact command line
};
std::vector<StubRecord> ReadStubRecords(const std::wstring& sPath);
std::vector<StubRecord> StartRecords(const std::vector<StubRecord>& records);

std::wstring StubEditorPath();

// A file in the file manager's temporary folder (%TEMP%\_tc\), written with a little text;
// the name carries this process's id. Empty when it cannot be written.
std::wstring WriteTcTempFile(const std::wstring& sStem);

// An editor of Zorvel.ini; Program0 is the default editor's slot.
struct EditorDef
{
    std::wstring sName, sPath, sParam, sType;
    int nMode = 0;
    std::wstring sStartDir;   // written only when not empty
};
// Writes the whole file (UTF-16 with a byte-order mark, as the profile functions read it):
// [General] Count, [ProgramN] for every editor, and [Options] key=value pairs.
bool WriteIni(const std::wstring& sIni, const std::vector<EditorDef>& editors,
              const std::vector<std::pair<std::wstring, std::wstring>>& options);

std::string ToUtf8(const std::wstring& s);
std::wstring FromUtf8(const std::string& s);

} // namespace zt
