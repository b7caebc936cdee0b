// The Settings dialog end to end: Zorvel.exe started without a file shows message 80 and then
// Settings; the test drives it with real mouse input and reads its list from outside, as a user
// sees it, and checks the INI file after OK and after Cancel.
#include <gtest/gtest.h>
#include "configlist.h"
#include "controls.h"
#include "dialogsupport.h"
#include "menusupport.h"
#include "remotelist.h"
#include "resource.h"
#include "standin.h"
#include "testsupport.h"
#include <commctrl.h>
#include <functional>
#include <string>
#include <vector>

namespace {

using zt::RemoteList;

// WM_GETTEXT itself: GetWindowText of another process's control gives no control text.
std::wstring WindowText(HWND h)
{
    WCHAR s[256] = {};
    SendMessageW(h, WM_GETTEXT, 256, (LPARAM)s);
    return s;
}

POINT CenterOf(HWND h)
{
    RECT rc;
    GetWindowRect(h, &rc);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void ClickControl(HWND hDlg, int nId)
{
    POINT pt = CenterOf(GetDlgItem(hDlg, nId));
    zt::Click(pt.x, pt.y);
}

zt::EditorDef Editor(const std::wstring& sName, const std::wstring& sPath = L"", const std::wstring& sType = L"")
{
    zt::EditorDef e;
    e.sName = sName;
    e.sPath = sPath.empty() ? zt::ExistingProgram() : sPath;
    e.sParam = L"-p " + sName;
    e.sType = sType;
    return e;
}

// Zorvel.exe started without a file in a folder of its own: message 80, then Settings.
class SettingsTest : public ::testing::Test
{
protected:
    zt::ProgramFolder m_prog;
    zt::Process m_proc;
    HWND m_hDlg = NULL;
    HWND m_hList = NULL;

    std::wstring Ini() const { return m_prog.Ini(); }
    // Drags the bottom-right corner up and left with the real mouse, ten steps of (dx, dy), and
    // waits until the window has become smaller.
    void DragCornerUpLeft(int dx, int dy)
    {
        RECT rc;
        GetWindowRect(m_hDlg, &rc);
        POINT corner = {rc.right - 2, rc.bottom - 2};
        zt::MoveMouse(corner.x, corner.y);
        zt::MouseButton(MOUSEEVENTF_LEFTDOWN);
        Sleep(20);
        for (int i = 1; i <= 10; i++)
            zt::MoveMouse(corner.x - dx * i, corner.y - dy * i);
        zt::MouseButton(MOUSEEVENTF_LEFTUP);
        ASSERT_TRUE(zt::WaitUntil(5000, [&] {
            RECT r;
            GetWindowRect(m_hDlg, &r);
            return r.right - r.left < rc.right - rc.left;
        })) << "the corner drag did not resize";
        Sleep(200);
    }
    std::wstring Read(const std::wstring& sSection, const std::wstring& sKey) const
    {
        WCHAR s[1024] = {};
        GetPrivateProfileStringW(sSection.c_str(), sKey.c_str(), L"\x01", s, 1024, Ini().c_str());
        return s;   // "\x01" when the key is missing
    }
    void WriteSetting(const std::wstring& sKey, const std::wstring& sValue)
    {
        WritePrivateProfileStringW(L"Settings", sKey.c_str(), sValue.c_str(), Ini().c_str());
    }
    void CopyLanguages()
    {
        CreateDirectoryW((m_prog.Dir() + L"language").c_str(), NULL);
        for (const wchar_t* p : {L"English.lng", L"German.lng", L"French.lng", L"Russian.lng"})
            CopyFileW((zt::ExeDir() + L"language\\" + p).c_str(), (m_prog.Dir() + L"language\\" + p).c_str(), FALSE);
    }
    // Starts Zorvel, answers message 80 and waits for Settings.
    void Open(const std::wstring& sTitle = L"Zorvel Settings", const std::wstring& sHint = L"shortcut key F4")
    {
        ASSERT_TRUE(m_proc.Start(m_prog.Exe(), L""));
        HWND hBox = zt::WaitForProcessWindow(m_proc.Pid(), L"#32770", L"Zorvel", 15000);
        ASSERT_NE(nullptr, hBox) << "no message 80";
        EXPECT_NE(std::wstring::npos, zt::MessageBoxText(hBox).find(sHint));
        PostMessageW(hBox, WM_COMMAND, IDOK, 0);
        m_hDlg = zt::WaitForProcessWindow(m_proc.Pid(), L"#32770", sTitle, 15000);
        ASSERT_NE(nullptr, m_hDlg) << "no Settings dialog after message 80";
        m_hList = GetDlgItem(m_hDlg, IDC_SETTINGS_LIST);
        ASSERT_NE(nullptr, m_hList);
        SetForegroundWindow(m_hDlg);
    }
    // Ends the dialog with a real click and waits for Zorvel to end.
    void Close(int nId)
    {
        ClickControl(m_hDlg, nId);
        DWORD nExit = 99;
        ASSERT_TRUE(m_proc.Wait(15000, &nExit)) << "Zorvel did not end after the dialog";
        EXPECT_EQ(0u, nExit);
    }
    HWND WaitBox()
    {
        HWND h = NULL;
        zt::WaitUntil(10000, [&] {
            h = zt::FindMessageBox(m_proc.Pid());
            return h != NULL && h != m_hDlg;
        });
        return h;
    }
    // Removes one row with the Remove button, confirmed; the rows' names after it are sAfter.
    void RemoveRow(const RemoteList& list, int nRow, const std::wstring& sAfter)
    {
        list.Select({nRow});
        ClickControl(m_hDlg, IDC_SETTINGS_REMOVE);
        HWND hBox = WaitBox();
        ASSERT_NE(nullptr, hBox);
        PostMessageW(hBox, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(zt::WaitUntil(5000, [&] { return list.Names() == sAfter; })) << zt::ToUtf8(list.Names());
    }
    // Selects a row with a real click (again if a busy machine lost the first one).
    bool ClickRow(const RemoteList& list, int nRow, int x)
    {
        RECT rc = list.Row(nRow);
        for (int i = 0; i < 3; i++)
        {
            zt::Click(x, (rc.top + rc.bottom) / 2);
            if (zt::WaitUntil(3000, [&] { return list.Selected(nRow); }))
                return true;
            Sleep(GetDoubleClickTime() + 50);
        }
        return false;
    }
    // The dialog holds the mouse capture: a row drag has begun.
    bool Capturing()
    {
        GUITHREADINFO gti = {sizeof(gti)};
        return GetGUIThreadInfo(GetWindowThreadProcessId(m_hDlg, NULL), &gti) && gti.hwndCapture == m_hDlg;
    }
    // A real drag: press on a row and move past the drag threshold until the dialog captures the
    // mouse, then move through the points, each after the previous one has been acted on (step(i)
    // says so; a busy machine would otherwise merge moves into one). It waits out the double-click
    // time first: a press right after the click that selected the row would be a double click,
    // which opens the editor dialog. HoldDrag leaves the button down.
    void HoldDrag(POINT from, const std::vector<POINT>& path, const std::function<bool(size_t)>& step = nullptr)
    {
        Sleep(GetDoubleClickTime() + 50);
        zt::MoveMouse(from.x, from.y);
        zt::MouseButton(MOUSEEVENTF_LEFTDOWN);
        Sleep(20);
        for (int dy = 3; dy <= 12 && !Capturing(); dy += 3)
        {
            zt::MoveMouse(from.x, from.y + dy);
            zt::WaitUntil(500, [&] { return Capturing(); });
        }
        EXPECT_TRUE(Capturing()) << "no row drag began";
        for (size_t i = 0; i < path.size(); i++)
        {
            zt::MoveMouse(path[i].x, path[i].y);
            if (step)
            {
                EXPECT_TRUE(zt::WaitUntil(3000, [&] { return step(i); })) << "move " << i;
            }
        }
    }
    void Drag(POINT from, const std::vector<POINT>& path, const std::function<bool(size_t)>& step = nullptr)
    {
        HoldDrag(from, path, step);
        zt::MouseButton(MOUSEEVENTF_LEFTUP);
        zt::WaitUntil(3000, [&] { return !Capturing(); });
    }
    // Drags row nFrom onto row nTo with the real mouse, the button left down, until the list
    // shows the names.
    void HoldRowDrag(const RemoteList& list, int nFrom, int nTo, const std::wstring& sNames)
    {
        RECT from = list.Row(nFrom), to = list.Row(nTo);
        int x = from.left + 30;
        ASSERT_TRUE(ClickRow(list, nFrom, x));
        HoldDrag({x, (from.top + from.bottom) / 2}, {{x, (to.top + to.bottom) / 2}});
        ASSERT_TRUE(zt::WaitUntil(3000, [&] { return list.Names() == sNames; })) << zt::ToUtf8(list.Names());
    }
    // Names of the records in Zorvel.ini, "_" for an empty one.
    std::wstring IniNames() const
    {
        std::wstring s;
        int nCount = _wtoi(Read(L"General", L"Count").c_str());
        for (int i = 0; i < nCount; i++)
        {
            std::wstring n = Read(L"Program" + std::to_wstring(i), L"Name");
            s += n.empty() ? L"_" : n;
        }
        return s;
    }
};

TEST_F(SettingsTest, StartWithoutAFileOpensSettingsAndCancelWritesNothing)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def", L"", L"txt,"), Editor(L"Alpha", zt::MissingProgram(), L"c,h,"),
                                     Editor(L"Beta", L"", L"*")}, {}));
    std::string sBefore = zt::ReadBytes(Ini());
    Open();
    RemoteList list(m_hList);
    ASSERT_TRUE(list.Ok());
    EXPECT_EQ(L"DefAlphaBeta", list.Names());
    EXPECT_EQ(L"-p Alpha", list.Text(1, 2));
    EXPECT_EQ(L"0", list.Text(1, 3));
    EXPECT_EQ(LIST_IMAGE_MISSING, list.Image(1)) << "a missing program shows the error icon";
    EXPECT_GT(list.Image(0), 0);
    EXPECT_EQ(WS_EX_APPWINDOW, GetWindowLongPtrW(m_hDlg, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(zt::FindHostWindow(m_proc.Pid()), GetWindow(m_hDlg, GW_OWNER)) << "owned by the host window";
    for (int i = 0; i < 5; i++)
        EXPECT_GT(list.ColumnWidth(i), 0);
    zt::ShotOf(m_hDlg, L"settings.bmp");
    Close(IDCANCEL);
    EXPECT_EQ(sBefore, zt::ReadBytes(Ini()));
}

TEST_F(SettingsTest, FirstStartIsCentredAndOkWritesTheWindowSettings)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha")}, {}));
    Open();
    RECT rc;
    GetWindowRect(m_hDlg, &rc);
    int cxScreen = GetSystemMetrics(SM_CXSCREEN), cyScreen = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR(cxScreen / 2, (rc.left + rc.right) / 2, 2);
    EXPECT_NEAR(cyScreen / 2, (rc.top + rc.bottom) / 2, 2);
    RemoteList list(m_hList);
    std::vector<int> widths;
    for (int i = 0; i < 5; i++)
        widths.push_back(list.ColumnWidth(i));
    Close(IDOK);
    EXPECT_EQ(L"0", Read(L"Settings", L"ShowStyle"));
    int nPos = _wtoi(Read(L"Settings", L"WinPos").c_str());
    int nSize = _wtoi(Read(L"Settings", L"WinSize").c_str());
    EXPECT_EQ(rc.left, (SHORT)(nPos & 0xFFFF));
    EXPECT_EQ(rc.top, (SHORT)(nPos >> 16));
    EXPECT_EQ(rc.right - rc.left, nSize & 0xFFFF);
    EXPECT_EQ(rc.bottom - rc.top, (nSize >> 16) & 0xFFFF);
    std::wstring sColumns;
    for (int w : widths)
        sColumns += std::to_wstring(w) + L",";
    EXPECT_EQ(sColumns, Read(L"Settings", L"Column"));
    EXPECT_EQ(L"Def", Read(L"Program0", L"Name"));
    EXPECT_EQ(L"Alpha", Read(L"Program1", L"Name"));
}

TEST_F(SettingsTest, WindowIsRestoredOnTheNextOpen)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def")}, {}));
    WriteSetting(L"WinPos", std::to_wstring((40 << 16) | 30));
    WriteSetting(L"WinSize", std::to_wstring((330 << 16) | 610));
    WriteSetting(L"Column", L"50,60,");
    Open();
    RECT rc;
    GetWindowRect(m_hDlg, &rc);
    EXPECT_EQ(30, rc.left);
    EXPECT_EQ(40, rc.top);
    EXPECT_EQ(610, rc.right - rc.left);
    EXPECT_EQ(330, rc.bottom - rc.top);
    RemoteList list(m_hList);
    EXPECT_EQ(50, list.ColumnWidth(0));
    EXPECT_EQ(60, list.ColumnWidth(1));
    // The buttons sit on one row at the bottom, the list fills the rest.
    RECT rcOk, rcAdd, rcOptions, rcList, rcClient;
    GetWindowRect(GetDlgItem(m_hDlg, IDOK), &rcOk);
    GetWindowRect(GetDlgItem(m_hDlg, IDC_SETTINGS_ADD), &rcAdd);
    GetWindowRect(GetDlgItem(m_hDlg, IDC_SETTINGS_OPTIONS), &rcOptions);
    GetWindowRect(m_hList, &rcList);
    GetClientRect(m_hDlg, &rcClient);
    EXPECT_EQ(rcOk.top, rcAdd.top);
    EXPECT_EQ(rcOk.top, rcOptions.top);
    EXPECT_LT(rcList.bottom, rcOk.top);
    // The same margin left and right (6 pixels with the standard dialog font at 96 DPI).
    POINT ptClient = {0, 0};
    ClientToScreen(m_hDlg, &ptClient);
    EXPECT_EQ(rcList.left - ptClient.x, ptClient.x + rcClient.right - rcList.right);
    EXPECT_GT(rcList.left - ptClient.x, 0);
    Close(IDCANCEL);
}

TEST_F(SettingsTest, MaximisedAtStartAndOkKeepsTheNormalRectangle)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def")}, {}));
    std::wstring sPos = std::to_wstring((40 << 16) | 30), sSize = std::to_wstring((330 << 16) | 610);
    WriteSetting(L"WinPos", sPos);
    WriteSetting(L"WinSize", sSize);
    WriteSetting(L"ShowStyle", L"1");
    Open();
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return IsZoomed(m_hDlg) != FALSE; })) << "not maximised";
    Sleep(300);   // the modal loop's first idle has passed: it must stay maximised
    EXPECT_TRUE(IsZoomed(m_hDlg));
    // Restoring gives the saved rectangle back; then maximised again for OK.
    ShowWindow(m_hDlg, SW_RESTORE);
    RECT rc = {};
    EXPECT_TRUE(zt::WaitUntil(5000, [&] {
        GetWindowRect(m_hDlg, &rc);
        return !IsZoomed(m_hDlg) && rc.left == 30;
    })) << rc.left;
    EXPECT_EQ(40, rc.top);
    EXPECT_EQ(610, rc.right - rc.left);
    EXPECT_EQ(330, rc.bottom - rc.top);
    ShowWindow(m_hDlg, SW_MAXIMIZE);
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return IsZoomed(m_hDlg) != FALSE; }));
    Close(IDOK);
    EXPECT_EQ(L"1", Read(L"Settings", L"ShowStyle"));
    EXPECT_EQ(sPos, Read(L"Settings", L"WinPos"));
    EXPECT_EQ(sSize, Read(L"Settings", L"WinSize"));
}

TEST_F(SettingsTest, ResizingBelowTheMinimumIsRefused)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def")}, {}));
    Open();
    RECT rc;
    GetWindowRect(m_hDlg, &rc);
    // Drag the bottom-right corner far up and left.
    DragCornerUpLeft(50, 30);
    if (HasFatalFailure())
        return;
    RECT rcBefore = rc;
    GetWindowRect(m_hDlg, &rc);
    // 520 by 280 with the standard dialog font at 96 DPI; more where a larger font needs room for
    // the button row (Wine's font here).
    EXPECT_GE(rc.right - rc.left, 520);
    EXPECT_GE(rc.bottom - rc.top, 280);
    EXPECT_GT(rc.right - rc.left, rcBefore.right - rcBefore.left - 500) << "the drag went below the minimum";
    RECT rcOk, rcCancel, rcList, rcOptions, rcAdd;
    GetWindowRect(GetDlgItem(m_hDlg, IDOK), &rcOk);
    GetWindowRect(GetDlgItem(m_hDlg, IDCANCEL), &rcCancel);
    GetWindowRect(GetDlgItem(m_hDlg, IDC_SETTINGS_OPTIONS), &rcOptions);
    GetWindowRect(GetDlgItem(m_hDlg, IDC_SETTINGS_ADD), &rcAdd);
    GetWindowRect(m_hList, &rcList);
    EXPECT_EQ(rcOk.top, rcCancel.top);
    EXPECT_LT(rcList.bottom, rcOk.top);
    EXPECT_LE(rcOptions.right, rcAdd.left) << "Options and Add overlap at the smallest size";
    Close(IDCANCEL);
}

// An INI record without a path (or a name) is shown with what it has and written back as it was,
// never replaced by a copy of its neighbour.
TEST_F(SettingsTest, UnreadableRecordIsKeptAsItWas)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha"), Editor(L"Broken"), Editor(L"Gamma")}, {}));
    WritePrivateProfileStringW(L"Program2", L"Path", NULL, Ini().c_str());
    WritePrivateProfileStringW(L"Program2", L"Mode", L"1", Ini().c_str());
    WritePrivateProfileStringW(L"Program2", L"Type", L"bk,", Ini().c_str());
    Open();
    RemoteList list(m_hList);
    EXPECT_EQ(L"DefAlphaBrokenGamma", list.Names());
    EXPECT_EQ(L"", list.Text(2, 1));
    Close(IDOK);
    EXPECT_EQ(L"4", Read(L"General", L"Count"));
    EXPECT_EQ(L"Broken", Read(L"Program2", L"Name"));
    EXPECT_EQ(L"\x01", Read(L"Program2", L"Path")) << "an untouched record keeps its keys as they stand";
    EXPECT_EQ(L"-p Broken", Read(L"Program2", L"Param"));
    EXPECT_EQ(L"1", Read(L"Program2", L"Mode"));
    EXPECT_EQ(L"bk,", Read(L"Program2", L"Type"));
    EXPECT_EQ(L"Gamma", Read(L"Program3", L"Name"));
    EXPECT_EQ(L"Alpha", Read(L"Program1", L"Name"));
}

TEST_F(SettingsTest, NamelessRecordKeepsItsKeys)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha"), Editor(L"Gamma")}, {}));
    WritePrivateProfileStringW(L"Program1", L"Name", NULL, Ini().c_str());
    WritePrivateProfileStringW(L"Program1", L"Mode", L"1", Ini().c_str());
    Open();
    Close(IDOK);
    EXPECT_EQ(L"\x01", Read(L"Program1", L"Name")) << "an untouched record keeps its keys as they stand";
    EXPECT_EQ(zt::ExistingProgram(), Read(L"Program1", L"Path"));
    EXPECT_EQ(L"-p Alpha", Read(L"Program1", L"Param"));
    EXPECT_EQ(L"1", Read(L"Program1", L"Mode"));
    EXPECT_EQ(L"Gamma", Read(L"Program2", L"Name"));
}

TEST_F(SettingsTest, RemoveAsksThenEmptiesTheDefaultAndDeletesTheOthers)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha"), Editor(L"Beta"), Editor(L"Gamma")}, {}));
    Open();
    RemoteList list(m_hList);

    // Nothing selected: message 81.
    ClickControl(m_hDlg, IDC_SETTINGS_REMOVE);
    HWND hBox = WaitBox();
    ASSERT_NE(nullptr, hBox);
    EXPECT_EQ(L"Please select an item.", zt::MessageBoxText(hBox));
    PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return !IsWindow(hBox); }));

    // Two rows, declined: nothing changes.
    list.Select({0, 2});
    ClickControl(m_hDlg, IDC_SETTINGS_REMOVE);
    hBox = WaitBox();
    ASSERT_NE(nullptr, hBox);
    EXPECT_EQ(L"Do you really want to delete all these 2 items?", zt::MessageBoxText(hBox));
    PostMessageW(hBox, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return !IsWindow(hBox); }));
    EXPECT_EQ(L"DefAlphaBetaGamma", list.Names());

    // Confirmed: the default place stays as an empty row, Beta goes.
    ClickControl(m_hDlg, IDC_SETTINGS_REMOVE);
    hBox = WaitBox();
    ASSERT_NE(nullptr, hBox);
    PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return list.Names() == L"_AlphaGamma"; })) << zt::ToUtf8(list.Names());
    EXPECT_FALSE(list.Selected(0));

    // One row: message 82.
    list.Select({2});
    ClickControl(m_hDlg, IDC_SETTINGS_REMOVE);
    hBox = WaitBox();
    ASSERT_NE(nullptr, hBox);
    EXPECT_EQ(L"Do you really want to delete this item?", zt::MessageBoxText(hBox));
    PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return list.Names() == L"_Alpha"; })) << zt::ToUtf8(list.Names());

    Close(IDOK);
    EXPECT_EQ(L"2", Read(L"General", L"Count"));
    EXPECT_EQ(L"", Read(L"Program0", L"Name"));
    EXPECT_EQ(L"Alpha", Read(L"Program1", L"Name"));
    EXPECT_EQ(L"\x01", Read(L"Program2", L"Name")) << "entries beyond the list are removed";
    EXPECT_EQ(L"\x01", Read(L"Program3", L"Name"));
}

// Keys a user added by hand belong to their editor: OK moves them with it, and a value longer
// than the dialog's field stands in a record the user never touched.
TEST_F(SettingsTest, KeysOfYourOwnMoveWithTheirEditorAndLongValuesStand)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha"), Editor(L"Beta"), Editor(L"Gamma")}, {}));
    std::wstring sLong;
    for (int i = 0; sLong.size() < 600; i++)
        sLong += L"b" + std::to_wstring(i) + L",";
    WritePrivateProfileStringW(L"Program1", L"Icon", L"alpha.ico", Ini().c_str());
    WritePrivateProfileStringW(L"Program2", L"Icon", L"beta.ico", Ini().c_str());
    WritePrivateProfileStringW(L"Program2", L"Type", sLong.c_str(), Ini().c_str());
    Open();
    RemoteList list(m_hList);
    RemoveRow(list, 1, L"DefBetaGamma");
    Close(IDOK);
    EXPECT_EQ(L"3", Read(L"General", L"Count"));
    EXPECT_EQ(L"Beta", Read(L"Program1", L"Name"));
    EXPECT_EQ(L"beta.ico", Read(L"Program1", L"Icon"));
    EXPECT_EQ(sLong, Read(L"Program1", L"Type")) << "a list longer than the field is kept whole";
    EXPECT_EQ(L"Gamma", Read(L"Program2", L"Name"));
    EXPECT_EQ(L"\x01", Read(L"Program2", L"Icon")) << "Beta's key went with Beta, Alpha's with Alpha";
    EXPECT_EQ(L"\x01", Read(L"Program3", L"Name"));
}

class SettingsOkObstacleTest : public SettingsTest, public ::testing::WithParamInterface<zt::FileObstacle> {};

// OK that cannot write says so, naming the file, and keeps the dialog with the user's edits; the
// file is as it was. Once the file can be written, OK saves the same edits.
TEST_P(SettingsOkObstacleTest, OkNamesTheFileAndKeepsTheEdits)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha"), Editor(L"Beta")}, {}));
    std::string sBefore = zt::ReadBytes(Ini());
    Open();
    RemoteList list(m_hList);
    RemoveRow(list, 1, L"DefBeta");

    HANDLE hHeld = GetParam().Set(Ini());
    ClickControl(m_hDlg, IDOK);
    HWND hBox = WaitBox();
    ASSERT_NE(nullptr, hBox) << "no message";
    std::wstring sText = zt::MessageBoxText(hBox);
    EXPECT_NE(std::wstring::npos, sText.find(L"\\Zorvel.ini\n")) << zt::ToUtf8(sText);
    EXPECT_GT(sText.size(), sText.find(L"\n\n") + 2) << "the system's reason follows the name";
    PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return !IsWindow(hBox); }));
    Sleep(200);
    EXPECT_TRUE(IsWindowVisible(m_hDlg)) << "the dialog stays open";
    EXPECT_EQ(L"DefBeta", list.Names()) << "with the user's edits";
    zt::ClearFileObstacle(Ini(), hHeld);
    EXPECT_EQ(sBefore, zt::ReadBytes(Ini())) << "the file is as it was";

    Close(IDOK);
    EXPECT_EQ(L"2", Read(L"General", L"Count"));
    EXPECT_EQ(L"Beta", Read(L"Program1", L"Name"));
    EXPECT_EQ(L"\x01", Read(L"Program2", L"Name"));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, SettingsOkObstacleTest, ::testing::ValuesIn(zt::FileObstacles()),
                         [](const ::testing::TestParamInfo<zt::FileObstacle>& info) { return std::string(info.param.pszName); });

TEST_F(SettingsTest, AddAppendsARowAndOkWritesIt)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha")}, {}));
    Open();
    RemoteList list(m_hList);
    ClickControl(m_hDlg, IDC_SETTINGS_ADD);
    // A new editor starts with the program browser.
    ASSERT_TRUE(zt::AnswerOpenDialog(m_proc.Pid(), zt::StubEditorPath()));
    HWND hEdit = zt::WaitForDialog(m_proc.Pid(), L"Zorvel Editor Modify", 10000);
    ASSERT_NE(nullptr, hEdit);
    EXPECT_EQ(0, _wcsicmp(zt::StubEditorPath().c_str(), zt::ItemText(hEdit, IDC_EDIT_PATH).c_str()));
    EXPECT_EQ(L"", zt::ItemText(hEdit, IDC_EDIT_EXTENSIONS)) << "Add starts from an empty record";
    zt::SetItemText(hEdit, IDC_EDIT_NAME, L"Added");
    zt::SetItemText(hEdit, IDC_EDIT_EXTENSIONS, L"add,");
    ClickControl(hEdit, IDOK);
    ASSERT_TRUE(zt::WaitForGone(hEdit, 10000));
    EXPECT_EQ(L"DefAlphaAdded", list.Names());
    EXPECT_EQ(LIST_IMAGE_PROGRAM, list.Image(2)) << "the stub editor has no icon: the system's icon for programs";
    Close(IDOK);
    EXPECT_EQ(L"3", Read(L"General", L"Count"));
    EXPECT_EQ(L"Added", Read(L"Program2", L"Name"));
    EXPECT_EQ(L"add,", Read(L"Program2", L"Type"));
}

TEST_F(SettingsTest, DoubleClickModifiesTheRowAndCancelKeepsTheFile)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha"), Editor(L"Beta")}, {}));
    std::string sBefore = zt::ReadBytes(Ini());
    Open();
    RemoteList list(m_hList);
    RECT rc = list.Row(2);
    POINT pt = {rc.left + 30, (rc.top + rc.bottom) / 2};
    zt::Click(pt.x, pt.y);
    zt::Click(pt.x, pt.y);
    HWND hEdit = zt::WaitForDialog(m_proc.Pid(), L"Zorvel Editor Modify", 10000);
    ASSERT_NE(nullptr, hEdit) << "a double click opens the editor dialog";
    EXPECT_EQ(L"Beta", zt::ItemText(hEdit, IDC_EDIT_NAME));
    zt::SetItemText(hEdit, IDC_EDIT_NAME, L"Renamed");
    ClickControl(hEdit, IDOK);
    ASSERT_TRUE(zt::WaitForGone(hEdit, 10000));
    EXPECT_EQ(L"DefAlphaRenamed", list.Names());
    Close(IDCANCEL);
    EXPECT_EQ(sBefore, zt::ReadBytes(Ini())) << "the change lived in the list only";
}

TEST_F(SettingsTest, ModifyWithoutAFocusedRowShowsMessage81)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def")}, {}));
    Open();
    ClickControl(m_hDlg, IDC_SETTINGS_MODIFY);
    HWND hBox = WaitBox();
    ASSERT_NE(nullptr, hBox);
    EXPECT_EQ(L"Please select an item.", zt::MessageBoxText(hBox));
    PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return !IsWindow(hBox); }));
    Close(IDCANCEL);
}

// ---- row dragging with the real mouse ----

struct DragCase
{
    const char* pszName;
    std::vector<std::wstring> editors;   // "" is an empty default place
    int nFrom, nTo;
    const wchar_t* pszAfter;
    bool bFirstWithoutProgram = false;   // the default editor has a name and no program
};
ZT_PRINT_AS_NAME(DragCase)

const DragCase s_aDrags[] = {
    {"OntoTheEmptyFirstRow", {L"", L"Alpha", L"Beta", L"Gamma"}, 2, 0, L"BetaAlphaGamma"},
    {"OntoAFilledFirstRow", {L"Def", L"Alpha", L"Beta"}, 2, 0, L"BetaDefAlpha"},
    {"TheDefaultDown", {L"Def", L"Alpha", L"Beta"}, 0, 2, L"_AlphaDefBeta"},
    {"DownAmongOthers", {L"Def", L"Alpha", L"Beta", L"Gamma"}, 1, 3, L"DefBetaGammaAlpha"},
    // A name without a program is an editor, not the empty place: it is neither taken nor kept.
    {"OntoADefaultWithoutProgram", {L"Def", L"Alpha", L"Beta"}, 2, 0, L"BetaDefAlpha", true},
    {"TheDefaultWithoutProgramDown", {L"Def", L"Alpha", L"Beta"}, 0, 2, L"_AlphaDefBeta", true},
};

class SettingsDragTest : public SettingsTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(SettingsDragTest, RowsFollowThePointerAndOkWritesTheOrder)
{
    const DragCase& c = GetParam();
    std::vector<zt::EditorDef> editors;
    for (const std::wstring& s : c.editors)
        editors.push_back(s.empty() ? zt::EditorDef() : Editor(s));
    if (c.bFirstWithoutProgram)
        editors[0].sPath.clear();
    ASSERT_TRUE(zt::WriteIni(Ini(), editors, {}));
    Open();
    RemoteList list(m_hList);
    RECT from = list.Row(c.nFrom), to = list.Row(c.nTo);
    int x = from.left + 30;
    ASSERT_TRUE(ClickRow(list, c.nFrom, x));
    Drag({x, (from.top + from.bottom) / 2}, {{x, (to.top + to.bottom) / 2}});
    ASSERT_TRUE(zt::WaitUntil(3000, [&] { return list.Names() == c.pszAfter; })) << zt::ToUtf8(list.Names());
    Close(IDOK);
    EXPECT_EQ(c.pszAfter, IniNames());
}

INSTANTIATE_TEST_SUITE_P(Drags, SettingsDragTest, ::testing::ValuesIn(s_aDrags),
                         [](const ::testing::TestParamInfo<DragCase>& i) { return std::string(i.param.pszName); });

TEST_F(SettingsTest, DragThenCancelKeepsTheOrder)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha"), Editor(L"Beta")}, {}));
    std::string sBefore = zt::ReadBytes(Ini());
    Open();
    RemoteList list(m_hList);
    RECT from = list.Row(2), to = list.Row(1);
    int x = from.left + 30;
    ASSERT_TRUE(ClickRow(list, 2, x));
    Drag({x, (from.top + from.bottom) / 2}, {{x, (to.top + to.bottom) / 2}});
    ASSERT_TRUE(zt::WaitUntil(3000, [&] { return list.Names() == L"DefBetaAlpha"; })) << zt::ToUtf8(list.Names());
    Close(IDCANCEL);
    EXPECT_EQ(sBefore, zt::ReadBytes(Ini()));
}

// Esc while the button is still down: the rows go back to where this drag found them, and only
// the drag ends; the next Esc cancels the dialog as ever.
struct EscCase
{
    const char* pszName;
    std::vector<std::wstring> editors;   // "" is an empty default place
    int nFrom, nTo;
    const wchar_t* pszDuring;
};
ZT_PRINT_AS_NAME(EscCase)

const EscCase s_aEscapes[] = {
    {"AmongOthers", {L"Def", L"Alpha", L"Beta", L"Gamma"}, 2, 1, L"DefBetaAlphaGamma"},
    {"OntoTheEmptyFirstRow", {L"", L"Alpha", L"Beta"}, 2, 0, L"BetaAlpha"},
    {"TheDefaultDown", {L"Def", L"Alpha", L"Beta"}, 0, 2, L"_AlphaDefBeta"},
};

class SettingsEscTest : public SettingsTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(SettingsEscTest, EscPutsTheRowsBackAndKeepsTheDialog)
{
    const EscCase& c = GetParam();
    std::vector<zt::EditorDef> editors;
    std::wstring sBefore;
    for (const std::wstring& s : c.editors)
    {
        editors.push_back(s.empty() ? zt::EditorDef() : Editor(s));
        sBefore += s.empty() ? L"_" : s;
    }
    ASSERT_TRUE(zt::WriteIni(Ini(), editors, {}));
    std::string sIniBefore = zt::ReadBytes(Ini());
    Open();
    RemoteList list(m_hList);
    HoldRowDrag(list, c.nFrom, c.nTo, c.pszDuring);
    zt::PressKey(VK_ESCAPE);
    EXPECT_TRUE(zt::WaitUntil(3000, [&] { return list.Names() == sBefore; })) << zt::ToUtf8(list.Names());
    EXPECT_FALSE(Capturing()) << "the drag went on";
    zt::MouseButton(MOUSEEVENTF_LEFTUP);
    Sleep(300);
    ASSERT_TRUE(IsWindowVisible(m_hDlg)) << "Esc closed the dialog";
    EXPECT_TRUE(list.Selected(c.nFrom)) << "the dragged row is selected again";
    // The next Esc is the dialog's Cancel.
    zt::PressKey(VK_ESCAPE);
    DWORD nExit = 99;
    ASSERT_TRUE(m_proc.Wait(15000, &nExit)) << "the second Esc did not cancel Settings";
    EXPECT_EQ(sIniBefore, zt::ReadBytes(Ini()));
}

INSTANTIATE_TEST_SUITE_P(Escapes, SettingsEscTest, ::testing::ValuesIn(s_aEscapes),
                         [](const ::testing::TestParamInfo<EscCase>& i) { return std::string(i.param.pszName); });

TEST_F(SettingsTest, EscDuringADragKeepsTheEditsBeforeIt)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha"), Editor(L"Beta"), Editor(L"Gamma")}, {}));
    Open();
    RemoteList list(m_hList);
    HoldRowDrag(list, 3, 1, L"DefGammaAlphaBeta");
    zt::MouseButton(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(zt::WaitUntil(3000, [&] { return !Capturing(); }));
    HoldRowDrag(list, 3, 2, L"DefGammaBetaAlpha");
    zt::PressKey(VK_ESCAPE);
    EXPECT_TRUE(zt::WaitUntil(3000, [&] { return list.Names() == L"DefGammaAlphaBeta"; })) << zt::ToUtf8(list.Names());
    zt::MouseButton(MOUSEEVENTF_LEFTUP);
    Sleep(300);
    ASSERT_TRUE(IsWindowVisible(m_hDlg)) << "Esc closed the dialog";
    Close(IDOK);
    EXPECT_EQ(L"DefGammaAlphaBeta", IniNames());
}

// Windows takes the capture away (Alt+Tab, another window) with WM_CANCELMODE; Wine has no window
// manager here to do it, so the test sends it. The drag ends where it stands: later moves over
// the dialog, with or without the button, move nothing.
TEST_F(SettingsTest, LosingTheCaptureEndsTheDrag)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha"), Editor(L"Beta"), Editor(L"Gamma")}, {}));
    Open();
    RemoteList list(m_hList);
    HoldRowDrag(list, 2, 1, L"DefBetaAlphaGamma");
    SendMessageW(m_hDlg, WM_CANCELMODE, 0, 0);
    ASSERT_TRUE(zt::WaitUntil(3000, [&] { return !Capturing(); }));
    zt::MouseButton(MOUSEEVENTF_LEFTUP);
    // The dialog's own margin left of the list, level with the last row: a drag going on
    // would carry the block there.
    RECT rcList, last = list.Row(3);
    GetWindowRect(m_hList, &rcList);
    POINT pt = {rcList.left - 2, (last.top + last.bottom) / 2};
    ASSERT_EQ(m_hDlg, WindowFromPoint(pt)) << "the point is not on the dialog itself";
    for (int i = 0; i < 3; i++)
    {
        zt::MoveMouse(pt.x, pt.y + (i % 2));
        Sleep(100);
    }
    Sleep(300);
    EXPECT_EQ(L"DefBetaAlphaGamma", list.Names());
    Close(IDOK);
    EXPECT_EQ(L"DefBetaAlphaGamma", IniNames());
}

// Ctrl+click clears the only selection; a drag that then begins has no rows to carry, and the
// empty default place stays.
TEST_F(SettingsTest, DragWithNoRowSelectedMovesNothing)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {zt::EditorDef(), Editor(L"Alpha"), Editor(L"Beta"), Editor(L"Gamma")}, {}));
    zt::ClearLog();
    Open();
    RemoteList list(m_hList);
    RECT from = list.Row(1), to = list.Row(2);
    int x = from.left + 30;
    ASSERT_TRUE(ClickRow(list, 1, x));
    Sleep(GetDoubleClickTime() + 50);
    zt::KeyDown(VK_CONTROL);
    zt::MoveMouse(x, (from.top + from.bottom) / 2);
    zt::MouseButton(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(zt::WaitUntil(3000, [&] { return !list.Selected(1); })) << "Ctrl+click kept the selection";
    for (int y = (from.top + from.bottom) / 2 + 3; y <= (to.top + to.bottom) / 2; y += 3)
    {
        zt::MoveMouse(x, y);
        Sleep(50);
    }
    Sleep(300);
    zt::MouseButton(MOUSEEVENTF_LEFTUP);
    zt::KeyUp(VK_CONTROL);
    Sleep(300);
    EXPECT_NE(std::wstring::npos, zt::ReadLog().find(L"Row drag without a selected row")) << "no drag without a selected row began";
    EXPECT_EQ(L"_AlphaBetaGamma", list.Names());
    Close(IDOK);
    EXPECT_EQ(L"_AlphaBetaGamma", IniNames());
}

TEST_F(SettingsTest, DragBelowTheEdgeScrollsOnEveryMove)
{
    std::vector<zt::EditorDef> editors;
    for (int i = 0; i < 60; i++)
        editors.push_back(Editor(L"E" + std::to_wstring(i), zt::MissingProgram()));
    ASSERT_TRUE(zt::WriteIni(Ini(), editors, {}));
    Open();
    RemoteList list(m_hList);
    int nPage = list.PerPage();
    ASSERT_GT(nPage, 3);
    ASSERT_LT(nPage, 30);
    RECT from = list.Row(1);
    RECT rcList;
    GetWindowRect(m_hList, &rcList);
    int x = from.left + 30;
    ASSERT_TRUE(ClickRow(list, 1, x));
    auto rowOfE1 = [&] {
        int k = 0;
        while (k < list.Count() && list.Text(k, 0) != L"E1")
            k++;
        return k;
    };
    const int nMoves = 20;
    std::vector<POINT> path;
    for (int i = 0; i < nMoves; i++)
        path.push_back({x, rcList.bottom + 10 + (i % 2)});   // below the list, one move after another
    // The first move carries E1 to the row after the last visible one, and every further move at
    // least one row on (the platform may add moves of its own while the list scrolls). A drag
    // that stops once the next row is half visible fails here.
    Drag({x, (from.top + from.bottom) / 2}, path, [&](size_t i) { return rowOfE1() >= nPage + (int)i; });
    int nRow = rowOfE1();
    EXPECT_GE(nRow, nPage + nMoves - 1);
    EXPECT_GE(nRow, list.Top());
    EXPECT_LT(nRow, list.Top() + nPage) << "the dragged row is fully visible";
    EXPECT_TRUE(list.Selected(nRow));
    Close(IDOK);
    EXPECT_EQ(L"E1", Read(L"Program" + std::to_wstring(nRow), L"Name"));
    EXPECT_EQ(L"E2", Read(L"Program1", L"Name"));
    EXPECT_EQ(L"60", Read(L"General", L"Count"));
}

// ---- Options from Settings ----

TEST_F(SettingsTest, OptionsWithAnotherLanguageRelabelsSettingsAtOnce)
{
    CopyLanguages();
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def", L"", L"txt,"), Editor(L"Alpha", zt::MissingProgram(), L"c,h,"),
                                     Editor(L"Beta", L"", L"*")}, {}));
    Open();
    ClickControl(m_hDlg, IDC_SETTINGS_OPTIONS);
    HWND hOpt = zt::WaitForProcessWindow(m_proc.Pid(), L"#32770", L"Zorvel Options", 10000);
    ASSERT_NE(nullptr, hOpt);
    CComboBox lang(hOpt, IDC_OPTIONS_LANGUAGE);
    ASSERT_EQ(4, lang.GetCount());
    lang.SetCurSel(2);   // English, French, German, Russian: sorted
    EXPECT_EQ(L"German - Deutsch", WindowText(lang));
    ClickControl(hOpt, IDOK);
    ASSERT_TRUE(zt::WaitUntil(10000, [&] { return !IsWindow(hOpt); }));
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return WindowText(m_hDlg) == L"Zorvel - Einstellungen"; }))
        << "Settings still titled " << zt::ToUtf8(WindowText(m_hDlg));
    EXPECT_EQ(L"&Hinzuf\x00FCgen", WindowText(GetDlgItem(m_hDlg, IDC_SETTINGS_ADD)));
    EXPECT_EQ(L"&Abbrechen", WindowText(GetDlgItem(m_hDlg, IDCANCEL)));
    zt::ShotOf(m_hDlg, L"settings-german.bmp");
    Close(IDCANCEL);
    EXPECT_EQ(L"German", Read(L"Options", L"Language")) << "Options wrote it even though Settings was cancelled";
}

// Once another language is chosen, the list still offers the way back: the English file, whose
// texts are the built-in ones, relabels everything in English again.
TEST_F(SettingsTest, OptionsSwitchBackToEnglish)
{
    CopyLanguages();
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def", L"", L"txt,")}, {{L"Language", L"German"}}));
    Open(L"Zorvel - Einstellungen", L"F4");
    ClickControl(m_hDlg, IDC_SETTINGS_OPTIONS);
    HWND hOpt = zt::WaitForProcessWindow(m_proc.Pid(), L"#32770", L"Zorvel - Optionen", 10000);
    ASSERT_NE(nullptr, hOpt) << "no German Options dialog";
    CComboBox lang(hOpt, IDC_OPTIONS_LANGUAGE);
    EXPECT_EQ(L"German - Deutsch", WindowText(lang));
    ASSERT_EQ(4, lang.GetCount());
    lang.SetCurSel(0);
    EXPECT_EQ(L"English - English", WindowText(lang));
    ClickControl(hOpt, IDOK);
    ASSERT_TRUE(zt::WaitUntil(10000, [&] { return !IsWindow(hOpt); }));
    ASSERT_TRUE(zt::WaitUntil(5000, [&] { return WindowText(m_hDlg) == L"Zorvel Settings"; }))
        << "Settings still titled " << zt::ToUtf8(WindowText(m_hDlg));
    EXPECT_EQ(L"&Add", WindowText(GetDlgItem(m_hDlg, IDC_SETTINGS_ADD)));
    EXPECT_EQ(L"&Cancel", WindowText(GetDlgItem(m_hDlg, IDCANCEL)));
    Close(IDOK);
    EXPECT_EQ(L"English", Read(L"Options", L"Language"));
}

// The screen resolution that processes started from now on see (Wine reads it at a process's
// start); the previous value comes back on destruction.
class DpiScope
{
public:
    explicit DpiScope(DWORD nDpi)
    {
        DWORD cb = sizeof(m_nOld);
        m_bHad = RegGetValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", RRF_RT_REG_DWORD, NULL, &m_nOld, &cb) == ERROR_SUCCESS;
        Set(nDpi);
    }
    ~DpiScope()
    {
        if (m_bHad)
            Set(m_nOld);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels");
    }
private:
    static constexpr const WCHAR* kKey = L"Control Panel\\Desktop";
    static void Set(DWORD n) { RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", REG_DWORD, &n, sizeof(n)); }
    DWORD m_nOld = 96;
    bool m_bHad = false;
};

// At 96 and at 144 DPI, with this system's dialog font: the buttons never overlap and stay inside
// the client area, at the first opening, after a resize to the smallest size, and at the next
// opening with the saved size.
class SettingsDpiTest : public SettingsTest, public ::testing::WithParamInterface<int>
{
protected:
    void ExpectButtonsFit(const char* pszWhen)
    {
        RECT rcClient;
        GetClientRect(m_hDlg, &rcClient);
        MapWindowPoints(m_hDlg, NULL, (POINT*)&rcClient, 2);
        const int aIds[] = {IDC_SETTINGS_OPTIONS, IDC_SETTINGS_ADD, IDC_SETTINGS_MODIFY, IDC_SETTINGS_REMOVE, IDOK, IDCANCEL};
        std::vector<RECT> buttons;
        for (int nId : aIds)
        {
            HWND h = GetDlgItem(m_hDlg, nId);
            if (!IsWindowVisible(h))
                continue;
            RECT rc;
            GetWindowRect(h, &rc);
            EXPECT_TRUE(rc.left >= rcClient.left && rc.top >= rcClient.top && rc.right <= rcClient.right &&
                        rc.bottom <= rcClient.bottom)
                << pszWhen << ": button " << nId << " outside the client area";
            for (const RECT& other : buttons)
            {
                RECT rcBoth;
                EXPECT_FALSE(IntersectRect(&rcBoth, &rc, &other)) << pszWhen << ": button " << nId << " overlaps";
            }
            buttons.push_back(rc);
        }
        EXPECT_EQ(6u, buttons.size()) << pszWhen;
        RECT rcList;
        GetWindowRect(m_hList, &rcList);
        for (const RECT& rc : buttons)
            EXPECT_LE(rcList.bottom, rc.top) << pszWhen << ": the list reaches into the buttons";
    }
    // Drags the bottom-right corner far up and left with the real mouse: the smallest size.
    void ShrinkToTheMinimum() { DragCornerUpLeft(60, 40); }
};

TEST_P(SettingsDpiTest, ButtonsNeverOverlapAndStayInside)
{
    DpiScope dpi(GetParam());
    CopyLanguages();
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def"), Editor(L"Alpha")}, {}));
    Open();
    ExpectButtonsFit("first opening");
    std::wstring sDpi = std::to_wstring(GetParam());
    if (GetParam() != 96)
    {
        zt::ShotOf(m_hDlg, L"settings-" + sDpi + L"dpi.bmp");
        ClickControl(m_hDlg, IDC_SETTINGS_OPTIONS);
        HWND hOpt = zt::WaitForProcessWindow(m_proc.Pid(), L"#32770", L"Zorvel Options", 10000);
        ASSERT_NE(nullptr, hOpt);
        zt::ShotOf(hOpt, L"dialog-options-" + sDpi + L"dpi.bmp");
        PostMessageW(hOpt, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(zt::WaitUntil(10000, [&] { return !IsWindow(hOpt); }));
    }
    ShrinkToTheMinimum();
    ExpectButtonsFit("after a resize");
    RECT rcSaved;
    GetWindowRect(m_hDlg, &rcSaved);
    Close(IDOK);
    Open();
    ExpectButtonsFit("second opening");
    RECT rc;
    GetWindowRect(m_hDlg, &rc);
    EXPECT_EQ(rcSaved.right - rcSaved.left, rc.right - rc.left) << "the saved size";
    Close(IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Dpi, SettingsDpiTest, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

// A saved position on a monitor that is gone (here: beyond the right edge of every screen): the
// dialog opens whole on a present monitor, with the saved size.
TEST_F(SettingsTest, PositionOnAMonitorThatIsGoneComesBackOntoTheScreen)
{
    ASSERT_TRUE(zt::WriteIni(Ini(), {Editor(L"Def")}, {}));
    int xGone = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN) + 300;
    WriteSetting(L"WinPos", std::to_wstring((100 << 16) | xGone));
    WriteSetting(L"WinSize", std::to_wstring((330 << 16) | 610));
    Open();
    RECT rc;
    GetWindowRect(m_hDlg, &rc);
    EXPECT_EQ(610, rc.right - rc.left);
    EXPECT_EQ(330, rc.bottom - rc.top);
    EXPECT_NE(nullptr, MonitorFromRect(&rc, MONITOR_DEFAULTTONULL)) << "left at " << rc.left;
    RECT rcWork;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0));
    EXPECT_LE(rc.right, rcWork.right);
    EXPECT_EQ(100, rc.top);
    Close(IDCANCEL);
}

} // namespace
