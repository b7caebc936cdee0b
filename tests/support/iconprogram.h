// Programs with icons made for a test: a copy of a program given one icon of a chosen kind.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace zt {

// One RT_ICON image of nSize pixels square: a header with the height doubled for the mask, the
// colour (or XOR) pixels and the AND mask, bottom row first.
// 32-bit pixels whose alpha runs from nearly clear to opaque, a pattern that follows nSeed.
std::vector<BYTE> AlphaIconImage(int nSize, int nSeed);
// 1 bit per pixel, black and white, with a transparent frame: an icon with a mask only.
std::vector<BYTE> MaskOnlyIconImage(int nSize);

// Copies sSource to sTarget and gives the copy the image as its only icon (group 1).
bool MakeIconProgram(const std::wstring& sSource, const std::wstring& sTarget, const std::vector<BYTE>& image);

} // namespace zt
