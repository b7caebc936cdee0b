// Programs with icons made for a test (see iconprogram.h).
#include "iconprogram.h"

namespace zt {

namespace {

std::vector<BYTE> ImageWithHeader(int nSize, WORD nBitCount, size_t cbColorTable, size_t cbXor)
{
    const size_t nMaskRow = (size_t)((nSize + 31) / 32) * 4;
    std::vector<BYTE> data(sizeof(BITMAPINFOHEADER) + cbColorTable + cbXor + nMaskRow * nSize, 0);
    BITMAPINFOHEADER* pHeader = (BITMAPINFOHEADER*)data.data();
    pHeader->biSize = sizeof(BITMAPINFOHEADER);
    pHeader->biWidth = nSize;
    pHeader->biHeight = nSize * 2;
    pHeader->biPlanes = 1;
    pHeader->biBitCount = nBitCount;
    pHeader->biCompression = BI_RGB;
    return data;
}

#pragma pack(push, 2)
struct GroupIconEntry
{
    BYTE bWidth, bHeight, bColorCount, bReserved;
    WORD wPlanes, wBitCount;
    DWORD dwBytesInRes;
    WORD nId;
};
#pragma pack(pop)

} // namespace

std::vector<BYTE> AlphaIconImage(int nSize, int nSeed)
{
    std::vector<BYTE> data = ImageWithHeader(nSize, 32, 0, (size_t)nSize * nSize * 4);
    BYTE* pPixels = data.data() + sizeof(BITMAPINFOHEADER);
    for (int y = 0; y < nSize; y++)
    {
        for (int x = 0; x < nSize; x++)
        {
            BYTE* px = pPixels + ((size_t)y * nSize + x) * 4;
            px[0] = (BYTE)(40 + (x * 13 + nSeed * 29) % 200);
            px[1] = (BYTE)(40 + (y * 11 + nSeed * 67) % 200);
            px[2] = (BYTE)(40 + ((x + y) * 7 + nSeed * 131) % 200);
            px[3] = (BYTE)(15 + (x * nSize + y) * 240 / (nSize * nSize));
        }
    }
    return data;   // the AND mask stays all opaque: the alpha decides
}

std::vector<BYTE> MaskOnlyIconImage(int nSize)
{
    const size_t nRow = (size_t)((nSize + 31) / 32) * 4;
    std::vector<BYTE> data = ImageWithHeader(nSize, 1, 2 * sizeof(RGBQUAD), nRow * nSize);
    RGBQUAD* pColors = (RGBQUAD*)(data.data() + sizeof(BITMAPINFOHEADER));
    pColors[1] = {255, 255, 255, 0};
    BYTE* pXor = (BYTE*)(pColors + 2);
    BYTE* pAnd = pXor + nRow * nSize;
    for (int y = 0; y < nSize; y++)
    {
        for (int x = 0; x < nSize; x++)
        {
            bool bWhite = ((x / 2 + y / 2) % 2) == 0;
            bool bClear = x < 3 || y < 3 || x >= nSize - 3 || y >= nSize - 3;
            if (bWhite && !bClear)
                pXor[y * nRow + x / 8] |= (BYTE)(0x80 >> (x % 8));
            if (bClear)
                pAnd[y * nRow + x / 8] |= (BYTE)(0x80 >> (x % 8));
        }
    }
    return data;
}

bool MakeIconProgram(const std::wstring& sSource, const std::wstring& sTarget, const std::vector<BYTE>& image)
{
    if (!CopyFileW(sSource.c_str(), sTarget.c_str(), FALSE))
        return false;
    HANDLE hUpdate = BeginUpdateResourceW(sTarget.c_str(), FALSE);
    if (hUpdate == NULL)
        return false;
    const BITMAPINFOHEADER* pHeader = (const BITMAPINFOHEADER*)image.data();
    std::vector<BYTE> group(6 + sizeof(GroupIconEntry), 0);
    WORD* pDir = (WORD*)group.data();
    pDir[1] = 1;   // icons
    pDir[2] = 1;   // one image
    GroupIconEntry* pEntry = (GroupIconEntry*)(group.data() + 6);
    pEntry->bWidth = pEntry->bHeight = (BYTE)pHeader->biWidth;
    pEntry->bColorCount = pHeader->biBitCount == 1 ? 2 : 0;
    pEntry->wPlanes = 1;
    pEntry->wBitCount = pHeader->biBitCount;
    pEntry->dwBytesInRes = (DWORD)image.size();
    pEntry->nId = 1;
    const WORD nLang = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    bool ok = UpdateResourceW(hUpdate, RT_ICON, MAKEINTRESOURCEW(1), nLang, (void*)image.data(), (DWORD)image.size()) &&
              UpdateResourceW(hUpdate, RT_GROUP_ICON, MAKEINTRESOURCEW(1), nLang, group.data(), (DWORD)group.size());
    return EndUpdateResourceW(hUpdate, !ok) && ok;
}

} // namespace zt
