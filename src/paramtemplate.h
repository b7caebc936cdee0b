// The placeholders of an editor's "Param" and "StartDir": %F the quoted file path (in list mode
// all of them), %P its folder with the closing backslash, %N its name, %O the name without the
// extension, %E the extension without its dot, %% a percent sign. The letters go in either case;
// one followed by a letter, digit or underscore is no placeholder, so %PATH% or %Foo stay text.
#pragma once
#include <windows.h>

// True when the text holds %F, %P, %N, %O or %E as a placeholder. A Param without one is
// inserted as it stands (a %% in it included), and the file is appended to it.
bool HasFilePlaceholder(const WCHAR* pszText);

// The text with its placeholders replaced: %F by pszFiles as it stands, %P %N %O %E by the parts
// of the full path pszFirst, %% by %. Gives the length, or -1 with an empty buffer when the
// result does not fit cchOut units.
int ExpandPlaceholders(const WCHAR* pszText, const WCHAR* pszFiles, const WCHAR* pszFirst, WCHAR* pszOut,
                       size_t cchOut);
