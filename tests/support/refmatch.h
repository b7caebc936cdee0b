// The extension matcher's walk exactly as it is defined, with the pattern position shared by
// both steps: the reference that the matcher's results are compared with. Exponential in the
// number of '*', so only for short inputs; letters fold A-Z only.
#pragma once

namespace zt {

int RefMatchExtList(const wchar_t* pszList, const wchar_t* pszExt);

} // namespace zt
