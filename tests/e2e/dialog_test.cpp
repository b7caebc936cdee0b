// The dialogs that the selection menu opens, as the user meets them: Zorvel.exe started as the
// file manager's F4 editor next to the stand-in, its menu, the editor dialog (new and modify),
// the program browser and the About dialog driven with real keys and clicks from this process.
#include <gtest/gtest.h>
#include "dialogsupport.h"
#include "menue2e.h"
#include "menusupport.h"
#include "resource.h"
#include "version.h"
#include <algorithm>
#include <cwctype>

namespace {

using zt::EditorDef;

const WCHAR kEditTitle[] = L"Zorvel Editor Modify";
const WCHAR kStubDescription[] = L"Stub Editor for Tests";

// The selection-menu fixture with what the dialog tests add: editors with a program of their
// own, the menu layout they give, and Zorvel started with the tools folder in a variable.
class DialogE2ETest : public zt::MenuE2ETest
{
protected:
    std::vector<bool> m_layout;

    static std::wstring Tool(const std::wstring& sName) { return zt::ExeDir() + sName; }
    static std::wstring ToolDir()
    {
        std::wstring s = zt::ExeDir();
        return s.substr(0, s.size() - 1);
    }
    static EditorDef EdAt(const std::wstring& sName, const std::wstring& sPath, const std::wstring& sParam = L"",
                          const std::wstring& sType = L"")
    {
        return EditorDef{sName, sPath, sParam, sType, 0};
    }

    // Foreground mode for a plain F4, no tooltips; the editors and the layout of their menu.
    void WriteEditors(const std::vector<EditorDef>& editors,
                      const std::vector<std::pair<std::wstring, std::wstring>>& options = {})
    {
        WriteIni(editors, options);
        bool bDefault = !editors.empty() && !editors[0].sName.empty();
        m_layout = zt::Layout(bDefault, editors.empty() ? 0 : (int)editors.size() - 1);
    }
    int OtherProgramPosition() const { return (int)m_layout.size() - 4; }
    int AboutPosition() const { return (int)m_layout.size() - 1; }
    void ClickAt(HWND hMenuWnd, int nPosition) { ClickItem(hMenuWnd, m_layout, nPosition); }

    // F4 on a file of the stand-in's list (a.txt unless named); gives the menu window.
    HWND StartOnTxt(const std::wstring& sFile = L"a.txt")
    {
        StartPanel({sFile});
        EXPECT_TRUE(m_zorvel.Start(m_prog.Exe(), Q(m_files.File(sFile)), m_work.Path(),
                                   {{L"ZORVEL_STUB_LOG", StubLog()}, {L"ZORVEL_TOOLDIR", ToolDir()}}));
        return WaitForMenu();
    }

    HWND WaitForEditDialog()
    {
        HWND h = zt::WaitForDialog(m_zorvel.Pid(), kEditTitle, 15000);
        EXPECT_NE(nullptr, h) << "the editor dialog did not open; log:\n" << zt::ToUtf8(zt::ReadLog());
        if (h != NULL)
            zt::WaitUntil(3000, [&] { return GetForegroundWindow() == h; });
        return h;
    }

    // The message box of Zorvel over its dialog; gives its text and answers it with the key.
    std::wstring AnswerBox(WORD vk)
    {
        HWND hBox = NULL;
        zt::WaitUntil(10000, [&] { return (hBox = zt::FindMessageBox(m_zorvel.Pid())) != NULL; });
        if (hBox == NULL)
            return L"(no message box)";
        std::wstring sText = zt::MessageBoxText(hBox);
        zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hBox; });
        zt::PressKey(vk);
        EXPECT_TRUE(zt::WaitForGone(hBox, 10000)) << "the message box stayed";
        return sText;
    }

    // Esc on the menu shown again; Zorvel then ends without opening anything.
    void EscapeMenu()
    {
        ASSERT_NE(nullptr, WaitForMenu()) << "the menu was not shown again";
        zt::PressKey(VK_ESCAPE);
        ExpectZorvelEnds();
    }

    // The stub's start records, once there are as many as expected (or the time is up).
    std::vector<zt::StubRecord> Starts(size_t nExpected)
    {
        std::vector<zt::StubRecord> records;
        zt::WaitUntil(15000, [&] {
            records = zt::StartRecords(zt::ReadStubRecords(StubLog()));
            return records.size() >= nExpected;
        });
        return records;
    }
};

// ---- About ----

// A build without addresses (the default) shows no address rows: no placeholder reaches the user.
// The links themselves, with addresses given, are tested in-process (ui/dialogbase_test.cpp).
TEST_F(DialogE2ETest, AboutShowsTheVersionAndNoAddressWithoutOne)
{
    WriteEditors({EdAt(L"Def", Tool(L"PlainMenu.exe"))});
    HWND hMenu = StartOnTxt();
    ASSERT_NE(nullptr, hMenu);
    ClickAt(hMenu, AboutPosition());
    HWND hAbout = zt::WaitForDialog(m_zorvel.Pid(), L"About Zorvel", 15000);
    ASSERT_NE(nullptr, hAbout) << "About did not open";
    EXPECT_EQ(0u, zt::ItemText(hAbout, IDC_ABOUT_VERSION).find(L"Version " ZT_WIDEN(ZORVEL_VERSION_TEXT) L" Unicode ("))
        << zt::ToUtf8(zt::ItemText(hAbout, IDC_ABOUT_VERSION));
    EXPECT_EQ(L"&OK", zt::ItemText(hAbout, IDOK));
    EXPECT_EQ(L"Free software: use it, share it, mend it.", zt::ItemText(hAbout, IDC_ABOUT_NOTICE));
    for (int nID : {IDC_ABOUT_HOMEPAGE_LABEL, IDC_ABOUT_HOMEPAGE, IDC_ABOUT_EMAIL_LABEL, IDC_ABOUT_EMAIL})
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hAbout, nID))) << "control " << nID;
    // The OK button moved up with the rows: nothing visible is left below the notice but it.
    RECT rcOK, rcNotice, rcClient;
    GetWindowRect(GetDlgItem(hAbout, IDOK), &rcOK);
    GetWindowRect(GetDlgItem(hAbout, IDC_ABOUT_NOTICE), &rcNotice);
    GetClientRect(hAbout, &rcClient);
    MapWindowPoints(hAbout, NULL, (POINT*)&rcClient, 2);
    EXPECT_GT(rcOK.top, rcNotice.bottom);
    EXPECT_LT(rcOK.top - rcNotice.bottom, 40) << "a gap where the rows were";
    EXPECT_LE(rcOK.bottom, rcClient.bottom);
    zt::ShotOf(hAbout, L"about.bmp");

    SetForegroundWindow(hAbout);
    zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hAbout; });
    zt::PressKey(VK_ESCAPE);
    EXPECT_TRUE(zt::WaitForGone(hAbout, 10000));
    EscapeMenu();
}

// ---- "Other Program..." ----

struct NewCase
{
    const char* pszName;
    const WCHAR* pszProgram;   // in the tools folder
    const WCHAR* pszExpectedName;
};
ZT_PRINT_AS_NAME(NewCase)

// A copy of a tool in a folder of Program Files, as users keep their editors (and as the
// pictures of the dialog should show them); removed again on destruction.
class InstalledTool
{
public:
    explicit InstalledTool(const std::wstring& sName)
        : m_sDir(L"C:\\Program Files\\Zorvel Tests\\"), m_sPath(m_sDir + sName)
    {
        CreateDirectoryW(m_sDir.c_str(), NULL);
        m_bOk = CopyFileW((zt::ExeDir() + sName).c_str(), m_sPath.c_str(), FALSE) != 0;
    }
    ~InstalledTool()
    {
        DeleteFileW(m_sPath.c_str());
        RemoveDirectoryW(m_sDir.c_str());
    }
    bool Ok() const { return m_bOk; }
    const std::wstring& Path() const { return m_sPath; }
private:
    std::wstring m_sDir, m_sPath;
    bool m_bOk = false;
};

class OtherProgramTest : public DialogE2ETest, public ::testing::WithParamInterface<NewCase> {};

TEST_P(OtherProgramTest, AddsTheChosenProgramForTheGroupsExtension)
{
    WriteEditors({EdAt(L"Def", Tool(L"PlainMenu.exe"), L"-d")});
    HWND hMenu = StartOnTxt();
    ASSERT_NE(nullptr, hMenu);
    ClickAt(hMenu, OtherProgramPosition());
    InstalledTool tool(GetParam().pszProgram);
    ASSERT_TRUE(tool.Ok());
    const std::wstring& sProgram = tool.Path();
    ASSERT_TRUE(zt::AnswerOpenDialog(m_zorvel.Pid(), sProgram)) << "the program browser was not answered";
    HWND hDlg = WaitForEditDialog();
    ASSERT_NE(nullptr, hDlg);
    EXPECT_EQ(GetParam().pszExpectedName, zt::ItemText(hDlg, IDC_EDIT_NAME));
    EXPECT_EQ(sProgram, zt::ItemText(hDlg, IDC_EDIT_PATH));
    EXPECT_EQ(L"", zt::ItemText(hDlg, IDC_EDIT_PARAM));
    EXPECT_EQ(L"txt,", zt::ItemText(hDlg, IDC_EDIT_EXTENSIONS));
    EXPECT_EQ(0, zt::ComboSelection(hDlg, IDC_EDIT_MODE));
    EXPECT_FALSE(zt::IsChecked(hDlg, IDC_EDIT_DEFAULT));
    EXPECT_EQ(L"&Set as Default Editor", zt::ItemText(hDlg, IDC_EDIT_DEFAULT));
    zt::ShotOf(hDlg, std::wstring(L"edit-new-") + (GetParam().pszProgram[0] == L'S' ? L"described" : L"plain") + L".bmp");

    zt::PressKey(VK_RETURN);
    ASSERT_TRUE(zt::WaitForGone(hDlg, 10000)) << "Enter did not confirm";
    HWND hAgain = WaitForMenu();
    ASSERT_NE(nullptr, hAgain) << "the menu was not shown again";
    EXPECT_EQ((std::vector<std::wstring>{L"Def", GetParam().pszExpectedName}), IniNames());
    EXPECT_EQ(sProgram, Ini(L"Program1", L"Path"));
    EXPECT_EQ(L"txt,", Ini(L"Program1", L"Type"));
    EXPECT_EQ(L"0", Ini(L"Program1", L"Mode"));

    // The rebuilt menu lists the new editor in bold below the separator: choose it.
    m_layout = zt::Layout(true, 1);
    ClickAt(hAgain, 3);
    ExpectZorvelEnds();
    if (GetParam().pszProgram == std::wstring(L"StubEditor.exe"))
    {
        std::vector<zt::StubRecord> starts = Starts(1);
        ASSERT_EQ(1u, starts.size());
        EXPECT_NE(std::wstring::npos, starts[0].sCmd.find(L"\"" + m_files.File(L"a.txt") + L"\"")) << zt::ToUtf8(starts[0].sCmd);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OtherProgramTest,
    ::testing::Values(NewCase{"NameFromTheVersionResource", L"StubEditor.exe", kStubDescription},
                      NewCase{"NameFromTheFileName", L"MiniLauncher.exe", L"MiniLauncher"}),
    [](const ::testing::TestParamInfo<NewCase>& info) { return std::string(info.param.pszName); });

struct RefusalCase
{
    const char* pszName;
    std::wstring sName;   // typed into the name edit
    std::wstring sPath;   // typed into the path edit
    int nMessage;         // 84 name, 85 path
};
ZT_PRINT_AS_NAME(RefusalCase)

class RefusalTest : public DialogE2ETest, public ::testing::WithParamInterface<RefusalCase> {};

// The browser cancelled: the dialog opens empty but for the extension; OK refuses what cannot be
// stored, with the focus where the fault is; Cancel then leaves the INI file as it was.
TEST_P(RefusalTest, OkRefusesAndCancelWritesNothing)
{
    WriteEditors({EdAt(L"Def", Tool(L"PlainMenu.exe"))});
    const std::string sIniBefore = zt::ReadBytes(m_prog.Ini());
    HWND hMenu = StartOnTxt();
    ASSERT_NE(nullptr, hMenu);
    ClickAt(hMenu, OtherProgramPosition());
    HWND hOpen = zt::WaitForDialog(m_zorvel.Pid(), L"Open", 15000);
    ASSERT_NE(nullptr, hOpen);
    zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hOpen; });
    zt::PressKey(VK_ESCAPE);
    HWND hDlg = WaitForEditDialog();
    ASSERT_NE(nullptr, hDlg);
    EXPECT_EQ(L"", zt::ItemText(hDlg, IDC_EDIT_NAME));
    EXPECT_EQ(L"", zt::ItemText(hDlg, IDC_EDIT_PATH));
    EXPECT_EQ(L"txt,", zt::ItemText(hDlg, IDC_EDIT_EXTENSIONS));

    const RefusalCase& c = GetParam();
    zt::SetItemText(hDlg, IDC_EDIT_NAME, c.sName);
    zt::SetItemText(hDlg, IDC_EDIT_PATH, c.sPath);
    zt::FocusItem(hDlg, IDC_EDIT_PARAM);
    zt::PressKey(VK_RETURN);
    EXPECT_EQ(c.nMessage == 84 ? L"Please Check the editor name."
                               : L"Cannot find the editor specified, please check the path.",
              AnswerBox(VK_RETURN));
    ASSERT_TRUE(IsWindowVisible(hDlg)) << "the dialog closed on a refusal";
    EXPECT_TRUE(zt::WaitUntil(3000, [&] { return zt::FocusedItem(hDlg) == (c.nMessage == 84 ? IDC_EDIT_NAME : IDC_EDIT_PATH); }))
        << "focus on control " << zt::FocusedItem(hDlg);

    zt::PressKey(VK_ESCAPE);
    ASSERT_TRUE(zt::WaitForGone(hDlg, 10000)) << "Esc did not cancel";
    EscapeMenu();
    EXPECT_EQ(sIniBefore, zt::ReadBytes(m_prog.Ini())) << "Cancel changed the INI file";
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, RefusalTest,
    ::testing::Values(RefusalCase{"EmptyName", L"", L"C:\\windows\\notepad.exe", 84},
                      RefusalCase{"MissingProgram", L"Gone", L"C:\\no\\such\\editor.exe", 85},
                      RefusalCase{"Folder", L"Folder", L"C:\\windows", 85},
                      RefusalCase{"OverlongPath", L"Long", L"C:\\" + std::wstring(300, L'x') + L".exe", 85},
                      RefusalCase{"UnknownVariable", L"Var", L"%ZORVEL_NO_SUCH_VARIABLE%\\editor.exe", 85}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.pszName); });

TEST_F(DialogE2ETest, OverlongNameIsCutToTheNameField)
{
    WriteEditors({EdAt(L"Def", Tool(L"PlainMenu.exe"))});
    HWND hMenu = StartOnTxt();
    ASSERT_NE(nullptr, hMenu);
    ClickAt(hMenu, OtherProgramPosition());
    ASSERT_TRUE(zt::AnswerOpenDialog(m_zorvel.Pid(), Stub()));
    HWND hDlg = WaitForEditDialog();
    ASSERT_NE(nullptr, hDlg);
    zt::SetItemText(hDlg, IDC_EDIT_NAME, std::wstring(200, L'N'));
    zt::PressKey(VK_RETURN);
    ASSERT_TRUE(zt::WaitForGone(hDlg, 10000));
    EscapeMenu();
    EXPECT_EQ((std::vector<std::wstring>{L"Def", std::wstring(127, L'N')}), IniNames());
}

struct DuplicateCase
{
    const char* pszName;
    std::wstring sStoredPath;   // how the existing editor names the stub editor
    WORD vkAnswer;              // to question 88
};
ZT_PRINT_AS_NAME(DuplicateCase)

class DuplicateTest : public DialogE2ETest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateTest, AsksWhetherToReuseTheEditorOfTheSameProgram)
{
    const DuplicateCase& c = GetParam();
    WriteEditors({EdAt(L"Def", Tool(L"PlainMenu.exe")), EdAt(L"Old", c.sStoredPath, L"-o", L"htm,")});
    HWND hMenu = StartOnTxt();
    ASSERT_NE(nullptr, hMenu);
    ClickAt(hMenu, OtherProgramPosition());
    ASSERT_TRUE(zt::AnswerOpenDialog(m_zorvel.Pid(), Stub()));
    std::wstring sQuestion = AnswerBox(c.vkAnswer);
    EXPECT_EQ(0u, sQuestion.find(L"The editor \"" + Stub() + L"\" is already exist.")) << zt::ToUtf8(sQuestion);
    HWND hDlg = WaitForEditDialog();
    ASSERT_NE(nullptr, hDlg);
    bool bYes = c.vkAnswer == 'Y';
    if (bYes)
    {
        EXPECT_EQ(L"Old", zt::ItemText(hDlg, IDC_EDIT_NAME));
        EXPECT_EQ(c.sStoredPath, zt::ItemText(hDlg, IDC_EDIT_PATH));
        EXPECT_EQ(L"-o", zt::ItemText(hDlg, IDC_EDIT_PARAM));
        EXPECT_EQ(L"htm,txt,", zt::ItemText(hDlg, IDC_EDIT_EXTENSIONS));
    }
    else
    {
        EXPECT_EQ(kStubDescription, zt::ItemText(hDlg, IDC_EDIT_NAME));
        EXPECT_EQ(Stub(), zt::ItemText(hDlg, IDC_EDIT_PATH));
        EXPECT_EQ(L"txt,", zt::ItemText(hDlg, IDC_EDIT_EXTENSIONS));
    }
    zt::PressKey(VK_RETURN);
    ASSERT_TRUE(zt::WaitForGone(hDlg, 10000));
    EscapeMenu();
    if (bYes)
    {
        EXPECT_EQ((std::vector<std::wstring>{L"Def", L"Old"}), IniNames());
        EXPECT_EQ(L"htm,txt,", Ini(L"Program1", L"Type"));
        EXPECT_EQ(c.sStoredPath, Ini(L"Program1", L"Path"));
    }
    else
    {
        EXPECT_EQ((std::vector<std::wstring>{L"Def", L"Old", kStubDescription}), IniNames());
        EXPECT_EQ(L"htm,", Ini(L"Program1", L"Type"));
    }
}

std::wstring Upper(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](WCHAR c) { return (WCHAR)towupper(c); });
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    SameProgram, DuplicateTest,
    ::testing::Values(DuplicateCase{"OtherLetterCaseYes", Upper(zt::StubEditorPath()), 'Y'},
                      DuplicateCase{"EnvironmentVariableYes", L"%ZORVEL_TOOLDIR%\\StubEditor.exe", 'Y'},
                      DuplicateCase{"OtherLetterCaseNo", Upper(zt::StubEditorPath()), 'N'}),
    [](const ::testing::TestParamInfo<DuplicateCase>& info) { return std::string(info.param.pszName); });

struct LongExtensionCase
{
    const char* pszName;
    std::vector<EditorDef> editors;   // Def, and perhaps an editor of the stub's program
    WORD vkAnswer;                    // to question 88, 0 when none is asked
    const WCHAR* pszShown;            // the dialog's extensions
    const WCHAR* pszStored;           // Type of Program1 after OK
};
ZT_PRINT_AS_NAME(LongExtensionCase)

class LongExtensionTest : public DialogE2ETest, public ::testing::WithParamInterface<LongExtensionCase> {};

// An extension of more than 14 characters goes into the list whole, for a new editor and for
// the editor of the same program alike: a cut one would never match the file again.
TEST_P(LongExtensionTest, OtherProgramTakesTheWholeExtension)
{
    const LongExtensionCase& c = GetParam();
    WriteEditors(c.editors);
    HWND hMenu = StartOnTxt(L"x.sublime-project");
    ASSERT_NE(nullptr, hMenu);
    ClickAt(hMenu, OtherProgramPosition());
    ASSERT_TRUE(zt::AnswerOpenDialog(m_zorvel.Pid(), Stub()));
    if (c.vkAnswer != 0)
        AnswerBox(c.vkAnswer);
    HWND hDlg = WaitForEditDialog();
    ASSERT_NE(nullptr, hDlg);
    EXPECT_EQ(c.pszShown, zt::ItemText(hDlg, IDC_EDIT_EXTENSIONS));
    zt::PressKey(VK_RETURN);
    ASSERT_TRUE(zt::WaitForGone(hDlg, 10000));
    EscapeMenu();
    EXPECT_EQ(c.pszStored, Ini(L"Program1", L"Type"));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, LongExtensionTest,
    ::testing::Values(
        LongExtensionCase{"NewEditor", {EditorDef{L"Def", zt::ExeDir() + L"PlainMenu.exe", L"", L"", 0}}, 0,
                          L"sublime-project,", L"sublime-project,"},
        LongExtensionCase{"EditorOfTheSameProgram",
                          {EditorDef{L"Def", zt::ExeDir() + L"PlainMenu.exe", L"", L"", 0},
                           EditorDef{L"Old", zt::StubEditorPath(), L"", L"htm,", 0}},
                          'Y', L"htm,sublime-project,", L"htm,sublime-project,"}),
    [](const ::testing::TestParamInfo<LongExtensionCase>& info) { return std::string(info.param.pszName); });

// ---- "&Modify..." from the child menu ----

class ModifyTest : public DialogE2ETest
{
protected:
    // Def (its program through a variable), Alpha, Beta, Gamma; the child menu on the editor at
    // the position, then its "&Modify...".
    HWND OpenModify(int nPosition)
    {
        WriteEditors({EdAt(L"Def", L"%WINDIR%\\notepad.exe", L"-d", L"txt,log,"), EdAt(L"Alpha", Stub(), L"-a"),
                  EdAt(L"Beta", Stub(), L"-b", L"htm,"), EdAt(L"Gamma", Stub(), L"-g")});
        HWND hMenu = StartOnTxt();
        EXPECT_NE(nullptr, hMenu);
        if (hMenu == NULL)
            return NULL;
        zt::PostRightButtonUp(m_zorvel.Pid(), hMenu, nPosition);
        EXPECT_NE(nullptr, WaitForMenu(2)) << "the child menu did not open";
        zt::PressKey('M');
        return WaitForEditDialog();
    }
};

TEST_F(ModifyTest, EnterInTheExtensionsConfirmsAndTheRebuiltMenuUsesTheChange)
{
    HWND hDlg = OpenModify(4);
    ASSERT_NE(nullptr, hDlg);
    EXPECT_EQ(L"Beta", zt::ItemText(hDlg, IDC_EDIT_NAME));
    EXPECT_EQ(Stub(), zt::ItemText(hDlg, IDC_EDIT_PATH));
    EXPECT_EQ(L"-b", zt::ItemText(hDlg, IDC_EDIT_PARAM));
    EXPECT_EQ(L"htm,", zt::ItemText(hDlg, IDC_EDIT_EXTENSIONS));
    EXPECT_FALSE(zt::IsChecked(hDlg, IDC_EDIT_DEFAULT));

    zt::SetItemText(hDlg, IDC_EDIT_NAME, L"Beta Two");
    zt::SetItemText(hDlg, IDC_EDIT_PARAM, L"-b2");
    zt::FocusItem(hDlg, IDC_EDIT_EXTENSIONS);
    zt::PressKey(VK_RETURN);
    ASSERT_TRUE(zt::WaitForGone(hDlg, 10000)) << "Enter in the extensions did not confirm";
    EXPECT_EQ((std::vector<std::wstring>{L"Def", L"Alpha", L"Beta Two", L"Gamma"}), IniNames());
    EXPECT_EQ(L"htm,", Ini(L"Program2", L"Type"));

    // The menu comes back rebuilt: its third editor now opens with the new parameters.
    HWND hAgain = WaitForMenu();
    ASSERT_NE(nullptr, hAgain);
    ClickAt(hAgain, 4);
    ExpectZorvelEnds();
    std::vector<zt::StubRecord> starts = Starts(1);
    ASSERT_EQ(1u, starts.size());
    EXPECT_NE(std::wstring::npos, starts[0].sCmd.find(L" -b2 ")) << zt::ToUtf8(starts[0].sCmd);
}

TEST_F(ModifyTest, CancelWritesNothingAndTheNextEscapeEndsTheMenu)
{
    HWND hDlg = OpenModify(4);
    ASSERT_NE(nullptr, hDlg);
    const std::string sIniBefore = zt::ReadBytes(m_prog.Ini());
    zt::SetItemText(hDlg, IDC_EDIT_NAME, L"Changed");
    zt::PressKey(VK_ESCAPE);
    ASSERT_TRUE(zt::WaitForGone(hDlg, 10000));
    // Shown once more after the dialog; its Esc is the user's answer, not another repetition.
    EscapeMenu();
    EXPECT_EQ((std::vector<int>{0, 0}), MenuResults());
    EXPECT_EQ(sIniBefore, zt::ReadBytes(m_prog.Ini()));
    EXPECT_TRUE(zt::ReadStubRecords(StubLog()).empty());
}

TEST_F(ModifyTest, DefaultEditorUntickedMovesToTheFirstOrdinaryPlace)
{
    HWND hDlg = OpenModify(1);
    ASSERT_NE(nullptr, hDlg);
    EXPECT_EQ(L"Def", zt::ItemText(hDlg, IDC_EDIT_NAME));
    EXPECT_EQ(L"%WINDIR%\\notepad.exe", zt::ItemText(hDlg, IDC_EDIT_PATH));
    EXPECT_EQ(L"txt,log,", zt::ItemText(hDlg, IDC_EDIT_EXTENSIONS));
    EXPECT_TRUE(zt::IsChecked(hDlg, IDC_EDIT_DEFAULT));
    zt::ShotOf(hDlg, L"edit-modify.bmp");
    zt::FocusItem(hDlg, IDC_EDIT_DEFAULT);
    zt::PressKey(VK_SPACE);
    EXPECT_TRUE(zt::WaitUntil(3000, [&] { return !zt::IsChecked(hDlg, IDC_EDIT_DEFAULT); }));
    zt::PressKey(VK_RETURN);
    ASSERT_TRUE(zt::WaitForGone(hDlg, 10000));
    EscapeMenu();
    EXPECT_EQ((std::vector<std::wstring>{L"", L"Def", L"Alpha", L"Beta", L"Gamma"}), IniNames());
}

TEST_F(ModifyTest, BrowseReplacesThePathWithoutAskingAndKeepsTheName)
{
    HWND hDlg = OpenModify(4);
    ASSERT_NE(nullptr, hDlg);
    zt::FocusItem(hDlg, IDC_EDIT_BROWSE);
    zt::PressKey(VK_SPACE);
    // The stub editor is every editor's program here: in modify mode nobody asks about it.
    ASSERT_TRUE(zt::AnswerOpenDialog(m_zorvel.Pid(), Tool(L"MiniLauncher.exe")));
    zt::WaitUntil(3000, [&] { return GetForegroundWindow() == hDlg; });
    EXPECT_EQ(nullptr, zt::FindMessageBox(m_zorvel.Pid()));
    EXPECT_EQ(Tool(L"MiniLauncher.exe"), zt::ItemText(hDlg, IDC_EDIT_PATH));
    EXPECT_EQ(L"Beta", zt::ItemText(hDlg, IDC_EDIT_NAME));
    zt::PressKey(VK_RETURN);
    ASSERT_TRUE(zt::WaitForGone(hDlg, 10000));
    EscapeMenu();
    EXPECT_EQ(Tool(L"MiniLauncher.exe"), Ini(L"Program2", L"Path"));
    EXPECT_EQ(L"Beta", Ini(L"Program2", L"Name"));
}

} // namespace

// ---- Translated texts fit their controls ----

// The editor dialog under each shipped language: every label, the check box and the buttons show
// their whole text at the system's font size (a static wraps onto the lines it has).
class TranslatedEditTest : public DialogE2ETest, public ::testing::WithParamInterface<const WCHAR*> {};

TEST_P(TranslatedEditTest, EveryTextFitsItsControl)
{
    const std::wstring sLanguage = GetParam();
    std::wstring sLangDir = m_prog.Dir() + L"language\\";
    CreateDirectoryW(sLangDir.c_str(), NULL);
    ASSERT_TRUE(CopyFileW((zt::ExeDir() + L"language\\" + sLanguage + L".lng").c_str(),
                          (sLangDir + sLanguage + L".lng").c_str(), FALSE) || sLanguage.empty());
    WriteEditors({EdAt(L"Def", Tool(L"PlainMenu.exe"))}, {{L"Language", sLanguage}});
    HWND hMenu = StartOnTxt();
    ASSERT_NE(nullptr, hMenu);
    ClickAt(hMenu, OtherProgramPosition());
    ASSERT_TRUE(zt::AnswerOpenDialog(m_zorvel.Pid(), Tool(L"MiniLauncher.exe")));
    HWND hDlg = NULL;
    ASSERT_TRUE(zt::WaitUntil(15000, [&] {
        hDlg = zt::FindProcessWindow(m_zorvel.Pid(), L"#32770");
        return hDlg != NULL && GetDlgItem(hDlg, IDC_EDIT_NAME) != NULL;
    })) << "the editor dialog did not open";
    zt::ShotOf(hDlg, L"edit-" + (sLanguage.empty() ? std::wstring(L"English") : sLanguage) + L".bmp");

    // The dialog's font as the dialog made it: "MS Shell Dlg" 8 points at the screen's resolution.
    HDC hDC = GetDC(NULL);
    HFONT hFont = CreateFontW(-MulDiv(8, GetDeviceCaps(hDC, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                              DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    const int nCheck = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    const struct { int nId; int nExtra; } controls[] = {
        {IDC_EDIT_NAME_LABEL, 0}, {IDC_EDIT_PATH_LABEL, 0}, {IDC_EDIT_PARAM_LABEL, 0}, {IDC_EDIT_MODE_LABEL, 0},
        {IDC_EDIT_EXT_LABEL, 0}, {IDC_EDIT_DEFAULT, nCheck}, {IDOK, 6}, {IDCANCEL, 6}};
    for (const auto& ctl : controls)
    {
        std::wstring sText = zt::ItemText(hDlg, ctl.nId);
        RECT rcCtl;
        GetClientRect(GetDlgItem(hDlg, ctl.nId), &rcCtl);
        RECT rcText = {0, 0, rcCtl.right - ctl.nExtra, 0};
        DrawTextW(hDC, sText.c_str(), -1, &rcText, DT_CALCRECT | DT_WORDBREAK);
        EXPECT_LE(rcText.right, rcCtl.right - ctl.nExtra) << zt::ToUtf8(sText) << " is too wide";
        EXPECT_LE(rcText.bottom, rcCtl.bottom) << zt::ToUtf8(sText) << " needs more lines than its control has";
    }
    SelectObject(hDC, hOld);
    DeleteObject(hFont);
    ReleaseDC(NULL, hDC);

    zt::PressKey(VK_ESCAPE);
    ASSERT_TRUE(zt::WaitForGone(hDlg, 10000));
    EscapeMenu();
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedEditTest, ::testing::Values(L"", L"German", L"French", L"Russian"),
                         [](const ::testing::TestParamInfo<const WCHAR*>& info) {
                             return info.param[0] ? zt::ToUtf8(info.param) : std::string("English");
                         });
