// Yardstick of the Settings benchmark: the least a program can do to show the Settings window's
// list. A bare dialog of the same size, with a report list view of five columns, one row per
// editor (name, program path, parameters, mode, types) and each row's small program icon in an
// image list of 32-bit colour. It reads no configuration, searches no program and draws nothing of
// its own. It writes the milliseconds from the dialog's creation to its window being visible,
// seen as the benchmark sees Zorvel's (a thread that looks every millisecond), then ends.
//
// Usage: IconListDialog.exe <rows> <program path> <result file>
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

const int kListId = 1000;
int g_nRows = 0;
std::wstring g_sProgram;
LARGE_INTEGER g_freq;

double Now()
{
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / (double)g_freq.QuadPart;
}

// DLGTEMPLATE with a font and one list view control, in the Settings window's 360 x 200 units.
std::vector<WORD> Template()
{
    std::vector<WORD> t;
    auto dword = [&](DWORD d) { t.push_back(LOWORD(d)); t.push_back(HIWORD(d)); };
    auto text = [&](const wchar_t* s) { for (; *s; s++) t.push_back(*s); t.push_back(0); };
    auto align = [&] { if (t.size() & 1) t.push_back(0); };
    dword(DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    dword(0);
    t.push_back(1);                                   // one control
    t.push_back(0); t.push_back(0); t.push_back(360); t.push_back(200);
    t.push_back(0); t.push_back(0);                   // no menu, the dialog class
    text(L"Yardstick");
    t.push_back(8);
    text(L"MS Shell Dlg");
    align();
    dword(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS);
    dword(0);
    t.push_back(4); t.push_back(4); t.push_back(352); t.push_back(172);
    t.push_back(kListId);
    text(WC_LISTVIEWW);
    t.push_back(0);                                   // no title
    t.push_back(0);                                   // no creation data
    return t;
}

void FillList(HWND hList)
{
    HIMAGELIST hImages = ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                          ILC_COLOR32 | ILC_MASK, g_nRows, 2);
    ListView_SetImageList(hList, hImages, LVSIL_SMALL);
    ListView_SetExtendedListViewStyle(hList, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const wchar_t* kColumns[] = {L"Name", L"Path", L"Parameters", L"Mode", L"Types"};
    for (int i = 0; i < 5; i++)
    {
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = 80;
        col.pszText = (LPWSTR)kColumns[i];
        ListView_InsertColumn(hList, i, &col);
    }
    for (int i = 0; i < g_nRows; i++)
    {
        HICON hSmall = NULL;
        int nImage = -1;
        UINT n = ExtractIconExW(g_sProgram.c_str(), 0, NULL, &hSmall, 1);
        if (n != 0 && n != (UINT)-1 && hSmall != NULL)
        {
            nImage = ImageList_ReplaceIcon(hImages, -1, hSmall);
            DestroyIcon(hSmall);
        }
        WCHAR sName[32], sParam[32], sMode[8], sTypes[32];
        swprintf(sName, 32, L"Editor %d", i);
        swprintf(sParam, 32, L"-n %d", i);
        swprintf(sMode, 8, L"%d", i & 1);
        swprintf(sTypes, 32, L"e%d,x%d,", i, i);
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.pszText = sName;
        item.iImage = nImage;
        int nRow = ListView_InsertItem(hList, &item);
        ListView_SetItemText(hList, nRow, 1, (LPWSTR)g_sProgram.c_str());
        ListView_SetItemText(hList, nRow, 2, sParam);
        ListView_SetItemText(hList, nRow, 3, sMode);
        ListView_SetItemText(hList, nRow, 4, sTypes);
    }
    for (int i = 0; i < 5; i++)
        ListView_SetColumnWidth(hList, i, LVSCW_AUTOSIZE_USEHEADER);
}

INT_PTR CALLBACK DialogProc(HWND hDlg, UINT nMsg, WPARAM wParam, LPARAM)
{
    if (nMsg == WM_INITDIALOG)
    {
        FillList(GetDlgItem(hDlg, kListId));
        return TRUE;
    }
    if (nMsg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
    {
        EndDialog(hDlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

struct Watch
{
    double t0;
    double tShown;
};

DWORD WINAPI WatchThread(void* pv)
{
    Watch* pWatch = (Watch*)pv;
    for (int i = 0; i < 20000; i++)
    {
        HWND h = FindWindowW(L"#32770", L"Yardstick");
        DWORD nPid = 0;
        if (h != NULL)
            GetWindowThreadProcessId(h, &nPid);
        if (h != NULL && nPid == GetCurrentProcessId() && IsWindowVisible(h))
        {
            pWatch->tShown = Now();
            Sleep(50);
            PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
            return 0;
        }
        Sleep(1);
    }
    return 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL || argc != 4)
        return 2;
    g_nRows = _wtoi(argv[1]);
    g_sProgram = argv[2];
    QueryPerformanceFrequency(&g_freq);
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);

    std::vector<WORD> t = Template();
    Watch watch = {Now(), 0};
    HANDLE hThread = CreateThread(NULL, 0, WatchThread, &watch, 0, NULL);
    DialogBoxIndirectParamW(hInstance, (LPCDLGTEMPLATEW)t.data(), NULL, DialogProc, 0);
    if (hThread != NULL)
    {
        WaitForSingleObject(hThread, INFINITE);
        CloseHandle(hThread);
    }
    FILE* f = _wfopen(argv[3], L"w");
    if (f == NULL)
        return 1;
    fprintf(f, "%.3f\n", watch.tShown > 0 ? watch.tShown - watch.t0 : -1.0);
    fclose(f);
    return 0;
}
