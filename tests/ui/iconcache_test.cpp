// The icon cache beside the INI file: the menu drawn from it is the menu drawn from extracted
// icons, pixel for pixel; a changed program is extracted anew; a file that cannot be trusted is
// ignored and rebuilt; the file keeps only the programs listed; a folder where it cannot be
// written leaves the menu as it is without one; two writers at once leave one whole file.
#include <gtest/gtest.h>
#include "iconcache.h"
#include "pathutil.h"
#include "iconprogram.h"
#include "menufixture.h"
#include "testsupport.h"
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Pixels = std::vector<DWORD>;

// Every editor item of the menu drawn as the menu draws it, in the four states an item can be
// drawn in, one row of items per state, into a 32-bit memory bitmap.
Pixels DrawEditorItems(CMenuBase& menu)
{
    const int w = 240, h = GetSystemMetrics(SM_CYMENU) + 1;
    const UINT aStates[] = {0, ODS_SELECTED, ODS_GRAYED, ODS_GRAYED | ODS_SELECTED};
    int nFirst = menu.FirstListedPosition(), nLast = menu.LastEditorPosition();
    int nItems = nLast - nFirst + 1;
    if (nItems <= 0)
        return {};
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w * nItems, -h * 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    HBITMAP hBmp = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &pBits, NULL, 0);
    HDC hDC = CreateCompatibleDC(NULL);
    HGDIOBJ hOld = SelectObject(hDC, hBmp);
    HFONT hFont = CreateMenuFont(FW_NORMAL);
    HGDIOBJ hOldFont = SelectObject(hDC, hFont);
    for (int s = 0; s < 4; s++)
    {
        for (int i = 0; i < nItems; i++)
        {
            DRAWITEMSTRUCT dis = {};
            dis.CtlType = ODT_MENU;
            dis.itemID = 101;
            dis.itemState = aStates[s];
            dis.hDC = hDC;
            dis.rcItem = {i * w, s * h, (i + 1) * w, (s + 1) * h};
            dis.itemData = (ULONG_PTR)menu.GetItemAt(nFirst + i);
            OnDrawItem(&dis);
        }
    }
    GdiFlush();
    Pixels pixels((const DWORD*)pBits, (const DWORD*)pBits + (size_t)w * nItems * h * 4);
    SelectObject(hDC, hOldFont);
    SelectObject(hDC, hOld);
    DeleteObject(hFont);
    DeleteDC(hDC);
    DeleteObject(hBmp);
    return pixels;
}

// Holds a file open without sharing it, as a program being installed is: its icon cannot be
// extracted, but its size and time can still be read.
class FileLock
{
public:
    explicit FileLock(const std::wstring& sPath)
        : m_h(CreateFileW(sPath.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL)) {}
    ~FileLock() { if (m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h); }
    bool Held() const { return m_h != INVALID_HANDLE_VALUE; }
private:
    HANDLE m_h;
};

UINT SmallIconCount(const std::wstring& sPath)
{
    HICON hSmall = NULL;
    UINT n = ExtractIconExW(sPath.c_str(), 0, NULL, &hSmall, 1);
    if (n != (UINT)-1 && n != 0 && hSmall != NULL)
        DestroyIcon(hSmall);
    return n == (UINT)-1 ? 0 : n;
}

std::vector<std::wstring> FilesLike(const std::wstring& sDir, const std::wstring& sPattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((sDir + sPattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(fd.cFileName);
    while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

bool SetWriteTime(const std::wstring& sPath, const FILETIME& ft)
{
    HANDLE h = CreateFileW(sPath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BOOL ok = SetFileTime(h, NULL, NULL, &ft);
    CloseHandle(h);
    return ok != FALSE;
}

FILETIME WriteTime(const std::wstring& sPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(sPath.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

class IconCacheTest : public zt::MenuFixture
{
protected:
    void SetUp() override
    {
        zt::MenuFixture::SetUp();
        ASSERT_EQ(16, GetSystemMetrics(SM_CXSMICON));
        const std::wstring sStub = zt::ExeDir() + L"StubEditor.exe";
        ASSERT_TRUE(zt::MakeIconProgram(sStub, Program(L"alpha"), zt::AlphaIconImage(16, 1)));
        ASSERT_TRUE(zt::MakeIconProgram(sStub, Program(L"mask"), zt::MaskOnlyIconImage(16)));
        ASSERT_TRUE(CopyFileW(sStub.c_str(), Program(L"plain").c_str(), FALSE));
        ASSERT_EQ(1u, SmallIconCount(Program(L"alpha")));
        ASSERT_EQ(1u, SmallIconCount(Program(L"mask")));
        ASSERT_EQ(0u, SmallIconCount(Program(L"plain"))) << "a program without an icon";
        m_editors = {{L"", L"", L"", L""},
                     {L"Alpha", Program(L"alpha"), L"", L"txt"},
                     {L"Mask", Program(L"mask"), L"", L"doc"},
                     {L"Plain", Program(L"plain"), L"", L"txt"}};
    }
    std::wstring Program(const std::wstring& sName) { return m_ini.Dir() + sName + L".exe"; }
    std::wstring Cache() { return m_ini.Dir() + ICON_CACHE_NAME; }
    // Builds the menu anew, draws its editor items and lets the cache be written, as the
    // menu's first idle moment does.
    Pixels BuildAndDraw()
    {
        Release();
        Load(m_editors);
        Pixels pixels = DrawEditorItems(Menu());
        SaveIconCache();
        FinishIconCacheWrite();
        Release();
        return pixels;
    }
    std::vector<zt::EditorDef> m_editors;
};

TEST_F(IconCacheTest, TheMenuFromTheCacheIsTheMenuFromExtractedIcons)
{
    ASSERT_FALSE(zt::FileExists(Cache()));
    Pixels extracted = BuildAndDraw();
    ASSERT_FALSE(extracted.empty());
    ASSERT_TRUE(zt::FileExists(Cache()));
    std::string sWritten = zt::ReadBytes(Cache());

    // With the programs locked, icons can only come from the cache.
    FileLock alpha(Program(L"alpha")), mask(Program(L"mask")), plain(Program(L"plain"));
    ASSERT_TRUE(alpha.Held() && mask.Held() && plain.Held());
    ASSERT_EQ(0u, SmallIconCount(Program(L"alpha")));
    Pixels cached = BuildAndDraw();
    EXPECT_TRUE(cached == extracted) << "the menu's image differs with the cache";
    EXPECT_EQ(sWritten, zt::ReadBytes(Cache())) << "nothing changed: the file stays as it was";
}

TEST_F(IconCacheTest, AProgramThatCannotBeReadIsNotRememberedAsOneWithoutIcon)
{
    Pixels readable = BuildAndDraw();
    ASSERT_TRUE(DeleteFileW(Cache().c_str()));
    {
        FileLock alpha(Program(L"alpha")), mask(Program(L"mask"));
        ASSERT_TRUE(alpha.Held() && mask.Held());
        Pixels locked = BuildAndDraw();
        ASSERT_FALSE(locked == readable) << "locked programs show no icon";
    }
    EXPECT_TRUE(BuildAndDraw() == readable);
}

struct ChangeCase
{
    const char* pszName;
    bool bSameSize;     // the new program has the size of the old one
    bool bSameTime;     // and its last-write time is set back to the old one
};
ZT_PRINT_AS_NAME(ChangeCase)

class IconCacheChangeTest : public IconCacheTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(IconCacheChangeTest, AChangedProgramIsExtractedAnew)
{
    Pixels before = BuildAndDraw();
    FILETIME ftOld = WriteTime(Program(L"alpha"));
    const std::wstring sStub = zt::ExeDir() + L"StubEditor.exe";
    ASSERT_TRUE(zt::MakeIconProgram(sStub, Program(L"alpha"), zt::AlphaIconImage(16, 7)));
    if (!GetParam().bSameSize)
    {
        HANDLE h = CreateFileW(Program(L"alpha").c_str(), FILE_APPEND_DATA, 0, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        DWORD n = 0;
        WriteFile(h, "zz", 2, &n, NULL);
        CloseHandle(h);
    }
    FILETIME ftNew = ftOld;
    if (!GetParam().bSameTime)
        ftNew.dwHighDateTime += 1;   // about seven minutes later
    ASSERT_TRUE(SetWriteTime(Program(L"alpha"), ftNew));

    Pixels withCache = BuildAndDraw();
    ASSERT_TRUE(DeleteFileW(Cache().c_str()));
    Pixels extracted = BuildAndDraw();
    EXPECT_FALSE(extracted == before) << "the new program has another icon";
    EXPECT_TRUE(withCache == extracted) << "the cache showed the old icon";
}

INSTANTIATE_TEST_SUITE_P(Changes, IconCacheChangeTest,
                         ::testing::Values(ChangeCase{"NewWriteTime", true, false}, ChangeCase{"NewSize", false, true}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.pszName); });

// Damages to the written file; each must be noticed, the file ignored and written anew.
struct DamageCase
{
    const char* pszName;
    std::function<void(std::string&)> damage;
};
ZT_PRINT_AS_NAME(DamageCase)

IconCacheHeader* Header(std::string& s)
{
    return (IconCacheHeader*)&s[0];
}

IconCacheEntry* FirstEntry(std::string& s)
{
    return (IconCacheEntry*)&s[sizeof(IconCacheHeader)];
}

// The file's entry number n (from 0), as the writer laid them out: the editors' order.
IconCacheEntry* EntryAt(std::string& s, int n)
{
    size_t nOffset = sizeof(IconCacheHeader);
    for (int i = 0; i < n; i++)
        nOffset += ((IconCacheEntry*)&s[nOffset])->cbEntry;
    return (IconCacheEntry*)&s[nOffset];
}

// A damage that keeps the checksum right, so that only the entries' own checks can see it.
void Resum(std::string& s)
{
    Header(s)->dwChecksum =
        IconCacheChecksum((const BYTE*)s.data() + sizeof(IconCacheHeader), (DWORD)(s.size() - sizeof(IconCacheHeader)));
}

class IconCacheDamageTest : public IconCacheTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(IconCacheDamageTest, AFileThatCannotBeTrustedIsIgnoredAndRebuilt)
{
    Pixels good = BuildAndDraw();
    std::string sGood = zt::ReadBytes(Cache());
    ASSERT_GT(sGood.size(), sizeof(IconCacheHeader) + sizeof(IconCacheEntry));
    ASSERT_EQ(3u, Header(sGood)->nEntries);
    std::string sBad = sGood;
    GetParam().damage(sBad);
    ASSERT_TRUE(zt::WriteTextFile(Cache(), sBad));

    EXPECT_TRUE(BuildAndDraw() == good) << "the menu's image differs";
    EXPECT_EQ(sGood, zt::ReadBytes(Cache())) << "the file is not the one a fresh build writes";
}

INSTANTIATE_TEST_SUITE_P(
    Damages, IconCacheDamageTest,
    ::testing::Values(
        DamageCase{"Empty", [](std::string& s) { s.clear(); }},
        DamageCase{"HeaderOnly", [](std::string& s) { s.resize(sizeof(IconCacheHeader) - 1); }},
        DamageCase{"CutInHalf", [](std::string& s) { s.resize(s.size() / 2); }},
        DamageCase{"LastByteLost", [](std::string& s) { s.pop_back(); }},
        DamageCase{"ByteAdded", [](std::string& s) { s.push_back('\0'); }},
        DamageCase{"PixelChanged", [](std::string& s) { s[s.size() - 300] ^= 0x10; }},
        DamageCase{"ZeroedBlock", [](std::string& s) { std::fill(s.begin() + 200, s.begin() + 700, '\0'); }},
        DamageCase{"OtherVersion", [](std::string& s) { Header(s)->dwVersion += 1; }},
        DamageCase{"OtherMagic", [](std::string& s) { Header(s)->dwMagic ^= 1; }},
        DamageCase{"OtherIconSize", [](std::string& s) { Header(s)->cxIcon = Header(s)->cyIcon = 32; }},
        DamageCase{"OtherDpi", [](std::string& s) { Header(s)->nDpiY = 144; }},
        DamageCase{"OtherColourDepth", [](std::string& s) { Header(s)->nBitsPixel = 16; }},
        DamageCase{"MoreEntriesThanHeld", [](std::string& s) { Header(s)->nEntries += 1; }},
        DamageCase{"EntryPastTheEnd",
                   [](std::string& s) { FirstEntry(s)->cbEntry = (DWORD)s.size(); Resum(s); }},
        DamageCase{"PathLongerThanItsEntry",
                   [](std::string& s) { FirstEntry(s)->nPathLen += 4000; Resum(s); }},
        DamageCase{"HugeIcon",
                   [](std::string& s) { FirstEntry(s)->nWidth = FirstEntry(s)->nHeight = 100000; Resum(s); }},
        DamageCase{"MaskOfTheWrongHeight",
                   [](std::string& s) { FirstEntry(s)->nMaskHeight += 1; Resum(s); }},
        DamageCase{"UnknownDrawing", [](std::string& s) { FirstEntry(s)->nDraw = ICON_DRAW_MASK + 1; Resum(s); }},
        DamageCase{"BlendingAMaskOnlyIcon",
                   [](std::string& s) { EntryAt(s, 1)->nDraw = ICON_DRAW_ALPHA; Resum(s); }},
        DamageCase{"ImageOfAnotherSize",
                   [](std::string& s) {
                       // A 16 x 8 icon: the same bytes hold 16 x 8 colour pixels and a mask of 16 x 8.
                       IconCacheEntry* pEntry = FirstEntry(s);
                       DWORD cbMaskBefore = (pEntry->nMaskHeight * 2 + 3) & ~3u;
                       pEntry->nHeight = pEntry->nMaskHeight = 8;
                       DWORD cbMaskAfter = (8 * 2 + 3) & ~3u;
                       pEntry->cbEntry -= 16 * 8 * 4 + (cbMaskBefore - cbMaskAfter);
                       s.erase(sizeof(IconCacheHeader) + pEntry->cbEntry, 16 * 8 * 4 + (cbMaskBefore - cbMaskAfter));
                       Header(s)->cbFile = (DWORD)s.size();
                       Resum(s);
                   }},
        DamageCase{"DrawingAProgramWithoutIcon",
                   [](std::string& s) { EntryAt(s, 2)->nDraw = ICON_DRAW_MASK; Resum(s); }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.pszName); });

// The entries say how they are drawn: an icon with alpha blended from premultiplied colours, a
// mask-only icon by its mask, and from the file the menu's records hold images, not icons, so
// that the comparison above is one of the images' drawing. An entry for which that drawing was
// not proven (ICON_DRAW_HANDLE) is drawn through an icon made of its pixels, with the same result.
TEST_F(IconCacheTest, CachedIconsAreDrawnFromTheirBitmapsWhereThatWasProvenTheSame)
{
    Pixels extracted = BuildAndDraw();
    std::string s = zt::ReadBytes(Cache());
    ASSERT_EQ(3u, Header(s)->nEntries);
    EXPECT_EQ((DWORD)ICON_DRAW_ALPHA, EntryAt(s, 0)->nDraw);
    EXPECT_EQ((DWORD)ICON_DRAW_MASK, EntryAt(s, 1)->nDraw);
    EXPECT_EQ((DWORD)ICON_DRAW_HANDLE, EntryAt(s, 2)->nDraw) << "a program without an icon";

    Load(m_editors);
    const int nFirst = Menu().FirstListedPosition();
    for (int i = 0; i < 2; i++)
    {
        CMenuItem* pItem = Menu().GetItemAt(nFirst + i);
        ASSERT_NE(nullptr, pItem);
        EXPECT_NE(nullptr, pItem->m_pImage) << i;
        EXPECT_EQ(nullptr, pItem->m_hIcon) << i;
    }
    Release();

    // The mask-only icon's entry as a system where the proof failed writes it.
    EntryAt(s, 1)->nDraw = ICON_DRAW_HANDLE;
    Resum(s);
    ASSERT_TRUE(zt::WriteTextFile(Cache(), s));
    Load(m_editors);
    CMenuItem* pMask = Menu().GetItemAt(nFirst + 1);
    ASSERT_NE(nullptr, pMask);
    EXPECT_EQ(nullptr, pMask->m_pImage);
    EXPECT_NE(nullptr, pMask->m_hIcon);
    EXPECT_TRUE(DrawEditorItems(Menu()) == extracted) << "the menu's image differs";
}

TEST_F(IconCacheTest, TheFileKeepsOnlyTheProgramsListed)
{
    BuildAndDraw();
    std::string sAll = zt::ReadBytes(Cache());
    ASSERT_GE(sAll.size(), sizeof(IconCacheHeader));
    ASSERT_EQ(3u, Header(sAll)->nEntries);
    m_editors.resize(2);   // only Alpha is left
    BuildAndDraw();
    std::string s = zt::ReadBytes(Cache());
    ASSERT_GE(s.size(), sizeof(IconCacheHeader) + sizeof(IconCacheEntry));
    EXPECT_EQ(1u, Header(s)->nEntries);
    IconCacheEntry* pEntry = FirstEntry(s);
    std::wstring sPath((const WCHAR*)(pEntry + 1), pEntry->nPathLen);
    EXPECT_EQ(Program(L"alpha"), sPath);
    EXPECT_EQ(s.size(), sizeof(IconCacheHeader) + pEntry->cbEntry);
}

TEST_F(IconCacheTest, WhereTheFileCannotBeWrittenTheMenuIsAsWithoutIt)
{
    Pixels without = BuildAndDraw();
    ASSERT_TRUE(DeleteFileW(Cache().c_str()));
    // A folder of the cache's name: it can be neither read nor replaced.
    ASSERT_TRUE(CreateDirectoryW(Cache().c_str(), NULL));
    EXPECT_TRUE(BuildAndDraw() == without);
    EXPECT_TRUE(BuildAndDraw() == without);
    DWORD nAttributes = GetFileAttributesW(Cache().c_str());
    EXPECT_TRUE(nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    EXPECT_TRUE(FilesLike(m_ini.Dir(), L"*.tmp").empty()) << "a temporary file was left";
}

// A program in the system folder: a 32-bit process on 64-bit Windows reads another file there
// (SysWOW64) under the same path than a 64-bit one, so that the 32-bit and the 64-bit Zorvel
// sharing one folder read each other's entries for such a program. The other view's file may
// have the same size and time and yet another icon.
class IconCacheViewTest : public IconCacheTest
{
protected:
    void SetUp() override
    {
        IconCacheTest::SetUp();
        WCHAR sDir[MAX_PATH] = {};
        ASSERT_NE(0u, GetSystemDirectoryW(sDir, MAX_PATH));
        m_sSystemProgram = std::wstring(sDir) + L"\\ZorvelViewTest.exe";
        ASSERT_TRUE(zt::MakeIconProgram(zt::ExeDir() + L"StubEditor.exe", m_sSystemProgram, zt::AlphaIconImage(16, 3)));
        m_editors.push_back({L"System", m_sSystemProgram, L"", L"txt"});
    }
    void TearDown() override
    {
        IconCacheTest::TearDown();
        DeleteFileW(m_sSystemProgram.c_str());
    }
    static DWORD OwnView()
    {
        BOOL bWow64 = FALSE;
        return IsWow64Process(GetCurrentProcess(), &bWow64) && bWow64 ? ICON_VIEW_WOW64 : ICON_VIEW_NATIVE;
    }
    static DWORD OtherView() { return OwnView() == ICON_VIEW_WOW64 ? ICON_VIEW_NATIVE : ICON_VIEW_WOW64; }
    // The file's entries for a path, as bytes.
    static std::vector<std::string> EntriesOf(std::string& s, const std::wstring& sPath)
    {
        std::vector<std::string> found;
        for (DWORD i = 0; i < Header(s)->nEntries; i++)
        {
            IconCacheEntry* pEntry = EntryAt(s, (int)i);
            if (std::wstring((const WCHAR*)(pEntry + 1), pEntry->nPathLen) == sPath)
                found.push_back(std::string((const char*)pEntry, pEntry->cbEntry));
        }
        return found;
    }
    std::wstring m_sSystemProgram;
};

TEST_F(IconCacheViewTest, AnEntryOfTheOtherSystemFolderViewIsNeitherTrustedNorDropped)
{
    Pixels before = BuildAndDraw();
    std::string s = zt::ReadBytes(Cache());
    ASSERT_EQ(4u, Header(s)->nEntries);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ((DWORD)ICON_VIEW_SHARED, EntryAt(s, i)->nView) << "outside the system folder: " << i;
    EXPECT_EQ(OwnView(), EntryAt(s, 3)->nView);

    // The entry as the other view wrote it, of a file of the same size and time with another icon.
    FILETIME ftOld = WriteTime(m_sSystemProgram);
    ASSERT_TRUE(zt::MakeIconProgram(zt::ExeDir() + L"StubEditor.exe", m_sSystemProgram, zt::AlphaIconImage(16, 7)));
    ASSERT_TRUE(SetWriteTime(m_sSystemProgram, ftOld));
    EntryAt(s, 3)->nView = OtherView();
    Resum(s);
    const std::string sOtherEntry((const char*)EntryAt(s, 3), EntryAt(s, 3)->cbEntry);
    ASSERT_TRUE(zt::WriteTextFile(Cache(), s));

    Pixels withOther = BuildAndDraw();
    std::string sShared = zt::ReadBytes(Cache());
    ASSERT_GE(sShared.size(), sizeof(IconCacheHeader));
    ASSERT_EQ(5u, Header(sShared)->nEntries);
    std::vector<std::string> entries = EntriesOf(sShared, m_sSystemProgram);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(sOtherEntry, entries[0]) << "the other view's entry is kept as it was";
    EXPECT_EQ(OwnView(), ((const IconCacheEntry*)entries[1].data())->nView);

    // Both views' entries there, nothing changed: the file stays as it was.
    Pixels fromShared = BuildAndDraw();
    EXPECT_EQ(sShared, zt::ReadBytes(Cache()));

    ASSERT_TRUE(DeleteFileW(Cache().c_str()));
    Pixels extracted = BuildAndDraw();
    ASSERT_FALSE(extracted == before) << "the program has another icon now";
    EXPECT_TRUE(withOther == extracted) << "the other view's icon was shown";
    EXPECT_TRUE(fromShared == extracted);
}

TEST(IconCacheFile, TwoWritersAtOnceLeaveOneWholeFile)
{
    zt::TempDir dir(L"cache");
    const std::wstring sPath = dir.File(ICON_CACHE_NAME);
    const std::string a(40000, 'a'), b(30000, 'b');
    std::atomic<bool> bStop(false);
    auto writer = [&](const std::string& s) {
        for (int i = 0; i < 150; i++)
            ReplaceFileWhole(sPath.c_str(), (const BYTE*)s.data(), (DWORD)s.size());
    };
    std::thread first(writer, a), second(writer, b);
    int nReads = 0, nTorn = 0;
    std::thread reader([&] {
        while (!bStop)
        {
            std::string s = zt::ReadBytes(sPath);
            if (!s.empty() && s != a && s != b)
                nTorn++;
            nReads++;
        }
    });
    first.join();
    second.join();
    bStop = true;
    reader.join();
    std::string sLast = zt::ReadBytes(sPath);
    EXPECT_TRUE(sLast == a || sLast == b);
    EXPECT_EQ(0, nTorn) << "of " << nReads << " reads";
    EXPECT_TRUE(FilesLike(dir.Path(), L"*.tmp").empty()) << "a temporary file was left";
}


// A disk that takes its time (a USB stick): the writer's flush waits until the test lets it go,
// or five seconds. Destroying the menu's items and building it again must not wait for it.
HANDLE s_hDiskGo = NULL;
std::atomic<bool> s_bDiskGaveUp(false);
BOOL(WINAPI* s_pfnRealFlush)(HANDLE) = NULL;

BOOL WINAPI SlowFlush(HANDLE h)
{
    if (WaitForSingleObject(s_hDiskGo, 5000) == WAIT_TIMEOUT)
        s_bDiskGaveUp = true;
    return s_pfnRealFlush(h);
}

TEST_F(IconCacheTest, ASlowDiskDoesNotHoldUpTheMenu)
{
    s_hDiskGo = CreateEventW(NULL, TRUE, FALSE, NULL);
    ASSERT_NE(nullptr, s_hDiskGo);
    s_pfnRealFlush = g_fileCalls.pfnFlushFileBuffers;
    g_fileCalls.pfnFlushFileBuffers = SlowFlush;
    Release();
    Load(m_editors);
    ASSERT_FALSE(DrawEditorItems(Menu()).empty());
    SaveIconCache();
    // The items go (each lets go of its icon) and the menu is built again, while the writer is
    // at the disk.
    Release();
    Load(m_editors);
    bool bBeforeDisk = !s_bDiskGaveUp;
    SetEvent(s_hDiskGo);
    FinishIconCacheWrite();
    Release();
    g_fileCalls.pfnFlushFileBuffers = s_pfnRealFlush;
    CloseHandle(s_hDiskGo);
    EXPECT_TRUE(bBeforeDisk) << "the menu waited for the disk";
    EXPECT_TRUE(zt::FileExists(Cache())) << "the file is written once the disk lets go";
}

} // namespace
