// The fixture of the selection-menu end-to-end tests: Zorvel.exe started as the file manager's
// F4 editor next to the stand-in file manager, its INI file, the stub editor's records, its log.
#pragma once
#include <gtest/gtest.h>
#include "menusupport.h"
#include <algorithm>

namespace zt {

// Item layout of the main menu, for computing item rectangles from the menu window.
inline std::vector<bool> Layout(bool bDefault, int nOrdinary)
{
    std::vector<bool> seps = {false};
    if (bDefault)
        seps.push_back(false);
    seps.push_back(true);
    for (int i = 0; i < nOrdinary; i++)
        seps.push_back(false);
    seps.insert(seps.end(), {false, true, false, false});
    return seps;
}

class MenuE2ETest : public ::testing::Test
{
protected:
    zt::ProgramFolder m_prog;
    zt::TempDir m_files{L"panel"};
    zt::TempDir m_work{L"work"};
    zt::StandIn m_tc;
    zt::Process m_zorvel;

    void SetUp() override { zt::ClearLog(); }
    // In a menu of Def, Alpha and Beta: Down four times (title, Def, the separator skipped, Alpha,
    // Beta), then Up, is Alpha; Enter chooses it.
    void ChooseAlphaByArrows()
    {
        for (int i = 0; i < 4; i++)
            zt::PressKey(VK_DOWN);
        zt::PressKey(VK_UP);
        zt::PressKey(VK_RETURN);
    }

    std::wstring StubLog() const { return m_work.File(L"stub.txt"); }
    std::wstring Stub() const { return zt::StubEditorPath(); }
    std::wstring Q(const std::wstring& s) const { return L"\"" + s + L"\""; }
    // The command line the stub records for one file opened by itself.
    std::wstring EachCmd(const std::wstring& sParam, const std::wstring& sFile) const
    {
        return Q(Stub()) + L" " + sParam + L" " + Q(m_files.File(sFile));
    }
    zt::EditorDef Ed(const std::wstring& sName, const std::wstring& sParam, const std::wstring& sType = L"") const
    {
        return zt::EditorDef{sName, Stub(), sParam, sType, 0};
    }

    void WriteIni(const std::vector<zt::EditorDef>& editors, std::vector<std::pair<std::wstring, std::wstring>> options = {})
    {
        // Foreground mode for a plain F4 unless a test says otherwise; no tooltip over the items.
        for (const auto& kv : {std::make_pair(std::wstring(L"RunMode"), std::wstring(L"12")),
                               std::make_pair(std::wstring(L"Tooltips"), std::wstring(L"0"))})
        {
            bool bGiven = std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == kv.first; });
            if (!bGiven)
                options.push_back(kv);
        }
        ASSERT_TRUE(zt::WriteIni(m_prog.Ini(), editors, options));
    }

    // Files in the panel folder, listed and selected in the stand-in; the first is the caret line.
    void StartPanel(const std::vector<std::wstring>& files, int nCaret = 0)
    {
        std::vector<zt::ListLine> lines;
        for (size_t i = 0; i < files.size(); i++)
        {
            ASSERT_TRUE(zt::WriteTextFile(m_files.File(files[i]), "text"));
            lines.push_back({zt::FileLine(files[i]), files.size() > 1, (int)i == nCaret});
        }
        ASSERT_TRUE(m_tc.Start(lines)) << "the stand-in file manager did not start";
    }

    void StartZorvel(const std::wstring& sCurrentFile)
    {
        ASSERT_TRUE(m_zorvel.Start(m_prog.Exe(), Q(m_files.File(sCurrentFile)), m_work.Path(),
                                   {{L"ZORVEL_STUB_LOG", StubLog()}}));
    }

    HWND WaitForMenu(size_t nCount = 1)
    {
        HWND h = zt::WaitForMenuWindow(m_zorvel.Pid(), 15000, nCount);
        EXPECT_NE(nullptr, h) << "no menu window appeared; log:\n" << zt::ToUtf8(zt::ReadLog());
        // A menu shown again after a message box can meet the previous one still on screen:
        // take the window once it has kept its place and size for a moment.
        RECT rcLast = {};
        int nSame = 0;
        zt::WaitUntil(5000, [&] {
            std::vector<HWND> menus = zt::FindMenuWindows(m_zorvel.Pid());
            if (menus.size() < nCount)
            {
                nSame = 0;
                return false;
            }
            h = menus[0];
            RECT rc;
            GetWindowRect(h, &rc);
            nSame = EqualRect(&rc, &rcLast) ? nSame + 1 : 0;
            rcLast = rc;
            Sleep(30);
            return nSame >= 3;
        });
        return h;
    }

    void ClickItem(HWND hMenuWnd, const std::vector<bool>& layout, int nPosition)
    {
        std::vector<RECT> rects = zt::ItemRects(hMenuWnd, layout);
        POINT pt = zt::Center(rects[nPosition]);
        zt::Click(pt.x, pt.y);
    }

    void ExpectZorvelEnds()
    {
        DWORD nExit = 99;
        ASSERT_TRUE(m_zorvel.Wait(20000, &nExit)) << "Zorvel did not end; log:\n" << zt::ToUtf8(zt::ReadLog());
        EXPECT_EQ(0u, nExit);
    }

    // The editors' command lines once every started stub has ended (Zorvel has ended before).
    std::vector<std::wstring> Launched(size_t nExpected)
    {
        std::vector<zt::StubRecord> records;
        zt::WaitUntil(nExpected ? 15000 : 500, [&] {
            records = zt::ReadStubRecords(StubLog());
            size_t nStart = 0, nEnd = 0;
            for (const zt::StubRecord& r : records)
                (r.sKind == L"START" ? nStart : nEnd)++;
            return nStart >= nExpected && nEnd == nStart && nExpected > 0;
        });
        std::vector<std::wstring> out;
        for (const zt::StubRecord& r : zt::StartRecords(records))
            out.push_back(r.sCmd);
        return out;
    }

    std::wstring Ini(const std::wstring& sSection, const std::wstring& sKey) const
    {
        WCHAR s[1024];
        GetPrivateProfileStringW(sSection.c_str(), sKey.c_str(), L"", s, 1024, m_prog.Ini().c_str());
        return s;
    }
    std::vector<std::wstring> IniNames() const
    {
        std::vector<std::wstring> names;
        int n = GetPrivateProfileIntW(L"General", L"Count", 0, m_prog.Ini().c_str());
        for (int i = 0; i < n; i++)
            names.push_back(Ini(L"Program" + std::to_wstring(i), L"Name"));
        return names;
    }

    // The command ids that the main menu returned, from "ShowMainMenu ID=%d" (no line end).
    static std::vector<int> MenuResults()
    {
        std::vector<int> out;
        for (const std::wstring& s : LogValues(L"ShowMainMenu ID="))
            out.push_back(_wtoi(s.c_str()));
        return out;
    }

    // Log texts of Zorvel that follow the prefix, up to the line end, in order.
    static std::vector<std::wstring> LogValues(const std::wstring& sPrefix)
    {
        std::vector<std::wstring> out;
        std::wstring log = zt::ReadLog();
        size_t pos = 0;
        while ((pos = log.find(sPrefix, pos)) != std::wstring::npos)
        {
            size_t start = pos + sPrefix.size();
            size_t end = log.find(L"\r\n", start);
            out.push_back(log.substr(start, end - start));
            pos = start;
        }
        return out;
    }
};

} // namespace zt
