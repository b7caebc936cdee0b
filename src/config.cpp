// STUB
#include "config.h"
WCHAR g_szIniPath[PATH_CCH];
void CEditorItem::Clear() { m_bDefault = 0; m_nMode = 0; m_sName[0] = m_sPath[0] = m_sParam[0] = m_sExtensions[0] = 0; }
CIniConfig::CIniConfig() {}
WCHAR* CIniConfig::GetName(int) { return m_Item.m_sName; }
WCHAR* CIniConfig::GetPath(int) { return m_Item.m_sPath; }
WCHAR* CIniConfig::GetParam(int) { return m_Item.m_sParam; }
int CIniConfig::GetMode(int) { return 0; }
WCHAR* CIniConfig::GetExtensions(int) { return m_Item.m_sExtensions; }
int CIniConfig::GetCount() { return 0; }
int CIniConfig::GetItem(int, CEditorItem*) { return 0; }
int CIniConfig::SetItem(int, const CEditorItem*) { return 0; }
int CIniConfig::AddItem(const CEditorItem*) { return 0; }
int CIniConfig::InsertItem(int, const CEditorItem*) { return 0; }
int CIniConfig::RemoveItem(int) { return 0; }
int CIniConfig::GetInt(const WCHAR*, const WCHAR*, int n) { return n; }
