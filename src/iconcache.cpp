// The icon cache: reading and checking the file, icons to and from its entries, and writing it
// whole.
#include "iconcache.h"
#include "config.h"
#include "gdiscope.h"
#include "pathutil.h"
#include "utility.h"
#include <shellapi.h>
#include <new>
#include <string.h>
#include <wchar.h>

namespace {

// A program whose icon was extracted in the build: its path (a copy), its file as keyed, and its
// record's icon, borrowed until the entry is made or the record goes (ForgetCachedIcon).
struct PendingIcon
{
    WCHAR* pszPath;
    WIN32_FILE_ATTRIBUTE_DATA data;
    HICON hIcon;
};

// What one build of the menu found: the file as read (when it could be trusted), which of its
// entries were asked for, and the entries made for programs it did not hold.
struct CacheState
{
    bool bOpen;                  // between OpenIconCache and CloseIconCache
    bool bChanged;               // an icon was extracted, or the file was there but not trusted
    bool bPending;               // closed with something to write
    WCHAR sPath[PATH_CCH];
    IconCacheHeader key;         // the display of this run
    WCHAR sSystemDir[PATH_CCH];  // GetSystemDirectoryW, with a backslash; empty when unknown
    DWORD nSystemView;           // ICON_VIEW_NATIVE or ICON_VIEW_WOW64: this process's
    BYTE* pFile;
    const IconCacheEntry* apOld[ICON_CACHE_MAX];
    bool abUsed[ICON_CACHE_MAX];
    int nOld;
    BYTE* apNew[ICON_CACHE_MAX];
    int nNew;
    // Programs extracted in the build, whose entries the writer makes from their records' icons.
    PendingIcon aPending[ICON_CACHE_MAX];
    int nPending;
    HANDLE hWriter;              // the newest thread that makes the entries and writes the file
    HANDLE hStateFree;           // set when that thread no longer uses this state (its file is put together)
};

CacheState s_cache;

void* Alloc(DWORD cb)
{
    return HeapAlloc(GetProcessHeap(), 0, cb);
}

void Free(void* p)
{
    if (p != NULL)
        HeapFree(GetProcessHeap(), 0, p);
}

DWORD Align4(DWORD cb)
{
    return (cb + 3) & ~3u;
}

// Rows of a monochrome bitmap as CreateBitmap takes them: padded to 2 bytes.
DWORD MaskStride(LONG nWidth)
{
    return (DWORD)((nWidth + 15) / 16) * 2;
}

// The size an entry must have for what it says of itself; 0 when a field is out of range.
DWORD EntrySize(const IconCacheEntry* pEntry)
{
    if (pEntry->nPathLen == 0 || pEntry->nPathLen >= PATH_CCH)
        return 0;
    DWORD cb = sizeof(IconCacheEntry) + Align4(pEntry->nPathLen * sizeof(WCHAR));
    LONG w = pEntry->nWidth, h = pEntry->nHeight;
    if (pEntry->nView > ICON_VIEW_WOW64)
        return 0;
    if (w == 0 && h == 0 && pEntry->nMaskHeight == 0 && pEntry->bColor == 0)
        return pEntry->nDraw == ICON_DRAW_HANDLE ? cb : 0;   // no icon
    if (w < 1 || w > 256 || h < 1 || h > 256 || pEntry->bColor > 1 ||
        pEntry->nMaskHeight != (pEntry->bColor ? h : 2 * h) || pEntry->nDraw > ICON_DRAW_MASK ||
        (pEntry->nDraw == ICON_DRAW_ALPHA && !pEntry->bColor))
        return 0;
    // An image is drawn at its own size, which must be the menu's.
    if (pEntry->nDraw != ICON_DRAW_HANDLE && (w != s_cache.key.cxIcon || h != s_cache.key.cyIcon))
        return 0;
    if (pEntry->bColor)
        cb += (DWORD)(w * h * 4);
    return cb + Align4(MaskStride(w) * (DWORD)pEntry->nMaskHeight);
}

const WCHAR* EntryPath(const IconCacheEntry* pEntry)
{
    return (const WCHAR*)(pEntry + 1);
}

const BYTE* EntryColor(const IconCacheEntry* pEntry)
{
    return (const BYTE*)(pEntry + 1) + Align4(pEntry->nPathLen * sizeof(WCHAR));
}

const BYTE* EntryMask(const IconCacheEntry* pEntry)
{
    return EntryColor(pEntry) + (pEntry->bColor ? pEntry->nWidth * pEntry->nHeight * 4 : 0);
}

void ReadDisplayKey(IconCacheHeader* pKey)
{
    ZeroMemory(pKey, sizeof(*pKey));
    pKey->dwMagic = ICON_CACHE_MAGIC;
    pKey->dwVersion = ICON_CACHE_VERSION;
    pKey->cxIcon = GetSystemMetrics(SM_CXSMICON);
    pKey->cyIcon = GetSystemMetrics(SM_CYSMICON);
    CWindowDC dc(NULL);
    pKey->nDpiX = GetDeviceCaps(dc, LOGPIXELSX);
    pKey->nDpiY = GetDeviceCaps(dc, LOGPIXELSY);
    pKey->nBitsPixel = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
}

// Which file a path names for this process; see ICON_VIEW_*. A path the system folder is not
// recognised in (a short name) counts as shared.
void ReadSystemView()
{
    BOOL bWow64 = FALSE;
    s_cache.nSystemView = IsWow64Process(GetCurrentProcess(), &bWow64) && bWow64 ? ICON_VIEW_WOW64 : ICON_VIEW_NATIVE;
    UINT n = GetSystemDirectoryW(s_cache.sSystemDir, PATH_CCH - 1);
    if (n == 0 || n >= PATH_CCH - 1)
        n = 0;
    else if (s_cache.sSystemDir[n - 1] != L'\\')
        s_cache.sSystemDir[n++] = L'\\';
    s_cache.sSystemDir[n] = 0;
}

DWORD ViewOf(const WCHAR* pszPath)
{
    int nDir = (int)wcslen(s_cache.sSystemDir);
    if (nDir == 0 || (int)wcslen(pszPath) <= nDir ||
        CompareStringOrdinal(pszPath, nDir, s_cache.sSystemDir, nDir, TRUE) != CSTR_EQUAL)
        return ICON_VIEW_SHARED;
    return s_cache.nSystemView;
}

// An entry read in the other view of the system folder: not this process's to use or drop.
bool OfOtherView(const IconCacheEntry* pEntry)
{
    return pEntry->nView != ICON_VIEW_SHARED && pEntry->nView != s_cache.nSystemView;
}

// The cache's path: its name in the INI file's folder; false when there is none.
bool MakeCachePath(WCHAR* pszPath)
{
    const WCHAR* pszSlash = wcsrchr(g_szIniPath, L'\\');
    if (pszSlash == NULL)
        return false;
    size_t nDir = (size_t)(pszSlash - g_szIniPath) + 1;
    // Room for the name and for the writer's temporary suffix (".pppppppp-nnnnnnnn.tmp").
    if (nDir + wcslen(ICON_CACHE_NAME) + 23 >= PATH_CCH)
        return false;
    wmemcpy(pszPath, g_szIniPath, nDir);
    SafeCopy(pszPath + nDir, PATH_CCH - nDir, ICON_CACHE_NAME);
    return true;
}

// Takes the file's entries when everything in it checks out; otherwise none.
bool ParseCacheFile(const BYTE* pData, DWORD cb)
{
    const IconCacheHeader* pHeader = (const IconCacheHeader*)pData;
    const IconCacheHeader& key = s_cache.key;
    if (cb < sizeof(IconCacheHeader) || pHeader->dwMagic != key.dwMagic || pHeader->dwVersion != key.dwVersion ||
        pHeader->cbFile != cb || pHeader->nEntries > ICON_CACHE_MAX || pHeader->cxIcon != key.cxIcon ||
        pHeader->cyIcon != key.cyIcon || pHeader->nDpiX != key.nDpiX || pHeader->nDpiY != key.nDpiY ||
        pHeader->nBitsPixel != key.nBitsPixel)
        return false;
    if (IconCacheChecksum(pData + sizeof(*pHeader), cb - sizeof(*pHeader)) != pHeader->dwChecksum)
        return false;
    DWORD nOffset = sizeof(*pHeader);
    for (DWORD i = 0; i < pHeader->nEntries; i++)
    {
        const IconCacheEntry* pEntry = (const IconCacheEntry*)(pData + nOffset);
        if (cb - nOffset < sizeof(IconCacheEntry) || pEntry->cbEntry > cb - nOffset ||
            pEntry->cbEntry != EntrySize(pEntry))
        {
            s_cache.nOld = 0;
            return false;
        }
        s_cache.apOld[s_cache.nOld] = pEntry;
        s_cache.abUsed[s_cache.nOld++] = false;
        nOffset += pEntry->cbEntry;
    }
    if (nOffset != cb)
        s_cache.nOld = 0;
    return nOffset == cb;
}

// Reads the whole file at once; a file missing is nothing to trust, one that is there but
// cannot be trusted is replaced at the next save.
void ReadCacheFile()
{
    HANDLE hFile = CreateFileW(s_cache.sPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        s_cache.bChanged = GetFileAttributesW(s_cache.sPath) != INVALID_FILE_ATTRIBUTES;
        return;
    }
    LARGE_INTEGER size = {};
    DWORD cb = 0, nRead = 0;
    const LONGLONG cbMost = 64 * 1024 * 1024;
    if (GetFileSizeEx(hFile, &size) && size.QuadPart > 0 && size.QuadPart < cbMost)
        cb = (DWORD)size.QuadPart;
    BYTE* pData = cb != 0 ? (BYTE*)Alloc(cb) : NULL;
    bool bRead = pData != NULL && ReadFile(hFile, pData, cb, &nRead, NULL) && nRead == cb;
    CloseHandle(hFile);
    if (bRead && ParseCacheFile(pData, cb))
        s_cache.pFile = pData;
    else
    {
        Free(pData);
        s_cache.bChanged = true;
    }
}

void ReleaseState()
{
    Free(s_cache.pFile);
    for (int i = 0; i < s_cache.nNew; i++)
        Free(s_cache.apNew[i]);
    for (int i = 0; i < s_cache.nPending; i++)
        Free(s_cache.aPending[i].pszPath);
    s_cache.pFile = NULL;
    s_cache.nOld = s_cache.nNew = s_cache.nPending = 0;
    s_cache.bOpen = s_cache.bChanged = s_cache.bPending = false;
}

bool SameFile(const IconCacheEntry* pEntry, const WCHAR* pszPath, const WIN32_FILE_ATTRIBUTE_DATA* pData)
{
    return pEntry->nPathLen == wcslen(pszPath) && wmemcmp(EntryPath(pEntry), pszPath, pEntry->nPathLen) == 0 &&
           pEntry->nView == ViewOf(pszPath) && pEntry->nSizeLow == pData->nFileSizeLow && pEntry->nSizeHigh == pData->nFileSizeHigh &&
           CompareFileTime(&pEntry->ftLastWrite, &pData->ftLastWriteTime) == 0;
}

// The entry's mask as a monochrome bitmap.
HBITMAP MaskBitmap(const IconCacheEntry* pEntry)
{
    return CreateBitmap(pEntry->nWidth, pEntry->nMaskHeight, 1, 1, EntryMask(pEntry));
}

// A 32-bit DIB section, top row first, which keeps the alpha channel; *ppBits its pixels.
HBITMAP CreateDib32(LONG w, LONG h, void** ppBits)
{
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    *ppBits = NULL;
    HBITMAP hBitmap = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, ppBits, NULL, 0);
    if (hBitmap != NULL && *ppBits == NULL)
    {
        DeleteObject(hBitmap);
        hBitmap = NULL;
    }
    return hBitmap;
}

// The entry's colour pixels as a DIB section.
HBITMAP ColorBitmap(const IconCacheEntry* pEntry)
{
    void* pBits = NULL;
    HBITMAP hColor = CreateDib32(pEntry->nWidth, pEntry->nHeight, &pBits);
    if (hColor != NULL)
        memcpy(pBits, EntryColor(pEntry), (size_t)(pEntry->nWidth * pEntry->nHeight * 4));
    return hColor;
}

// An icon made from an entry's pixels; true also for an entry of a program without an icon.
bool IconFromEntry(const IconCacheEntry* pEntry, HICON* phIcon)
{
    *phIcon = NULL;
    if (pEntry->nWidth == 0)
        return true;
    HBITMAP hMask = MaskBitmap(pEntry);
    HBITMAP hColor = pEntry->bColor ? ColorBitmap(pEntry) : NULL;
    if (hMask != NULL && (hColor != NULL || !pEntry->bColor))
    {
        ICONINFO ii = {TRUE, 0, 0, hMask, hColor};
        *phIcon = CreateIconIndirect(&ii);
    }
    if (hColor != NULL)
        DeleteObject(hColor);
    if (hMask != NULL)
        DeleteObject(hMask);
    return *phIcon != NULL;
}

// A 32-bit DIB section selected into a memory DC, for comparing drawings pixel by pixel.
class CSurface
{
public:
    CSurface(LONG w, LONG h)
        : m_w(w), m_h(h), m_dc(NULL), m_pBits(NULL), m_bitmap(m_dc, CreateDib32(w, h, &m_pBits)) {}
    bool Ready() const { return m_dc != NULL && m_bitmap.Get() != NULL; }
    HDC DC() const { return m_dc; }
    // Every pixel drawn so far (GDI may batch its drawing).
    const DWORD* Pixels() const
    {
        GdiFlush();
        return (const DWORD*)m_pBits;
    }
    bool Fill(COLORREF cr)
    {
        HBRUSH hBrush = CreateSolidBrush(cr);
        RECT rc = {0, 0, m_w, m_h};
        bool bFilled = hBrush != NULL && FillRect(m_dc, &rc, hBrush);
        if (hBrush != NULL)
            DeleteObject(hBrush);
        return bFilled;
    }

private:
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;
    LONG m_w, m_h;
    CMemoryDC m_dc;
    void* m_pBits;
    CGdiSelect m_bitmap;   // owns the DIB section
};

// Whether the image of the entry draws what DrawIconEx draws of the icon: on black, on white
// and on the menu's two backgrounds, every pixel the same.
bool DrawsAsIcon(HICON hIcon, const IconCacheEntry* pEntry)
{
    LONG w = pEntry->nWidth, h = pEntry->nHeight;
    CSurface icon(w, h), image(w, h);
    CIconImage* pImage = CIconImage::FromEntry(pEntry);
    bool bSame = pImage != NULL && icon.Ready() && image.Ready();
    const COLORREF aBack[] = {RGB(0, 0, 0), RGB(255, 255, 255), GetSysColor(COLOR_MENU), GetSysColor(COLOR_HIGHLIGHT)};
    for (int i = 0; bSame && i < (int)_countof(aBack); i++)
    {
        bSame = icon.Fill(aBack[i]) && image.Fill(aBack[i]) &&
                DrawIconEx(icon.DC(), 0, 0, hIcon, w, h, 0, NULL, DI_NORMAL) && pImage->Draw(image.DC(), 0, 0) &&
                memcmp(icon.Pixels(), image.Pixels(), (size_t)(w * h) * 4) == 0;
    }
    if (pImage != NULL)
        pImage->Release();
    return bSame;
}

// Chooses how the menu draws a new entry: from its bitmaps where that is proven to draw what
// DrawIconEx draws, at the menu's icon size on a display of more than 256 colours; else by an
// icon made of its pixels. A blended icon's colours are premultiplied as DrawIconEx's drawing on
// black shows them, so that no rounding rule of the system's is assumed.
void ChooseDrawing(HICON hIcon, IconCacheEntry* pEntry)
{
    pEntry->nDraw = ICON_DRAW_HANDLE;
    LONG w = pEntry->nWidth, h = pEntry->nHeight;
    if (hIcon == NULL || w != s_cache.key.cxIcon || h != s_cache.key.cyIcon || s_cache.key.nBitsPixel < 16)
        return;
    DWORD* pColor = (DWORD*)EntryColor(pEntry);
    DWORD nPixels = (DWORD)(w * h);
    bool bAlpha = false;
    for (DWORD i = 0; pEntry->bColor && !bAlpha && i < nPixels; i++)
        bAlpha = (pColor[i] >> 24) != 0;
    if (!bAlpha)
    {
        pEntry->nDraw = ICON_DRAW_MASK;
        if (!DrawsAsIcon(hIcon, pEntry))
            pEntry->nDraw = ICON_DRAW_HANDLE;
        return;
    }
    CSurface black(w, h);
    DWORD* pRaw = (DWORD*)Alloc(nPixels * 4);
    if (pRaw == NULL || !black.Ready() || !black.Fill(RGB(0, 0, 0)) ||
        !DrawIconEx(black.DC(), 0, 0, hIcon, w, h, 0, NULL, DI_NORMAL))
    {
        Free(pRaw);
        return;
    }
    memcpy(pRaw, pColor, nPixels * 4);
    const DWORD* pOnBlack = black.Pixels();
    for (DWORD i = 0; i < nPixels; i++)
        pColor[i] = (pOnBlack[i] & 0x00FFFFFFu) | (pRaw[i] & 0xFF000000u);
    pEntry->nDraw = ICON_DRAW_ALPHA;
    if (!DrawsAsIcon(hIcon, pEntry))
    {
        memcpy(pColor, pRaw, nPixels * 4);
        pEntry->nDraw = ICON_DRAW_HANDLE;
    }
    Free(pRaw);
}

// The icon's bitmaps into an entry: the colour pixels as 32-bit values with their alpha, the
// mask with rows padded to 2 bytes.
bool ReadIconBits(const ICONINFO* pInfo, const IconCacheEntry* pEntry, BYTE* pColor, BYTE* pMask)
{
    CWindowDC dc(NULL);
    LONG w = pEntry->nWidth, h = pEntry->nHeight, nMaskHeight = pEntry->nMaskHeight;
    if (pEntry->bColor)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        if (GetDIBits(dc, pInfo->hbmColor, 0, (UINT)h, pColor, &bi, DIB_RGB_COLORS) != h)
            return false;
    }
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } mi = {};
    mi.header = {sizeof(BITMAPINFOHEADER), w, -nMaskHeight, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    DWORD nDibStride = (DWORD)((w + 31) / 32) * 4, nStride = MaskStride(w);
    BYTE* pRows = (BYTE*)Alloc(nDibStride * (DWORD)nMaskHeight);
    bool bRead = pRows != NULL && GetDIBits(dc, pInfo->hbmMask, 0, (UINT)nMaskHeight, pRows, (BITMAPINFO*)&mi,
                                            DIB_RGB_COLORS) == nMaskHeight;
    // Bits of the mask are indexes into the table: a set bit must mean white, as in the bitmap.
    const RGBQUAD& c0 = mi.colors[0];
    const RGBQUAD& c1 = mi.colors[1];
    bool bBlackWhite = c0.rgbRed == 0 && c0.rgbGreen == 0 && c0.rgbBlue == 0 && c1.rgbRed == 255 &&
                       c1.rgbGreen == 255 && c1.rgbBlue == 255;
    bool bWhiteBlack = c1.rgbRed == 0 && c1.rgbGreen == 0 && c1.rgbBlue == 0 && c0.rgbRed == 255 &&
                       c0.rgbGreen == 255 && c0.rgbBlue == 255;
    bRead = bRead && (bBlackWhite || bWhiteBlack);
    for (LONG y = 0; bRead && y < nMaskHeight; y++)
    {
        for (DWORD i = 0; i < nStride; i++)
            pMask[y * nStride + i] = (BYTE)(bWhiteBlack ? ~pRows[y * nDibStride + i] : pRows[y * nDibStride + i]);
    }
    Free(pRows);
    return bRead;
}

// A new entry for a program and its icon (null: it has none); null when it cannot be made.
BYTE* MakeEntry(const WCHAR* pszPath, const WIN32_FILE_ATTRIBUTE_DATA* pData, HICON hIcon)
{
    IconCacheEntry entry = {};
    entry.nPathLen = (DWORD)wcslen(pszPath);
    entry.nView = ViewOf(pszPath);
    entry.nSizeLow = pData->nFileSizeLow;
    entry.nSizeHigh = pData->nFileSizeHigh;
    entry.ftLastWrite = pData->ftLastWriteTime;
    ICONINFO ii = {};
    if (hIcon != NULL && GetIconInfo(hIcon, &ii))
    {
        BITMAP bm = {};
        GetObjectW(ii.hbmMask, sizeof(bm), &bm);
        entry.bColor = ii.hbmColor != NULL ? 1 : 0;
        entry.nWidth = bm.bmWidth;
        entry.nMaskHeight = bm.bmHeight;
        entry.nHeight = entry.bColor ? bm.bmHeight : bm.bmHeight / 2;
    }
    entry.cbEntry = (hIcon == NULL || ii.hbmMask != NULL) ? EntrySize(&entry) : 0;
    BYTE* p = entry.cbEntry != 0 ? (BYTE*)Alloc(entry.cbEntry) : NULL;
    if (p != NULL)
    {
        ZeroMemory(p, entry.cbEntry);
        memcpy(p, &entry, sizeof(entry));
        const IconCacheEntry* pEntry = (const IconCacheEntry*)p;
        wmemcpy((WCHAR*)(pEntry + 1), pszPath, entry.nPathLen);
        if (hIcon != NULL &&
            !ReadIconBits(&ii, pEntry, (BYTE*)EntryColor(pEntry), (BYTE*)EntryMask(pEntry)))
        {
            Free(p);
            p = NULL;
        }
        else
            ChooseDrawing(hIcon, (IconCacheEntry*)p);
    }
    if (ii.hbmColor != NULL)
        DeleteObject(ii.hbmColor);
    if (ii.hbmMask != NULL)
        DeleteObject(ii.hbmMask);
    return p;
}

// A program's first small icon from the file itself. Nothing extracted can mean that the file
// has no icon or that it could not be read just now; *pbSure says which.
HICON ExtractFromFile(const WCHAR* pszPath, bool* pbSure)
{
    HICON hSmall = ExtractSmallIcon(pszPath);
    if (hSmall != NULL)
    {
        *pbSure = true;
        return hSmall;
    }
    HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    *pbSure = hFile != INVALID_HANDLE_VALUE;
    if (hFile != INVALID_HANDLE_VALUE)
        CloseHandle(hFile);
    return NULL;
}

// Whether the build already has the program, as an entry made or one to make.
bool HasNewEntry(const WCHAR* pszPath)
{
    for (int i = 0; i < s_cache.nPending; i++)
    {
        if (wcscmp(s_cache.aPending[i].pszPath, pszPath) == 0)
            return true;
    }
    for (int i = 0; i < s_cache.nNew; i++)
    {
        const IconCacheEntry* pEntry = (const IconCacheEntry*)s_cache.apNew[i];
        if (pEntry->nPathLen == wcslen(pszPath) && wmemcmp(EntryPath(pEntry), pszPath, pEntry->nPathLen) == 0)
            return true;
    }
    return false;
}

// The entry of a pending program, made now; the program leaves the pending ones.
void MakePendingEntry(int i)
{
    PendingIcon& pending = s_cache.aPending[i];
    BYTE* pEntry = s_cache.nNew < ICON_CACHE_MAX ? MakeEntry(pending.pszPath, &pending.data, pending.hIcon) : NULL;
    if (pEntry != NULL)
        s_cache.apNew[s_cache.nNew++] = pEntry;
    Free(pending.pszPath);
    // The others keep their order, which is the file's.
    s_cache.nPending--;
    memmove(&s_cache.aPending[i], &s_cache.aPending[i + 1], (size_t)(s_cache.nPending - i) * sizeof(PendingIcon));
}

// Takes a program extracted in the build for the writer.
void AddPending(const WCHAR* pszPath, const WIN32_FILE_ATTRIBUTE_DATA* pData, HICON hIcon)
{
    size_t cch = wcslen(pszPath) + 1;
    WCHAR* pszCopy = (WCHAR*)Alloc((DWORD)(cch * sizeof(WCHAR)));
    if (pszCopy == NULL)
        return;
    wmemcpy(pszCopy, pszPath, cch);
    s_cache.aPending[s_cache.nPending++] = {pszCopy, *pData, hIcon};
    s_cache.bChanged = true;
}

// The file's bytes for the entries asked for in the build: the old ones still valid, then the
// new ones; null when they cannot be put together.
BYTE* AssembleFile(DWORD* pcb)
{
    IconCacheHeader header = s_cache.key;
    DWORD cb = sizeof(header);
    for (int i = 0; i < s_cache.nOld; i++)
        cb += s_cache.abUsed[i] ? s_cache.apOld[i]->cbEntry : 0;
    for (int i = 0; i < s_cache.nNew; i++)
        cb += ((const IconCacheEntry*)s_cache.apNew[i])->cbEntry;
    BYTE* pData = (BYTE*)Alloc(cb);
    if (pData == NULL)
        return NULL;
    DWORD nOffset = sizeof(header);
    for (int i = 0; i < s_cache.nOld + s_cache.nNew; i++)
    {
        bool bOld = i < s_cache.nOld;
        const IconCacheEntry* pEntry =
            bOld ? s_cache.apOld[i] : (const IconCacheEntry*)s_cache.apNew[i - s_cache.nOld];
        if (bOld && !s_cache.abUsed[i])
            continue;
        memcpy(pData + nOffset, pEntry, pEntry->cbEntry);
        nOffset += pEntry->cbEntry;
        header.nEntries++;
    }
    header.cbFile = cb;
    header.dwChecksum = IconCacheChecksum(pData + sizeof(header), cb - sizeof(header));
    memcpy(pData, &header, sizeof(header));
    *pcb = cb;
    return pData;
}

// The writer's work: the new entries from the borrowed icons, then the file, then the state let go.
void WriteCache()
{
    while (s_cache.nPending > 0)
        MakePendingEntry(0);
    DWORD cb = 0;
    BYTE* pData = AssembleFile(&cb);
    if (pData != NULL)
        ReplaceFileWhole(s_cache.sPath, pData, cb);
    Free(pData);
    ReleaseState();
}

// What a writer thread is given: the writer before it, whose file must be on the disk before
// this one's (the names would otherwise end with the older file), and the event it sets when it
// is done with the state.
struct WriterJob
{
    HANDLE hBefore;
    HANDLE hStateFree;
};

DWORD WINAPI WriterThread(void* pv)
{
    WriterJob job = *(WriterJob*)pv;
    Free(pv);
    while (s_cache.nPending > 0)
        MakePendingEntry(0);
    DWORD cb = 0;
    BYTE* pData = AssembleFile(&cb);
    WCHAR sPath[PATH_CCH];
    SafeCopy(sPath, _countof(sPath), s_cache.sPath);
    ReleaseState();
    // From here on the disk may take its time (a USB stick): the menu has the state back.
    SetEvent(job.hStateFree);
    if (job.hBefore != NULL)
    {
        WaitForSingleObject(job.hBefore, INFINITE);
        CloseHandle(job.hBefore);
    }
    if (pData != NULL)
        ReplaceFileWhole(sPath, pData, cb);
    Free(pData);
    return 0;
}

// Waits until the writer has made its entries of the borrowed icons and put its file together:
// a wait as long as the extraction of those icons, never as long as the disk.
void WaitForWriterState()
{
    if (s_cache.hStateFree == NULL)
        return;
    WaitForSingleObject(s_cache.hStateFree, INFINITE);
    CloseHandle(s_cache.hStateFree);
    s_cache.hStateFree = NULL;
}

// The process ends with the file written, not with a write cut off halfway.
struct WriterAtExit
{
    ~WriterAtExit() { FinishIconCacheWrite(); }
} s_writerAtExit;

} // namespace

DWORD IconCacheChecksum(const BYTE* pData, DWORD cb)
{
    // FNV-1a: any changed, lost or added byte changes it.
    DWORD h = 2166136261u;
    for (DWORD i = 0; i < cb; i++)
        h = (h ^ pData[i]) * 16777619u;
    return h;
}

void OpenIconCache()
{
    WaitForWriterState();
    // The file being written is read when it is there in moments; a slow disk leaves the build
    // with the file as it was, whose changed programs are extracted again.
    if (s_cache.hWriter != NULL && WaitForSingleObject(s_cache.hWriter, ICON_CACHE_OPEN_WAIT_MS) == WAIT_OBJECT_0)
        FinishIconCacheWrite();
    // A build that had no idle moment to start the writer is written now, on this thread.
    if (s_cache.bPending)
    {
        FinishIconCacheWrite();
        WriteCache();
    }
    ReleaseState();
    if (!MakeCachePath(s_cache.sPath))
        return;
    ReadDisplayKey(&s_cache.key);
    ReadSystemView();
    s_cache.bOpen = true;
    ReadCacheFile();
}

void CloseIconCache()
{
    if (!s_cache.bOpen)
        return;
    s_cache.bOpen = false;
    // The other view's entries stay for the process of that view (the 32-bit and the 64-bit
    // Zorvel in one folder), as far as the file has room beside this build's.
    int nKept = s_cache.nNew + s_cache.nPending;
    for (int i = 0; i < s_cache.nOld; i++)
        nKept += s_cache.abUsed[i] ? 1 : 0;
    for (int i = 0; i < s_cache.nOld && nKept < ICON_CACHE_MAX; i++)
    {
        if (!s_cache.abUsed[i] && OfOtherView(s_cache.apOld[i]))
        {
            s_cache.abUsed[i] = true;
            nKept++;
        }
    }
    bool bDropped = false;
    for (int i = 0; i < s_cache.nOld; i++)
        bDropped = bDropped || !s_cache.abUsed[i];
    s_cache.bPending = s_cache.bChanged || bDropped;
    if (!s_cache.bPending)
        ReleaseState();
}

void SaveIconCache()
{
    // Every idle moment of the menu calls this: a writer still making its entries is left to run,
    // and holds the state until the next build's opening waits for it.
    if (!s_cache.bPending ||
        (s_cache.hStateFree != NULL && WaitForSingleObject(s_cache.hStateFree, 0) != WAIT_OBJECT_0))
        return;
    WaitForWriterState();
    // Making the entries and flushing the file take as long as extracting the icons did: a
    // thread of their own leaves the menu answering the user meanwhile.
    s_cache.bPending = false;
    WriterJob* pJob = (WriterJob*)Alloc(sizeof(WriterJob));
    HANDLE hEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
    HANDLE hThread = NULL;
    if (pJob != NULL && hEvent != NULL)
    {
        *pJob = {s_cache.hWriter, hEvent};
        hThread = CreateThread(NULL, 0, WriterThread, pJob, 0, NULL);
    }
    if (hThread != NULL)
    {
        s_cache.hWriter = hThread;
        s_cache.hStateFree = hEvent;
        return;
    }
    Free(pJob);
    if (hEvent != NULL)
        CloseHandle(hEvent);
    FinishIconCacheWrite();
    WriteCache();
}

void FinishIconCacheWrite()
{
    WaitForWriterState();
    if (s_cache.hWriter == NULL)
        return;
    WaitForSingleObject(s_cache.hWriter, INFINITE);
    CloseHandle(s_cache.hWriter);
    s_cache.hWriter = NULL;
}

void ForgetCachedIcon(HICON hIcon)
{
    // The writer borrows the icons only until its entries are made; its disk is not waited for.
    WaitForWriterState();
    // An icon that goes before the writer came (a menu built again at once) gives its entry now.
    for (int i = s_cache.nPending - 1; i >= 0; i--)
    {
        if (s_cache.aPending[i].hIcon == hIcon)
            MakePendingEntry(i);
    }
}

HICON LoadProgramIcon(const WCHAR* pszFullPath, CIconImage** ppImage)
{
    *ppImage = NULL;
    WIN32_FILE_ATTRIBUTE_DATA data;
    bool bKeyed = s_cache.bOpen && GetFileAttributesExW(pszFullPath, GetFileExInfoStandard, &data);
    HICON hIcon = NULL;
    for (int i = 0; bKeyed && i < s_cache.nOld; i++)
    {
        const IconCacheEntry* pEntry = s_cache.apOld[i];
        if (!SameFile(pEntry, pszFullPath, &data))
            continue;
        // An image's colours may be premultiplied: such an entry is never made an icon.
        bool bMade = pEntry->nDraw != ICON_DRAW_HANDLE ? (*ppImage = CIconImage::FromEntry(pEntry)) != NULL
                                                        : IconFromEntry(pEntry, &hIcon);
        if (bMade)
        {
            s_cache.abUsed[i] = true;
            return hIcon;
        }
    }
    bool bSure = false;
    hIcon = ExtractFromFile(pszFullPath, &bSure);
    // The entry is made after the menu is on screen (SaveIconCache), from the record's icon.
    if (bKeyed && bSure && s_cache.nPending < ICON_CACHE_MAX && !HasNewEntry(pszFullPath))
        AddPending(pszFullPath, &data, hIcon);
    return hIcon;
}

bool ReplaceFileWhole(const WCHAR* pszPath, const BYTE* pData, DWORD cb)
{
    WCHAR sTemp[PATH_CCH];
    if (!MakeTempPathBeside(pszPath, sTemp, _countof(sTemp)))
        return false;
    HANDLE hFile = CreateFileW(sTemp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD nWritten = 0;
    // On the disk before the name: after a power cut the name gives the old file or the new one.
    bool bWritten = WriteFile(hFile, pData, cb, &nWritten, NULL) && nWritten == cb && g_fileCalls.pfnFlushFileBuffers(hFile);
    CloseHandle(hFile);
    if (!bWritten)
    {
        DeleteFileW(sTemp);
        return false;
    }
    // A cache refused by a reader is written at a later build: nobody waits for it to be tried
    // again (and the file is read by every start, so a writer trying again would mostly wait).
    return ReplaceWithTemp(sTemp, pszPath, 0);
}

CIconImage* CIconImage::FromEntry(const IconCacheEntry* pEntry)
{
    if (pEntry->nDraw == ICON_DRAW_HANDLE || pEntry->nWidth == 0)
        return NULL;
    // From the process heap, as the cache's other memory: one that cannot be had leaves the
    // program to be extracted.
    void* pMemory = Alloc(sizeof(CIconImage));
    if (pMemory == NULL)
        return NULL;
    CIconImage* pImage = new (pMemory) CIconImage;
    pImage->m_nDraw = pEntry->nDraw;
    pImage->m_nWidth = pEntry->nWidth;
    pImage->m_nHeight = pEntry->nHeight;
    pImage->m_hMask = MaskBitmap(pEntry);
    pImage->m_hColor = pEntry->bColor ? ColorBitmap(pEntry) : NULL;
    if (pImage->m_hMask == NULL || (pEntry->bColor && pImage->m_hColor == NULL))
    {
        pImage->Release();
        return NULL;
    }
    return pImage;
}

CIconImage::~CIconImage()
{
    if (m_hColor != NULL)
        DeleteObject(m_hColor);
    if (m_hMask != NULL)
        DeleteObject(m_hMask);
}

CIconImage* CIconImage::AddRef()
{
    m_nRefs++;
    return this;
}

void CIconImage::Release()
{
    if (--m_nRefs == 0)
    {
        this->~CIconImage();
        Free(this);
    }
}

// What DrawIconEx does with an icon at its own size: an icon with alpha is blended; any other
// is ANDed with its mask, then XORed with its colours (or with the mask's lower half).
bool CIconImage::Draw(HDC hDC, int x, int y) const
{
    CMemoryDC memDC(hDC);
    if (memDC == NULL)
        return false;
    int w = m_nWidth, h = m_nHeight;
    if (m_nDraw == ICON_DRAW_ALPHA)
    {
        CGdiSelect color(memDC, m_hColor, false);
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        return GdiAlphaBlend(hDC, x, y, w, h, memDC, 0, 0, w, h, blend) != FALSE;
    }
    // A monochrome source gives the text colour for its 0 bits and the background colour for its 1 bits.
    COLORREF crText = SetTextColor(hDC, RGB(0, 0, 0));
    COLORREF crBack = SetBkColor(hDC, RGB(255, 255, 255));
    bool bDrawn;
    {
        CGdiSelect mask(memDC, m_hMask, false);
        bDrawn = BitBlt(hDC, x, y, w, h, memDC, 0, 0, SRCAND) != FALSE;
        if (m_hColor == NULL)
            bDrawn = bDrawn && BitBlt(hDC, x, y, w, h, memDC, 0, h, SRCINVERT);
    }
    if (m_hColor != NULL)
    {
        CGdiSelect color(memDC, m_hColor, false);
        bDrawn = bDrawn && BitBlt(hDC, x, y, w, h, memDC, 0, 0, SRCINVERT);
    }
    SetBkColor(hDC, crBack);
    SetTextColor(hDC, crText);
    return bDrawn;
}
