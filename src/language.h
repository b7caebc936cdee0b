// The table of user-visible texts (string ids 0 to 88) and the language files that replace them.
#pragma once
#include <windows.h>

#define LANG_STRING_COUNT 89

extern const WCHAR* g_pszLangText[LANG_STRING_COUNT];
extern bool g_bLangLoaded;
// Text of the most recently loaded language file (earlier buffers stay alive: see LoadLanguage).
extern WCHAR* g_pLangBuffer;

// The current text of a string id; the first call loads the language named by "Language".
const WCHAR* GetLangString(int nId);
// Loads "<exe dir>\language\<name>.lng" over the table; 1 when the file was read.
int LoadLanguage(const WCHAR* pszLanguage);
WCHAR* UnescapeText(WCHAR* pszText);
WCHAR DecodeEscape(WCHAR c);

// Test hooks: put the built-in texts back and forget that a language was loaded (the buffers of
// loaded files stay alive); the built-in text of a string id.
void ResetLanguageTable();
const WCHAR* GetBuiltInLangString(int nId);
