// The icon cache: the small icons of the menu's programs kept in "Zorvel.iconcache" beside the
// INI file, so that a start whose programs are unchanged reads one file instead of extracting
// every icon (implemented in iconcache.cpp).
#pragma once
#include <windows.h>

#define ICON_CACHE_NAME L"Zorvel.iconcache"
#define ICON_CACHE_MAGIC 0x4349565Au   // "ZVIC"
#define ICON_CACHE_VERSION 1u
#define ICON_CACHE_MAX 256             // programs per file; more are extracted every time

// The file: this header, then nEntries entries, each an IconCacheEntry followed by the program's
// full path (nPathLen units, no terminator, padded to 4 bytes), the colour pixels (32-bit, top
// row first, only when bColor) and the mask (1 bit per pixel, rows padded to 2 bytes, top row
// first, nMaskHeight rows). A file whose size, checksum, version or display key differ from
// what is expected is ignored as a whole.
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
};

DWORD IconCacheChecksum(const BYTE* pData, DWORD cb);

// The menu's build opens the cache before its first editor item and closes it after its last.
// In between, LoadProgramIcon takes an unchanged program's icon from the cache and extracts the
// others. Closing keeps the programs asked for, and no others, for SaveIconCache, which writes
// the file whole (a temporary file, then a replace) when anything changed; a file that cannot be
// written leaves the menu as it would be without a cache.
void OpenIconCache();
void CloseIconCache();
void SaveIconCache();
// The first small icon of a program file (null when it has none); the caller owns it.
HICON LoadProgramIcon(const WCHAR* pszFullPath);

// Writes the bytes to the file whole or not at all; false when the file was left as it was.
bool ReplaceFileWhole(const WCHAR* pszPath, const BYTE* pData, DWORD cb);
