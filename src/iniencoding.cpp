// Zorvel.ini kept in UTF-16. The profile functions read and write a file that begins with the
// UTF-16 LE byte-order mark in full Unicode, but an ANSI file only in the ANSI code page: other
// characters are written as '?', which in an extension list is a wildcard, and a file saved as
// UTF-8 is read garbled. A new file is therefore created with the mark, and a file without one
// is converted once, with a copy of the original kept next to it.
#include "iniencoding.h"
#include "iniimage.h"
#include "utility.h"
#include <wchar.h>

// The file whose encoding was checked at start, and the file known to be UTF-16 (or that could
// not be made so: a failed conversion is logged once, not retried at every write).
static WCHAR s_szStartChecked[PATH_CCH];
static WCHAR s_szWriteReady[PATH_CCH];

// Larger files are left as they are: a real one holds a few kilobytes.
#define INI_CONVERT_MAX (16 * 1024 * 1024)

enum IniBytes
{
    INI_MISSING,     // no file (or it cannot be read)
    INI_UTF16,       // begins with a byte-order mark
    INI_ASCII,       // ANSI, but only ASCII bytes: read correctly as it stands
    INI_OTHER,       // bytes beyond ASCII and no UTF-16 mark
};

class CFileBytes
{
public:
    CFileBytes() : m_pBytes(NULL), m_nSize(0) {}
    ~CFileBytes()
    {
        FreeBlock(m_pBytes);
    }
    // False when the file does not exist, cannot be read or is too large to convert.
    bool Read(const WCHAR* pszPath)
    {
        HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (hFile == INVALID_HANDLE_VALUE)
            return false;
        bool bOk = false;
        DWORD nSize = GetFileSize(hFile, NULL);
        if (nSize != INVALID_FILE_SIZE && nSize <= INI_CONVERT_MAX)
        {
            m_pBytes = (char*)AllocBlock((size_t)nSize + 1);
            DWORD nRead = 0;
            if (m_pBytes != NULL && ReadFile(hFile, m_pBytes, nSize, &nRead, NULL) && nRead == nSize)
            {
                m_nSize = nSize;
                bOk = true;
            }
        }
        CloseHandle(hFile);
        return bOk;
    }
    IniBytes Kind() const
    {
        const unsigned char* p = (const unsigned char*)m_pBytes;
        if (m_nSize >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF)))
            return INI_UTF16;
        for (DWORD i = 0; i < m_nSize; i++)
            if (p[i] >= 0x80)
                return INI_OTHER;
        return INI_ASCII;
    }
    const char* Bytes() const { return m_pBytes; }
    DWORD Size() const { return m_nSize; }
private:
    char* m_pBytes;
    DWORD m_nSize;
};

// A file that exists but cannot be read (or is too large) counts as UTF-16: it is left alone.
static IniBytes ReadIniBytes(const WCHAR* pszPath, CFileBytes* pBytes)
{
    if (!pBytes->Read(pszPath))
        return GetFileAttributesW(pszPath) == INVALID_FILE_ATTRIBUTES ? INI_MISSING : INI_UTF16;
    return pBytes->Kind();
}

// "<path><suffix>" in a buffer of its own size; the caller frees it with delete[].
static WCHAR* PathWithSuffix(const WCHAR* pszPath, const WCHAR* pszSuffix)
{
    size_t cch = wcslen(pszPath) + wcslen(pszSuffix) + 1;
    WCHAR* psz = new WCHAR[cch];
    if (psz != NULL)
        SafeFormat(psz, cch, L"%s%s", pszPath, pszSuffix);
    return psz;
}

static bool WriteWholeFile(const WCHAR* pszPath, const void* pData1, DWORD n1, const void* pData2, DWORD n2)
{
    HANDLE hFile = CreateFileW(pszPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD nDone1 = 0, nDone2 = 0;
    bool bOk = WriteFile(hFile, pData1, n1, &nDone1, NULL) && nDone1 == n1 &&
               (n2 == 0 || (WriteFile(hFile, pData2, n2, &nDone2, NULL) && nDone2 == n2));
    bOk = CloseHandle(hFile) && bOk;
    return bOk;
}

// Writes the bytes decoded (UTF-8 when they are valid UTF-8, with or without its mark, else the
// ANSI code page) to pszTarget as UTF-16 with its mark; *pnCodePage tells which was read.
static bool WriteAsUtf16(const CFileBytes& bytes, const WCHAR* pszTarget, UINT* pnCodePage)
{
    const char* p = bytes.Bytes();
    int n = (int)bytes.Size();
    UINT nCodePage = CP_ACP;
    if (n >= 3 && (unsigned char)p[0] == 0xEF && (unsigned char)p[1] == 0xBB && (unsigned char)p[2] == 0xBF)
    {
        p += 3;
        n -= 3;
        nCodePage = CP_UTF8;
    }
    else if (n > 0 && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, p, n, NULL, 0) > 0)
        nCodePage = CP_UTF8;
    *pnCodePage = nCodePage;
    int nWide = n > 0 ? MultiByteToWideChar(nCodePage, 0, p, n, NULL, 0) : 0;
    WCHAR* pszWide = new WCHAR[nWide + 1];
    if (pszWide == NULL)
        return false;
    if (nWide > 0)
        MultiByteToWideChar(nCodePage, 0, p, n, pszWide, nWide);
    static const BYTE abMark[2] = {0xFF, 0xFE};
    bool bOk = WriteWholeFile(pszTarget, abMark, sizeof(abMark), pszWide, (DWORD)nWide * sizeof(WCHAR));
    delete[] pszWide;
    return bOk;
}

// Replaces the file with its UTF-16 text after copying it to "<file>.bak".
static bool ConvertToUtf16(const WCHAR* pszPath, const CFileBytes& bytes)
{
    WCHAR* pszBak = PathWithSuffix(pszPath, L".bak");
    WCHAR* pszNew = PathWithSuffix(pszPath, L".new");
    bool bOk = false;
    UINT nCodePage = CP_ACP;
    if (pszBak != NULL && pszNew != NULL)
    {
        // Whatever the profile functions hold of the old file must not be written over the new one.
        FlushIniFile(pszPath);
        if (!CopyFileW(pszPath, pszBak, FALSE))
            DebugLog(L"Cannot keep a copy of [%s]: not converted, error %d\n", pszPath, (int)GetLastError());
        else if (!WriteAsUtf16(bytes, pszNew, &nCodePage) || !MoveFileExW(pszNew, pszPath, MOVEFILE_REPLACE_EXISTING))
        {
            DebugLog(L"Cannot convert [%s] to UTF-16, error %d\n", pszPath, (int)GetLastError());
            DeleteFileW(pszNew);
        }
        else
        {
            DebugLog(L"[%s] converted to UTF-16 (read as %s), the original kept as [%s]\n", pszPath,
                     nCodePage == CP_UTF8 ? L"UTF-8" : L"ANSI", pszBak);
            bOk = true;
        }
    }
    delete[] pszBak;
    delete[] pszNew;
    return bOk;
}

void PrepareIniForReading(const WCHAR* pszIniPath)
{
    if (pszIniPath[0] == 0 || wcscmp(s_szStartChecked, pszIniPath) == 0)
        return;
    SafeCopy(s_szStartChecked, _countof(s_szStartChecked), pszIniPath);
    CFileBytes bytes;
    switch (ReadIniBytes(pszIniPath, &bytes))
    {
    case INI_UTF16:
        SafeCopy(s_szWriteReady, _countof(s_szWriteReady), pszIniPath);
        break;
    case INI_OTHER:
        // Read as ANSI it would be garbled: convert before the first read.
        ConvertToUtf16(pszIniPath, bytes);
        SafeCopy(s_szWriteReady, _countof(s_szWriteReady), pszIniPath);
        break;
    default:
        break;   // missing or plain ASCII: read correctly as it stands; changed only on a write
    }
}

void PrepareIniForWriting(const WCHAR* pszIniPath)
{
    if (pszIniPath[0] == 0 || wcscmp(s_szWriteReady, pszIniPath) == 0)
        return;
    SafeCopy(s_szWriteReady, _countof(s_szWriteReady), pszIniPath);
    CFileBytes bytes;
    switch (ReadIniBytes(pszIniPath, &bytes))
    {
    case INI_MISSING:
    {
        // The profile functions keep the encoding of the file they find.
        static const BYTE abMark[2] = {0xFF, 0xFE};
        HANDLE hFile = CreateFileW(pszIniPath, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (hFile != INVALID_HANDLE_VALUE)
        {
            DWORD n = 0;
            WriteFile(hFile, abMark, sizeof(abMark), &n, NULL);
            CloseHandle(hFile);
            ForgetIniImage();
        }
        break;
    }
    case INI_UTF16:
        break;
    default:
        ConvertToUtf16(pszIniPath, bytes);
        break;
    }
}

bool CopyIniForWriting(const WCHAR* pszIniPath, const WCHAR* pszCopy)
{
    // The profile functions may hold changes of the file not yet written (Windows 9x did).
    FlushIniFile(pszIniPath);
    CFileBytes bytes;
    bool bOk = false;
    UINT nCodePage = CP_ACP;
    switch (ReadIniBytes(pszIniPath, &bytes))
    {
    case INI_MISSING:
    {
        static const BYTE abMark[2] = {0xFF, 0xFE};
        bOk = WriteWholeFile(pszCopy, abMark, sizeof(abMark), NULL, 0);
        break;
    }
    case INI_UTF16:
        // Copied as it is, also when it could not be read here; a read-only file gives a
        // read-only copy, which the profile functions could not write.
        bOk = CopyFileW(pszIniPath, pszCopy, FALSE) != 0;
        if (bOk)
        {
            DWORD nAttr = GetFileAttributesW(pszCopy);
            if (nAttr != INVALID_FILE_ATTRIBUTES && (nAttr & FILE_ATTRIBUTE_READONLY))
                bOk = SetFileAttributesW(pszCopy, nAttr & ~(DWORD)FILE_ATTRIBUTE_READONLY) != 0;
        }
        break;
    default:
    {
        WCHAR* pszBak = PathWithSuffix(pszIniPath, L".bak");
        bOk = pszBak != NULL && CopyFileW(pszIniPath, pszBak, FALSE) && WriteAsUtf16(bytes, pszCopy, &nCodePage);
        if (bOk)
            DebugLog(L"[%s] written as UTF-16 (read as %s), the original kept as [%s]\n", pszIniPath,
                     nCodePage == CP_UTF8 ? L"UTF-8" : L"ANSI", pszBak);
        delete[] pszBak;
        break;
    }
    }
    if (!bOk)
    {
        DWORD nError = GetLastError();
        DeleteFileW(pszCopy);
        SetLastError(nError != 0 ? nError : ERROR_WRITE_FAULT);
        return false;
    }
    SafeCopy(s_szWriteReady, _countof(s_szWriteReady), pszCopy);
    return true;
}
