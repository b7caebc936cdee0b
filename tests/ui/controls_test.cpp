// The control wrappers where they do more than send: a list cell and a combo box entry copied
// into a fixed buffer come back terminated, cut or refused, and empty when the row or entry is
// not there, whatever the buffer held before.
#include <gtest/gtest.h>
#include "controls.h"
#include "testsupport.h"
#include <string>

namespace {

class ControlsTest : public ::testing::Test
{
protected:
    HWND m_hWnd = NULL;

    void SetUp() override
    {
        m_hWnd = CreateWindowExW(0, L"STATIC", L"controls host", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        ASSERT_NE(nullptr, m_hWnd);
    }
    void TearDown() override { DestroyWindow(m_hWnd); }
};

TEST_F(ControlsTest, ListCellIsCutToTheBufferAndAlwaysTerminated)
{
    CListView list(zt::CreateSettingsList(m_hWnd, 400, 300));
    ASSERT_NE(nullptr, (HWND)list);
    LVITEMW lvi = {};
    lvi.mask = LVIF_TEXT;
    lvi.pszText = (LPWSTR)L"abcdef";
    ASSERT_EQ(0, list.InsertItem(&lvi));
    ASSERT_TRUE(list.SetItemText(0, 2, L"xyz"));
    struct { const char* pszName; int nRow; int nSub; int cch; const wchar_t* pszWant; } table[] = {
        {"whole", 0, 0, 16, L"abcdef"},
        {"exactly fits", 0, 0, 7, L"abcdef"},
        {"cut", 0, 0, 4, L"abc"},
        {"room for the terminator only", 0, 0, 1, L""},
        {"subitem", 0, 2, 16, L"xyz"},
        {"empty subitem", 0, 1, 16, L""},
        {"no such row", 5, 0, 16, L""},
        {"negative row", -1, 0, 16, L""},
    };
    for (const auto& c : table)
    {
        WCHAR s[16];
        wmemset(s, L'#', 16);   // what an earlier read left
        list.GetItemText(c.nRow, c.nSub, s, c.cch);
        EXPECT_EQ(std::wstring(c.pszWant), std::wstring(s, wcsnlen(s, c.cch))) << c.pszName;
        EXPECT_LT(wcsnlen(s, c.cch), (size_t)c.cch) << c.pszName << ": terminated within the buffer";
    }
}

TEST_F(ControlsTest, ComboEntryThatDoesNotFitIsRefused)
{
    HWND hCombo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 200, 200, m_hWnd,
                                  NULL, NULL, NULL);
    ASSERT_NE(nullptr, hCombo);
    CComboBox combo(hCombo);
    ASSERT_EQ(0, combo.AddString(L"abcdef"));
    struct { const char* pszName; int nIndex; int cch; int nWant; const wchar_t* pszWant; } table[] = {
        {"room to spare", 0, 16, 6, L"abcdef"},
        {"exactly fits", 0, 7, 6, L"abcdef"},
        {"no room for the terminator", 0, 6, CB_ERR, L""},
        {"no such entry", 1, 16, CB_ERR, L""},
        {"negative index", -1, 16, CB_ERR, L""},
    };
    for (const auto& c : table)
    {
        WCHAR s[32];
        wmemset(s, L'#', 32);
        EXPECT_EQ(c.nWant, combo.GetLBText(c.nIndex, s, c.cch)) << c.pszName;
        EXPECT_EQ(std::wstring(c.pszWant), std::wstring(s, wcsnlen(s, 16))) << c.pszName;
        EXPECT_EQ(L'#', s[c.cch]) << c.pszName << ": nothing written past the buffer";
    }
}

} // namespace
