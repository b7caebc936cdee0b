// The icon cache: the small icons of the menu's programs kept in "Zorvel.iconcache" beside the
// INI file, so that a start whose programs are unchanged reads one file instead of extracting
// every icon (implemented in iconcache.cpp).
#pragma once
#include <windows.h>

#define ICON_CACHE_NAME L"Zorvel.iconcache"
#define ICON_CACHE_MAGIC 0x4349565Au   // "ZVIC"
#define ICON_CACHE_VERSION 3u
#define ICON_CACHE_MAX 256             // programs per file; more are extracted every time
#define ICON_CACHE_OPEN_WAIT_MS 250    // a build waits this long for the file being written

// The file: this header, then nEntries entries, each an IconCacheEntry followed by the program's
// full path (nPathLen units, no terminator, padded to 4 bytes), the colour pixels (32-bit, top
// row first, only when bColor) and the mask (1 bit per pixel, rows padded to 2 bytes, top row
// first, nMaskHeight rows). A file whose size, checksum, version or display key differ from
// what is expected is ignored as a whole. The layout holds no pointer and no padding: the 32-bit
// and the 64-bit Zorvel in one folder share one file.
struct IconCacheHeader
{
    DWORD dwMagic;
    DWORD dwVersion;
    DWORD cbFile;        // the whole file
    DWORD dwChecksum;    // IconCacheChecksum of everything after the header
    // The display the icons were made for: a different one makes every icon differ.
    LONG cxIcon, cyIcon;   // SM_CXSMICON, SM_CYSMICON
    LONG nDpiX, nDpiY;     // the screen's logical pixels per inch
    LONG nBitsPixel;       // the screen's colour depth
    DWORD nEntries;
};

struct IconCacheEntry
{
    DWORD cbEntry;       // this entry with its path and pixels, a multiple of 4
    DWORD nPathLen;
    // The program file as it was when its icon was extracted: a program that changed since is
    // extracted anew.
    DWORD nSizeLow, nSizeHigh;
    FILETIME ftLastWrite;
    LONG nWidth, nHeight;   // 0 and 0: the program has no icon
    LONG nMaskHeight;       // the icon's height, or twice that for a mask-only icon
    DWORD bColor;           // not 0: colour pixels follow the path
    DWORD nDraw;            // ICON_DRAW_*: how the menu draws the entry
    DWORD nView;            // ICON_VIEW_*: which file the path named when it was read
};

static_assert(sizeof(IconCacheHeader) == 40 && sizeof(IconCacheEntry) == 48, "the file's layout");
static_assert(sizeof(FILETIME) == 8 && alignof(IconCacheEntry) == 4, "the file's layout");

// A 32-bit process on 64-bit Windows reads another folder (SysWOW64) for a path in the system
// folder than a 64-bit process does, possibly a file of the same size and time with another
// icon: such an entry is trusted only by a process of the view it was read in. Elsewhere both
// read the same file.
enum
{
    ICON_VIEW_SHARED = 0,   // outside the system folder
    ICON_VIEW_NATIVE = 1,   // the system folder of a native process
    ICON_VIEW_WOW64 = 2,    // the system folder of a 32-bit process on 64-bit Windows
};

// How an entry is drawn. Making an icon handle of the pixels costs more than everything else
// of a start from the cache, so an entry whose drawing from its own bitmaps was found, when it
// was made, to give what DrawIconEx gives of the icon is drawn that way (CIconImage).
enum
{
    ICON_DRAW_HANDLE = 0,   // an icon is made of the pixels and drawn as such
    ICON_DRAW_ALPHA = 1,    // the colour pixels, premultiplied by their alpha, blended
    ICON_DRAW_MASK = 2,     // the mask and then the colour pixels (or the mask's lower half)
};

DWORD IconCacheChecksum(const BYTE* pData, DWORD cb);

// The menu's build opens the cache before its first editor item and closes it after its last.
// In between, LoadProgramIcon takes an unchanged program's icon from the cache and extracts the
// others. Closing keeps the programs asked for, and no others, for SaveIconCache, which, when
// anything changed, starts a thread that makes the entries of the extracted programs from their
// records' icons and writes the file whole (a temporary file, then a replace); a file that cannot
// be written leaves the menu as it would be without a cache. FinishIconCacheWrite waits for that
// thread and its file (the process's end does too); opening the cache again waits for the thread
// to give the state back and for the file at most ICON_CACHE_OPEN_WAIT_MS; a record whose icon
// was extracted calls ForgetCachedIcon before it destroys the icon, which waits only until the
// writer's entries are made, never for the disk.
void OpenIconCache();
void CloseIconCache();
void SaveIconCache();
void FinishIconCacheWrite();
void ForgetCachedIcon(HICON hIcon);
// A cached icon drawn from its own bitmaps, exactly as DrawIconEx draws the icon it was made
// from at its own size. Shared by the records of one program: the last Release deletes it.
class CIconImage
{
public:
    static CIconImage* FromEntry(const IconCacheEntry* pEntry);
    CIconImage* AddRef();
    void Release();
    bool Draw(HDC hDC, int x, int y) const;
    HBITMAP Mask() const { return m_hMask; }

private:
    CIconImage() : m_nRefs(1), m_nDraw(ICON_DRAW_HANDLE), m_nWidth(0), m_nHeight(0), m_hColor(NULL), m_hMask(NULL) {}
    ~CIconImage();
    CIconImage(const CIconImage&) = delete;
    CIconImage& operator=(const CIconImage&) = delete;
    int m_nRefs;
    DWORD m_nDraw;
    LONG m_nWidth, m_nHeight;
    HBITMAP m_hColor;   // 32-bit DIB section; null for a mask-only icon
    HBITMAP m_hMask;    // monochrome
};

// The first small icon of a program file: an icon (the caller owns it), or from the cache an
// image (*ppImage, the caller holds a reference), or neither when the program has none.
HICON LoadProgramIcon(const WCHAR* pszFullPath, CIconImage** ppImage);

// Writes the bytes to the file whole or not at all; false when the file was left as it was.
bool ReplaceFileWhole(const WCHAR* pszPath, const BYTE* pData, DWORD cb);
