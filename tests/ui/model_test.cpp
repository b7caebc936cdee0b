// The editor list against a plain model of it: random sequences, from a fixed seed, of every
// operation that edits the list, through the INI store, through the selection menu and through
// the Settings list with OK, on files
// with records as users leave them after editing by hand (no name, no path, sections missing in
// the middle of the list, an empty default slot, extra keys, quoted values, Mode 65537, a huge Count). After every step the INI file must
// equal the model key by key, and every menu position must map to the record that it shows.
//
// ZORVEL_MODEL_SEED and ZORVEL_MODEL_STEPS override the seed and the number of steps.
#include <gtest/gtest.h>
#include "commander.h"
#include "configlist.h"
#include "extlist.h"
#include "inifile.h"
#include "menuex.h"
#include "menufixture.h"
#include "zorvel.h"
#include <algorithm>
#include <random>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Keys = zt::IniKeys;

std::string Narrow(const std::wstring& s)
{
    return zt::ToUtf8(s);
}

bool SameKey(const std::wstring& a, const std::wstring& b)
{
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// The profile functions give a value without one pair of enclosing quotes (double or single).
std::wstring AsRead(const std::wstring& sRaw, size_t cchMax)
{
    std::wstring s = sRaw;
    if (s.size() >= 2 && (s[0] == L'"' || s[0] == L'\'') && s.back() == s[0])
        s = s.substr(1, s.size() - 2);
    return s.substr(0, cchMax - 1);
}

// What writing must put in the file so that reading gives the value back.
std::wstring AsWritten(const std::wstring& sValue)
{
    if (sValue.size() >= 2 && (sValue[0] == L'"' || sValue[0] == L'\'') && sValue.back() == sValue[0])
        return sValue[0] + sValue + sValue[0];
    return sValue;
}

struct ModelSection
{
    bool bPresent = false;
    Keys keys;

    const std::wstring* Find(const std::wstring& sKey) const
    {
        for (const auto& kv : keys)
            if (SameKey(kv.first, sKey))
                return &kv.second;
        return nullptr;
    }
    std::wstring Read(const std::wstring& sKey, size_t cch) const
    {
        const std::wstring* p = Find(sKey);
        return p ? AsRead(*p, cch) : L"";
    }
    void Set(const std::wstring& sKey, const std::wstring& sRaw)
    {
        bPresent = true;
        for (auto& kv : keys)
            if (SameKey(kv.first, sKey))
            {
                kv.second = sRaw;
                return;
            }
        keys.push_back({sKey, sRaw});
    }
};

// The editor list as the sections Program0, Program1, ... and the raw "Count", with the store's
// operations as they must behave: a shift carries a section with every key as it stands; a
// record written through the store sets its five keys (values that reading would change are
// written so that reading gives them back); a new section holds nothing but what is written;
// slot 0 is empty when it has no name, and a record without a name never fills it.
class Model
{
public:
    std::vector<ModelSection> m_secs;
    std::wstring m_sCount;

    ModelSection& Sec(int n)
    {
        if ((int)m_secs.size() <= n)
            m_secs.resize(n + 1);
        return m_secs[n];
    }
    const ModelSection* SecIf(int n) const { return n >= 0 && n < (int)m_secs.size() ? &m_secs[n] : nullptr; }

    // "Count" as the store must take it: never below 0, never past the last section that exists.
    int Count() const
    {
        long long n = _wtoi64(m_sCount.c_str());
        if (n < 0)
            n = 0;
        int nTop = 0;
        for (int i = 0; i < (int)m_secs.size(); i++)
            if (m_secs[i].bPresent)
                nTop = i + 1;
        return (int)std::min<long long>(n, nTop);
    }
    void SetCount(int n) { m_sCount = std::to_wstring(n); }

    std::wstring Name(int i) const { return SecIf(i) ? SecIf(i)->Read(L"Name", NAME_CCH) : L""; }
    std::wstring Path(int i) const { return SecIf(i) ? SecIf(i)->Read(L"Path", PATH_CCH) : L""; }
    std::wstring Type(int i) const { return SecIf(i) ? SecIf(i)->Read(L"Type", EXTS_CCH) : L""; }
    bool Readable(int i) const { return !Name(i).empty() && !Path(i).empty(); }
    // A gap: a record with neither name nor path (its section missing, or emptied by hand) has
    // no menu item; one with either keeps a greyed item.
    bool Gap(int i) const { return Name(i).empty() && Path(i).empty(); }
    bool SlotEmpty() const { return Name(0).empty(); }
    // The menu lists a default editor when the list is not empty and slot 0 has a name.
    bool DefaultShown() const { return Count() > 0 && !SlotEmpty(); }

    void Clear(int n)
    {
        Sec(n).keys.clear();
        Sec(n).bPresent = true;
    }
    void Copy(int nFrom, int nTo)
    {
        Keys keys = SecIf(nFrom) ? SecIf(nFrom)->keys : Keys();
        Sec(nTo).keys = keys;
        Sec(nTo).bPresent = true;
    }
    void Write(int n, const CEditorItem& r)
    {
        ModelSection& s = Sec(n);
        s.Set(L"Name", AsWritten(r.m_sName));
        s.Set(L"Path", AsWritten(r.m_sPath));
        s.Set(L"Param", AsWritten(r.m_sParam));
        s.Set(L"Mode", std::to_wstring((int)r.m_nMode));
        s.Set(L"Type", AsWritten(r.m_sExtensions));
    }

    void RemoveItem(int i)
    {
        int n = Count();
        if (i < 0 || i >= n)
            return;
        if (i > 0)
        {
            for (int k = i + 1; k < n; k++)
                Copy(k, k - 1);
            i = n - 1;
            SetCount(n - 1);
        }
        Clear(i);
    }
    void SetItem(int i, const CEditorItem& r)
    {
        if (i == 0 && r.m_bDefault == 0)
        {
            RemoveItem(0);
            InsertItem(1, r);
            return;
        }
        if (i != 0 && r.m_bDefault == 1)
        {
            RemoveItem(i);
            InsertItem(0, r);
            return;
        }
        int n = Count();
        if (i >= n || i < 0)
        {
            SetCount(n + 1);
            i = n;
            Clear(i);
        }
        Write(i, r);
    }
    void InsertItem(int i, const CEditorItem& r)
    {
        int n = Count();
        if ((i > 0 && i < n) || (i == 0 && n > 0 && !SlotEmpty()))
        {
            for (int k = n - 1; k >= i; k--)
                Copy(k, k + 1);
            Clear(i);
            Write(i, r);
            SetCount(n + 1);
            return;
        }
        SetItem(i, r);
    }
    void MoveItem(int nFrom, int nTo)
    {
        int n = Count();
        if (nFrom == nTo || nFrom < 0 || nFrom >= n || nTo < 0)
            return;
        if (nTo == 0 && Name(nFrom).empty())
            return;   // a record without a name cannot become the default editor
        Keys moved = m_secs[nFrom].keys;
        if (nFrom > nTo)
        {
            if (nTo == 0 && SlotEmpty())
                RemoveItem(nFrom);
            else
                for (int k = nFrom; k > nTo; k--)
                    Copy(k - 1, k);
        }
        else if (nFrom == 0)
        {
            RemoveItem(0);
            if (nTo < n)
            {
                for (int k = n - 1; k >= nTo; k--)
                    Copy(k, k + 1);
            }
            else
                nTo = n;
            SetCount(n + 1);
        }
        else
        {
            if (nTo >= n)
                nTo = n - 1;
            for (int k = nFrom; k < nTo; k++)
                Copy(k + 1, k);
        }
        Sec(nTo).keys = moved;
        Sec(nTo).bPresent = true;
    }
    // The extension joins the list whole, unless an element already names it or the list is full.
    void Associate(int i, const std::wstring& sExt)
    {
        if (i < 0)
            return;
        std::wstring sList = Type(i);
        if (MatchExtList(sList.c_str(), sExt.c_str()) & MATCH_EXACT)
            return;
        std::wstring sNew = sList;
        if (!sNew.empty() && sNew.back() != L',')
            sNew += L',';
        sNew += sExt + L',';
        if (sNew.size() > EXTS_CCH - 1)
            return;
        Sec(i).Set(L"Type", AsWritten(sNew));
    }
    void Dissociate(int i, const std::wstring& sExt)
    {
        if (i < 0)
            return;
        std::wstring sList = Type(i);
        if (!(MatchExtList(sList.c_str(), sExt.c_str()) & MATCH_EXACT))
            return;
        WCHAR sBuf[EXTS_CCH];
        SafeCopy(sBuf, EXTS_CCH, sList.c_str());
        RemoveFromExtList(sBuf, sExt.c_str());
        Sec(i).Set(L"Type", AsWritten(sBuf));
    }

    std::wstring Text() const
    {
        std::vector<zt::IniSection> secs;
        secs.push_back({L"General", {{L"Count", m_sCount}}});
        for (size_t i = 0; i < m_secs.size(); i++)
            if (m_secs[i].bPresent)
                secs.push_back({L"Program" + std::to_wstring(i), m_secs[i].keys});
        return zt::IniText(secs);
    }
};

std::vector<std::wstring> Sorted(const Keys& keys)
{
    std::vector<std::wstring> out;
    for (const auto& kv : keys)
        out.push_back(kv.first + L"=" + kv.second);
    std::sort(out.begin(), out.end());
    return out;
}

// ---- The run ----

class ModelRun : public zt::MenuHarness
{
public:
    std::vector<std::wstring> m_exts;
    std::mt19937 m_rng;
    Model m_model;
    std::wstring m_sEditor;       // a program that exists (no icon: quick to list)
    int m_nNext = 0;              // makes names and tokens unique
    std::vector<std::string> m_history;
    std::string m_sFault;         // what a step found wrong besides the file and the menu

    explicit ModelRun(unsigned nSeed) : m_rng(nSeed)
    {
        m_sEditor = m_ini.Dir() + L"ed.exe";
        zt::WriteTextFile(m_sEditor, "not a real program");
        for (const WCHAR* f : {L"a.txt", L"b.log", L"c.doc", L"d.sublime-project", L"e.\x0440\x0443\x0441"})
            m_exts.push_back(Group({f})->m_sExtension);
    }

    int Rand(int n) { return (int)(m_rng() % (unsigned)n); }
    bool Chance(int nPercent) { return Rand(100) < nPercent; }

    // ---- Files as users leave them ----

    std::wstring Token() { return L"id" + std::to_wstring(++m_nNext); }

    Keys HandRecord()
    {
        Keys keys;
        std::wstring sToken = Token();
        int nName = Rand(10);
        if (nName == 0)
            ;                                               // no Name key
        else if (nName == 1)
            keys.push_back({L"Name", L""});
        else if (nName == 2)
            keys.push_back({L"Name", L"\"Quoted " + sToken + L"\""});
        else
            keys.push_back({L"Name", L"Hand " + sToken});
        int nPath = Rand(8);
        if (nPath == 1)
            keys.push_back({L"Path", zt::MissingProgram()});
        else if (nPath == 2)
            keys.push_back({L"Path", L"\"" + m_sEditor + L"\""});
        else if (nPath != 0)
            keys.push_back({L"Path", m_sEditor});
        const WCHAR* apszParam[] = {nullptr, L"", L"-n", L"\"--profile=C:\\My Profile\"", L"'x y'", L"--a=\"b\""};
        if (const WCHAR* p = apszParam[Rand(6)])
            keys.push_back({L"Param", p});
        const WCHAR* apszMode[] = {nullptr, L"0", L"1", L"65537", L"-1"};
        if (const WCHAR* p = apszMode[Rand(5)])
            keys.push_back({L"Mode", p});
        const WCHAR* apszType[] = {L"", L"txt,", L"t?t,log,", L"*,", L"doc"};
        keys.push_back({L"Type", sToken + L"," + apszType[Rand(5)]});
        if (Chance(30))
            keys.push_back({L"Icon", L"C:\\icons\\" + sToken + L".ico"});
        if (Chance(20))
            keys.insert(keys.begin(), {L"Comment", L"kept by hand"});
        return keys;
    }

    void NewFile()
    {
        m_model = Model();
        int n = Rand(7);
        for (int i = 0; i < n; i++)
        {
            if (i > 0 && i < n - 1 && Chance(15))
                continue;                                   // a gap: the section is missing
            m_model.Sec(i).bPresent = true;
            if (i == 0 && Chance(25))
                continue;                                   // an empty default slot
            m_model.Sec(i).keys = HandRecord();
        }
        m_model.SetCount(n);
        int nOdd = Rand(10);
        if (nOdd == 0 && n > 0)
            m_model.m_sCount = L"2000000000";
        else if (nOdd == 1)
        {
            m_model.Sec(n).bPresent = true;                 // a section past the list
            m_model.Sec(n).keys = HandRecord();
        }
        ASSERT_TRUE(zt::WriteIniText(m_ini.Ini(), m_model.Text() + L"[Options]\r\nTooltips=0\r\n", zt::IniEncoding::Utf16));
        m_history.clear();
        m_history.push_back("file:\n" + Narrow(m_model.Text()));
    }

    CEditorItem ApiRecord(SHORT bDefault)
    {
        CEditorItem r;
        r.m_bDefault = bDefault;
        std::wstring sToken = Token();
        std::wstring sName = Chance(20) ? L"\x0420\x0435\x0434 " + sToken : L"Ed " + sToken;
        SafeCopy(r.m_sName, NAME_CCH, sName.c_str());
        SafeCopy(r.m_sPath, PATH_CCH, (Chance(80) ? m_sEditor : zt::MissingProgram()).c_str());
        const WCHAR* apszParam[] = {L"", L"-a", L"\"C:\\a b.txt\"", L"'q'", L"--x=\"y z\""};
        SafeCopy(r.m_sParam, PATH_CCH, apszParam[Rand(5)]);
        const SHORT anMode[] = {0, 1, -1, 3};
        r.m_nMode = anMode[Rand(4)];
        SafeCopy(r.m_sExtensions, EXTS_CCH, (sToken + (Chance(50) ? L",txt," : L",")).c_str());
        return r;
    }

    // ---- The menu as the model says it must look ----

    const std::wstring& Ext() { return m_exts[m_nGroup]; }
    int m_nGroup = 0;

    // Editor indexes in menu order, and the position of the first ordinary editor.
    std::vector<int> Shown() const
    {
        std::vector<int> v;
        int n = m_model.Count();
        if (m_model.DefaultShown())
            v.push_back(0);
        for (int i = 1; i < n; i++)
            if (!m_model.Gap(i))
                v.push_back(i);
        return v;
    }
    int PositionOf(int nIndex) const
    {
        if (nIndex == 0)
            return 1;
        std::vector<int> shown = Shown();
        int nListed = (int)(std::find(shown.begin(), shown.end(), nIndex) - shown.begin());
        if (m_model.DefaultShown())
            nListed--;
        return 2 + nListed + (m_model.DefaultShown() ? 1 : 0);
    }
    // The record shown at a position of the editor band, -1 for the separator.
    int IndexAt(int nPosition) const
    {
        for (int j : Shown())
            if (PositionOf(j) == nPosition)
                return j;
        return -1;
    }

    std::string CheckFile()
    {
        std::vector<zt::IniSection> file = zt::ParseIniFile(m_ini.Ini());
        std::ostringstream err;
        Keys general = zt::SectionKeys(file, L"General");
        std::wstring sCount;
        for (const auto& kv : general)
            if (SameKey(kv.first, L"Count"))
                sCount = kv.second;
        if (sCount != m_model.m_sCount)
            err << "Count is [" << Narrow(sCount) << "], the model says [" << Narrow(m_model.m_sCount) << "]\n";
        size_t nTop = m_model.m_secs.size();
        for (const zt::IniSection& s : file)
            if (_wcsnicmp(s.sName.c_str(), L"Program", 7) == 0)
                nTop = std::max(nTop, (size_t)_wtoi(s.sName.c_str() + 7) + 1);
        for (size_t i = 0; i < nTop; i++)
        {
            std::vector<std::wstring> got = Sorted(zt::SectionKeys(file, L"Program" + std::to_wstring(i)));
            std::vector<std::wstring> want = i < m_model.m_secs.size() ? Sorted(m_model.m_secs[i].keys) : std::vector<std::wstring>();
            if (got != want)
            {
                err << "Program" << i << " holds {";
                for (auto& s : got)
                    err << Narrow(s) << "; ";
                err << "}, the model says {";
                for (auto& s : want)
                    err << Narrow(s) << "; ";
                err << "}\n";
            }
        }
        return err.str();
    }

    std::string CheckMenu()
    {
        CMenuBase& menu = Menu();
        std::ostringstream err;
        std::vector<int> shown = Shown();
        int nCount = GetMenuItemCount(menu.m_hMainMenu);
        int nWant = 1 + (int)shown.size() + 1 + 4;
        if (nCount != nWant)
            return "the menu has " + std::to_string(nCount) + " items, the model says " + std::to_string(nWant) + "\n" +
                   Narrow(Picture());
        int nSep = m_model.DefaultShown() ? 2 : 1;
        if (!menu.IsSeparator(nSep))
            err << "no separator at position " << nSep << "\n";
        for (int j : shown)
        {
            int p = PositionOf(j);
            if (menu.IsSeparator(p))
            {
                err << "position " << p << " is a separator, the model shows editor " << j << " there\n";
                continue;
            }
            CMenuItem* pItem = menu.GetItemAt(p);
            int nId = (int)GetMenuItemID(menu.m_hMainMenu, p);
            if (nId != ID_EDITOR_BASE + j)
                err << "position " << p << " has id " << nId << ", editor " << j << " stands there\n";
            if (menu.GetEditorIndex(p) != j || menu.GetMenuIndex(j) != p)
                err << "position " << p << " maps to index " << menu.GetEditorIndex(p) << ", index " << j
                    << " maps to position " << menu.GetMenuIndex(j) << "\n";
            if (pItem == nullptr)
                continue;
            if ((pItem->m_bDefault != 0) != (p == 1))
                err << "position " << p << " default mark " << pItem->m_bDefault << "\n";
            // A record without a name shows as "Program<n>" with its extension list, whose first
            // element is the record's own token.
            std::wstring sName = m_model.Name(j);
            std::wstring sToken = m_model.Type(j).substr(0, m_model.Type(j).find(L','));
            std::wstring sShownExts = pItem->m_sExtensions;
            bool bSame = !sName.empty() ? sName == pItem->m_sName
                                        : wcsncmp(pItem->m_sName, L"Program", 7) == 0 &&
                                              sShownExts.substr(0, sShownExts.find(L',')) == sToken;
            if (!bSame)
                err << "position " << p << " shows [" << Narrow(pItem->m_sName) << "] ["
                    << Narrow(pItem->m_sExtensions) << "], editor " << j << " is [" << Narrow(sName) << "] ["
                    << Narrow(m_model.Type(j)) << "]\n";
            bool bGrey = (GetMenuState(menu.m_hMainMenu, p, MF_BYPOSITION) & MF_GRAYED) != 0;
            bool bUsable = m_model.Readable(j) && m_model.Path(j) == m_sEditor;
            if (bGrey == bUsable)
                err << "position " << p << (bGrey ? " is greyed" : " is not greyed") << ", editor " << j << "\n";
        }
        if (GetMenuItemID(menu.m_hMainMenu, nCount - 4) != ID_OTHER_PROGRAM)
            err << "\"Other Program...\" is not at its place\n";
        std::string s = err.str();
        return s.empty() ? s : s + Narrow(Picture());
    }

    std::wstring Picture()
    {
        std::wstring s = L"menu:\n";
        for (const std::wstring& line : zt::MenuPicture(Menu()))
            s += L"  " + line + L"\n";
        return s;
    }

    void Rebuild()
    {
        Menu().m_pGroup = m_groups[m_nGroup];
        Menu().LoadMainMenu();
    }

    // ---- One step ----

    std::string Step()
    {
        std::ostringstream op;
        int n = m_model.Count();
        std::vector<int> shown = Shown();
        int nKind = Rand(100);
        bool bMenuOp = nKind < 55 && !shown.empty();
        if (bMenuOp)
        {
            int j = shown[Rand((int)shown.size())];
            int p = PositionOf(j);
            int nWhat = Rand(5);
            if (nWhat == 4)
                return DropStep(j, p);
            if (nWhat == 0 && p != 1)
            {
                op << "menu: set as default, position " << p;
                m_model.MoveItem(j, 0);
                Menu().SetDefaultEditor(p);
            }
            else if (nWhat == 1)
            {
                op << "menu: remove, position " << p;
                m_model.RemoveItem(j);
                Menu().RemoveEditorItem(p);
            }
            else if (nWhat == 2)
            {
                op << "menu: dissociate ." << Narrow(Ext()) << ", position " << p;
                m_model.Dissociate(j, Ext());
                Menu().m_nSelIndex = p;
                Menu().DissociateEditor(p);
            }
            else
            {
                // Ctrl+click: the platform returns the id of the item clicked; a greyed item
                // cannot be clicked.
                if (GetMenuState(Menu().m_hMainMenu, p, MF_BYPOSITION) & MF_GRAYED)
                    return "menu: nothing (a greyed item)";
                op << "menu: Ctrl+click ." << Narrow(Ext()) << ", position " << p;
                m_model.Associate(j, Ext());
                zt::SetCtrlHeld(true);
                Menu().OnMainCommand((int)GetMenuItemID(Menu().m_hMainMenu, p));
                zt::SetCtrlHeld(false);
            }
            return op.str();
        }
        if (nKind < 59)
            return SettingsStep();
        if (nKind < 62)
        {
            m_nGroup = Rand((int)m_groups.size());
            op << "menu: shown for ." << Narrow(Ext());
            Menu().m_pGroup = m_groups[m_nGroup];
            Menu().UpdateMainMenu();
            return op.str();
        }

        // Through the store, as the dialogs use it; the menu is built again afterwards.
        CIniConfig ini;
        int i = Rand(n + 3) - 1;
        switch (Rand(7))
        {
        case 0:
        {
            CEditorItem r = ApiRecord(Chance(30) ? 1 : 0);
            op << "store: SetItem(" << i << ", " << Narrow(r.m_sName) << (r.m_bDefault ? " default" : "") << ")";
            m_model.SetItem(i, r);
            ini.SetItem(i, &r);
            break;
        }
        case 1:
        {
            CEditorItem r = ApiRecord(i <= 0 && Chance(40) ? 1 : 0);
            op << "store: InsertItem(" << i << ", " << Narrow(r.m_sName) << (r.m_bDefault ? " default" : "") << ")";
            m_model.InsertItem(i, r);
            ini.InsertItem(i, &r);
            break;
        }
        case 2:
        {
            CEditorItem r = ApiRecord(Chance(20) ? 1 : 0);
            op << "store: AddItem(" << Narrow(r.m_sName) << (r.m_bDefault ? " default" : "") << ")";
            m_model.InsertItem(-1, r);
            ini.AddItem(&r);
            break;
        }
        case 3:
            op << "store: RemoveItem(" << i << ")";
            m_model.RemoveItem(i);
            ini.RemoveItem(i);
            break;
        case 4:
        {
            if (n == 0)
                return "store: nothing to move";
            int nFrom = Rand(n), nTo = Rand(n);
            op << "store: MoveItem(" << nFrom << ", " << nTo << ")";
            m_model.MoveItem(nFrom, nTo);
            ini.MoveItem(nFrom, nTo);
            break;
        }
        case 5:
        {
            if (n == 0)
                return "store: nothing to associate";
            int k = Rand(n);
            op << "store: AssociateExtension(" << k << ", " << Narrow(Ext()) << ")";
            m_model.Associate(k, Ext());
            ini.AssociateExtension(k, Ext().c_str());
            break;
        }
        default:
        {
            if (n == 0)
                return "store: nothing to dissociate";
            int k = Rand(n);
            op << "store: DissociateExtension(" << k << ", " << Narrow(Ext()) << ")";
            m_model.Dissociate(k, Ext());
            ini.DissociateExtension(k, Ext().c_str());
            break;
        }
        }
        Rebuild();
        return op.str();
    }

    // Settings: the list loaded from the file, edited as the dialog edits it (rows moved, removed,
    // modified, added through the list-view store), then OK. Every row is written from the section
    // it came from as that stood, with the fields the user changed replaced; a row added in the
    // dialog (or the placeholder a removed default editor leaves) holds the five fields; sections
    // past the new list go.
    std::string SettingsStep()
    {
        std::ostringstream op;
        op << "settings:";
        HWND hList = zt::CreateSettingsList(NULL, 400, 200);
        CListConfig list(hList);
        CIniConfig ini;
        list.LoadFromIni(&ini);
        int n = m_model.Count();
        std::vector<int> rows;             // the section each row came from, -1 for a new one
        std::vector<CEditorItem> loaded(n);
        for (int i = 0; i < n; i++)
        {
            rows.push_back(i);
            list.GetItem(i, &loaded[i]);
        }
        for (int e = 1 + Rand(4); e > 0; e--)
        {
            int nRows = (int)rows.size();
            int nWhat = Rand(4);
            if (nWhat == 0 && nRows >= 2)
            {
                int a = Rand(nRows), b = Rand(nRows);
                op << " move " << a << "->" << b << ";";
                list.MoveItem(a, b);
                int nMoved = rows[a];
                rows.erase(rows.begin() + a);
                rows.insert(rows.begin() + b, nMoved);
            }
            else if (nWhat == 1 && nRows > 0)
            {
                int r = Rand(nRows);
                op << " remove " << r << ";";
                list.RemoveItem(r);
                if (r == 0)
                    rows[0] = -1;   // an empty placeholder, no record of the file
                else
                    rows.erase(rows.begin() + r);
            }
            else if (nWhat == 2 && nRows > 0)
            {
                // Some fields as they were, some changed.
                int r = Rand(nRows);
                CEditorItem now, item = ApiRecord(r == 0 ? 1 : 0);
                list.GetItem(r, &now);
                if (Chance(50))
                    SafeCopy(item.m_sName, NAME_CCH, now.m_sName);
                if (Chance(50))
                    SafeCopy(item.m_sPath, PATH_CCH, now.m_sPath);
                if (Chance(50))
                    SafeCopy(item.m_sParam, PATH_CCH, now.m_sParam);
                if (Chance(50))
                    item.m_nMode = now.m_nMode;
                if (Chance(50))
                    SafeCopy(item.m_sExtensions, EXTS_CCH, now.m_sExtensions);
                if (item.m_sName[0] == 0)
                    SafeCopy(item.m_sName, NAME_CCH, Token().c_str());   // the editor dialog asks for a name
                op << " modify " << r << " (" << Narrow(item.m_sName) << ");";
                list.SetItem(r, &item);
            }
            else
            {
                CEditorItem item = ApiRecord(0);
                op << " add " << Narrow(item.m_sName) << ";";
                list.AddItem(&item);
                rows.push_back(-1);
            }
        }
        for (int i = 0; i < (int)rows.size(); i++)
            if (list.RowOrigin(i) != rows[i])
                m_sFault += "row " + std::to_string(i) + " came from section " + std::to_string(list.RowOrigin(i)) +
                            ", the model says " + std::to_string(rows[i]) + "\n";
        op << " OK";

        Model before = m_model;
        int nRows = (int)rows.size();
        for (int i = 0; i < nRows; i++)
        {
            CEditorItem now;
            list.GetItem(i, &now);
            ModelSection sec;
            const WCHAR* apszNow[] = {now.m_sName, now.m_sPath, now.m_sParam, nullptr, now.m_sExtensions};
            const WCHAR* apszKeys[] = {L"Name", L"Path", L"Param", L"Mode", L"Type"};
            if (rows[i] >= 0 && before.SecIf(rows[i]) != nullptr)
                sec = *before.SecIf(rows[i]);
            for (int k = 0; k < 5; k++)
            {
                bool bChanged = true;
                if (rows[i] >= 0)
                {
                    const CEditorItem& was = loaded[rows[i]];
                    const WCHAR* apszWas[] = {was.m_sName, was.m_sPath, was.m_sParam, nullptr, was.m_sExtensions};
                    bChanged = k == 3 ? now.m_nMode != was.m_nMode : wcscmp(apszNow[k], apszWas[k]) != 0;
                }
                if (bChanged)
                    sec.Set(apszKeys[k], k == 3 ? std::to_wstring((int)now.m_nMode) : AsWritten(apszNow[k]));
            }
            sec.bPresent = true;
            m_model.Sec(i) = sec;
        }
        for (int i = nRows; i < n; i++)
            m_model.Sec(i) = ModelSection();
        m_model.SetCount(nRows);

        CIniUpdate update;
        if (!update.Begin() || !list.WriteTo(&ini) || !update.Commit())
            m_sFault += "OK did not write the file: error " + std::to_string(update.Error()) + "\n";
        DestroyWindow(hList);
        Rebuild();
        return op.str();
    }

    // A drag in the open menu: the editor at position p dropped on line l (just below position l),
    // through the menu's drop target. It ends at position t: below the line when the line lies
    // above it, at the line when below. At position 1 it is the default editor; the default editor
    // moved down leaves the slot empty; otherwise the slot stays as it was.
    std::string DropStep(int j, int p)
    {
        CMenuEx& menu = Menu();
        int nLast = menu.LastEditorPosition();
        int l = Rand(nLast + 1);
        if (l == 1 && m_model.DefaultShown())
            l = 0;   // with a filled slot the separator's line is line 0
        int t = l < p ? l + 1 : l;
        std::ostringstream op;
        op << "menu: drag position " << p << " to line " << l;
        if (t != p)
        {
            // Up, the record takes the place of the one shown at t; down, it goes in after the one
            // shown at t: the default editor (which leaves its slot) just after it, any other in
            // its place, which closes the moved record's own.
            int nTo;
            if (t == 1)
                nTo = 0;
            else if (t < p)
                nTo = IndexAt(t);
            else if (j == 0)
                nTo = (t == 2 ? 0 : IndexAt(t)) + 1;
            else
                nTo = IndexAt(t);
            m_model.MoveItem(j, nTo);
        }
        IDataObject* pData = menu.CreateDragData(p);
        if (pData == nullptr)
            return op.str() + " (no data object)";
        menu.m_nDragIndex = p;
        menu.m_nDropIndex = l;
        menu.DropMenuItem(pData);
        pData->Release();
        return op.str();
    }

    std::string History() const
    {
        std::string s;
        for (const std::string& h : m_history)
            s += h + "\n";
        return s;
    }
};

using zt::AnswerYes;

unsigned EnvNumber(const WCHAR* pszName, unsigned nDefault)
{
    WCHAR s[32];
    if (GetEnvironmentVariableW(pszName, s, 32) == 0)
        return nDefault;
    return (unsigned)_wtoi(s);
}

TEST(EditorListModel, RandomEditsKeepFileAndMenuInStepWithTheModel)
{
    ASSERT_NE(nullptr, zt::EnsureHost());
    const unsigned nSeed = EnvNumber(L"ZORVEL_MODEL_SEED", 20261216);
    const unsigned nSteps = EnvNumber(L"ZORVEL_MODEL_STEPS", 2000);
    HHOOK hHook = SetWindowsHookExW(WH_CBT, AnswerYes, NULL, GetCurrentThreadId());
    ASSERT_NE(nullptr, hHook);

    ModelRun run(nSeed);
    DWORD nStart = GetTickCount();
    unsigned nDone = 0;
    std::string sFailure;
    while (nDone < nSteps && sFailure.empty())
    {
        run.NewFile();
        run.m_nGroup = run.Rand((int)run.m_groups.size());
        run.Rebuild();
        run.m_history.push_back("menu built for ." + Narrow(run.Ext()));
        sFailure = run.CheckMenu();
        for (int k = 0; k < 40 && nDone < nSteps && sFailure.empty(); k++, nDone++)
        {
            run.m_history.push_back(run.Step());
            sFailure = run.m_sFault + run.CheckFile() + run.CheckMenu();
        }
    }
    UnhookWindowsHookEx(hHook);
    if (!sFailure.empty())
        FAIL() << "seed " << nSeed << ", step " << nDone << " (set ZORVEL_MODEL_SEED to repeat)\n"
               << sFailure << "\nsteps of this file:\n" << run.History() << "\nmodel:\n" << Narrow(run.m_model.Text());
    std::cout << "[ model    ] seed " << nSeed << ": " << nDone << " steps in " << (GetTickCount() - nStart) << " ms\n";
}

// ---- The fixture behind the first fault the model found ----

// The default slot holds a name but no path (edited by hand): the store counts the slot as
// filled, so the menu must list it too, greyed, or every later position maps to the editor
// above the one it shows.
TEST(EditorListMenu, DefaultWithANameButNoPathKeepsItsSlot)
{
    ASSERT_NE(nullptr, zt::EnsureHost());
    zt::IniScope ini;
    std::wstring sEd = ini.Dir() + L"ed.exe";
    zt::WriteTextFile(sEd, "x");
    ASSERT_TRUE(zt::WriteIniText(ini.Ini(),
                                 L"[General]\r\nCount=3\r\n[Program0]\r\nName=Def\r\n"
                                 L"[Program1]\r\nName=A\r\nPath=" + sEd + L"\r\nType=doc,\r\n"
                                 L"[Program2]\r\nName=B\r\nPath=" + sEd + L"\r\nType=doc,\r\n",
                                 zt::IniEncoding::Utf16));
    CFileGroup* pGroup = zt::MakeGroup(ini.Dir(), {L"a.txt"});
    CMenuEx* pMenu = new CMenuEx(g_hHostWnd, 200, 150);
    g_pMenu = pMenu;
    pMenu->m_pGroup = pGroup;
    pMenu->LoadMainMenu();
    std::vector<std::wstring> fixed = {L"10:Other Program...", L"-", L"11:Settings...", L"12:About Zorvel for TC..."};
    std::vector<std::wstring> want = {L"T:a.txt", L"100:Def*~", L"-", L"101:A", L"102:B"};
    want.insert(want.end(), fixed.begin(), fixed.end());
    EXPECT_EQ(want, zt::MenuPicture(*pMenu));

    pMenu->SetDefaultEditor(4);   // B
    want = {L"T:a.txt", L"100:B*", L"-", L"101:Def~", L"102:A"};
    want.insert(want.end(), fixed.begin(), fixed.end());
    EXPECT_EQ(want, zt::MenuPicture(*pMenu));
    EXPECT_EQ((std::vector<std::wstring>{L"B", L"Def", L"A"}), ini.Names());

    // Ctrl+click on A adds the extension to A, not to the editor above it.
    zt::SetCtrlHeld(true);
    pMenu->OnMainCommand((int)GetMenuItemID(pMenu->m_hMainMenu, 4));
    zt::SetCtrlHeld(false);
    EXPECT_EQ(L"doc,txt,", ini.Read(L"Program2", L"Type"));
    EXPECT_EQ(L"", ini.Read(L"Program1", L"Type"));

    g_pMenu = nullptr;
    delete pMenu;
    delete pGroup;
}

// A record without a name dragged into the default slot: the store refuses it, and the menu
// stays as the file is.
TEST(EditorListMenu, RecordWithoutANameIsNotDroppedIntoTheDefaultSlot)
{
    ASSERT_NE(nullptr, zt::EnsureHost());
    zt::IniScope ini;
    std::wstring sEd = ini.Dir() + L"ed.exe";
    zt::WriteTextFile(sEd, "x");
    ASSERT_TRUE(zt::WriteIniText(ini.Ini(),
                                 L"[General]\r\nCount=3\r\n[Program0]\r\nName=Def\r\nPath=" + sEd + L"\r\n"
                                 L"[Program1]\r\nName=A\r\nPath=" + sEd + L"\r\n"
                                 L"[Program2]\r\nPath=" + sEd + L"\r\nType=id,\r\n",
                                 zt::IniEncoding::Utf16));
    std::string sBefore = zt::ReadBytes(ini.Ini());
    CFileGroup* pGroup = zt::MakeGroup(ini.Dir(), {L"a.txt"});
    CMenuEx* pMenu = new CMenuEx(g_hHostWnd, 200, 150);
    g_pMenu = pMenu;
    pMenu->m_pGroup = pGroup;
    pMenu->LoadMainMenu();
    std::vector<std::wstring> before = zt::MenuPicture(*pMenu);
    ASSERT_EQ(L"102:Program2~", before[4]);

    IDataObject* pData = pMenu->CreateDragData(4);
    ASSERT_NE(nullptr, pData);
    pMenu->m_nDragIndex = 4;
    pMenu->m_nDropIndex = 0;   // the line above the default editor
    EXPECT_EQ(E_FAIL, pMenu->DropMenuItem(pData));
    pData->Release();
    EXPECT_EQ(before, zt::MenuPicture(*pMenu));
    EXPECT_EQ(sBefore, zt::ReadBytes(ini.Ini()));

    g_pMenu = nullptr;
    delete pMenu;
    delete pGroup;
}

} // namespace
