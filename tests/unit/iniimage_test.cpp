// The image of Zorvel.ini answers every read exactly as the profile functions answer the same call
// with the same buffer: on a table of files that they treat in particular ways and on random files
// in both encodings it reads. Where it declines, the reads of the store still equal the profile
// functions' (they are theirs). And a file changed behind Zorvel's back is read anew.
#include <gtest/gtest.h>
#include "iniimage.h"
#include "testsupport.h"
#include "utility.h"
#include <random>
#include <string>
#include <vector>

namespace {

// Ascii and Ansi take the same branch of Encode and would give the same bytes for the same text.
// The two names tell the tables' cases apart: the Ansi row holds units from 0x80 to 0xFF, which
// the Ascii rows of kFiles do not.
enum class Enc { Utf16, Ascii, Utf8, Ansi, Utf16Be };

// Gives the bytes of a file that holds s, with the byte order mark first for the encodings that
// have one. An empty s under Utf16 therefore still gives two bytes, FF FE, while under Ascii it
// gives none; the rows MarkOnly and EmptyFile rest on that difference.
std::string Encode(const std::wstring& s, Enc enc)
{
    std::string b;
    switch (enc)
    {
    case Enc::Utf16:
        b = "\xFF\xFE";
        // Low byte first: U+0420 is written as 20 04. Utf16Be swaps the two.
        for (wchar_t c : s)
            b += (char)(c & 0xFF), b += (char)(c >> 8);
        break;
    case Enc::Utf16Be:
        b = "\xFE\xFF";
        for (wchar_t c : s)
            b += (char)(c >> 8), b += (char)(c & 0xFF);
        break;
    case Enc::Utf8:
    {
        b = "\xEF\xBB\xBF";
        // The first call only measures. The length is passed explicitly, so n counts no terminator
        // and none ends up in the file.
        int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), (int)s.size(), NULL, 0, NULL, NULL);
        std::string u((size_t)n, '\0');
        WideCharToMultiByte(CP_UTF8, 0, s.c_str(), (int)s.size(), &u[0], n, NULL, NULL);
        b += u;
        break;
    }
    // The cast keeps the low byte of a unit: U+00E4 becomes E4, and a unit above 0xFF loses its
    // high byte, so U+043E becomes 3E.
    default:   // ASCII and ANSI: one byte per unit
        for (wchar_t c : s)
            b += (char)c;
        break;
    }
    return b;
}

// Each file is written with a last-write time of its own, years ago: the profile functions of
// Wine keep a parsed file while its time stays, and the image keeps its text while size and time
// stay, so both must see every new file as new. Nothing of the last file is kept.
void WriteFileAt(const std::wstring& sPath, const std::string& sBytes, ULONGLONG tWrite)
{
    // With three nulls this call stores no value; it makes the profile functions flush what they
    // have cached for the file, before the file is replaced below.
    WritePrivateProfileStringW(NULL, NULL, NULL, sPath.c_str());
    HANDLE h = CreateFileW(sPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    // ASSERT_NE leaves this function alone, not the test that called it, and it needs a function
    // that returns void.
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD n = 0;
    WriteFile(h, sBytes.data(), (DWORD)sBytes.size(), &n, NULL);
    // Zero keeps the time the system gave the file on writing, which is how a caller gets a file
    // "written now".
    if (tWrite != 0)
    {
        FILETIME t;
        t.dwLowDateTime = (DWORD)tWrite;
        // FILETIME holds one 64-bit count of 100 ns units as two halves.
        t.dwHighDateTime = (DWORD)(tWrite >> 32);
        SetFileTime(h, NULL, NULL, &t);
    }
    CloseHandle(h);
}

// Each call gives a time 61 seconds after the last one, counted in 100 ns units (10000000 to a
// second). The counter is static, so tests that run in one process never share a time. The step is
// far longer than a 2-second tick, so a file system with such coarse times still tells two files
// apart. The times are whole seconds, but years old, so they have long settled.
ULONGLONG NextOldTime()
{
    static ULONGLONG t = 126000000000000000ULL;   // the year 2000
    return t += 10000000ULL * 61;
}

// Fills the buffers before a call. A terminator that the callee leaves out shows up as this value
// in the comparison, instead of as a zero that was there by chance.
const WCHAR kSentinel = 0xCDCD;

// A list as the profile functions leave it: the units up to its final terminator.
std::wstring ListText(const std::vector<WCHAR>& buf, DWORD n)
{
    // For the lines "a=1" the buffer holds a, =, 1, 0, 0 and n is 4, so five units are taken and
    // the final terminator is compared too. The min keeps a wrong, too large n from reading past
    // the buffer.
    return std::wstring(buf.data(), std::min<size_t>(buf.size(), (size_t)n + 1));
}

// Every read of the file at sPath, answered by the image, equals the profile function's answer for
// the same call. Gives how many the image answered.
class ReadComparer
{
public:
    // The image is held by reference and must outlive the comparer. The caller keeps it, so one
    // image can be carried from file to file and has to notice the change itself.
    ReadComparer(CIniImage& image, const std::wstring& sPath, const std::string& sWhat)
        : m_image(image), m_sPath(sPath), m_sWhat(sWhat) {}

    // Asks the same question three times: of the image, of the profile function and of
    // ReadIniString. The profile function's answer is the measure for the other two. ReadIniString
    // must match it whether or not the image answers.
    void String(const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR* pszDefault, DWORD cch)
    {
        // The callees are told cch, while the vectors hold two units more. One unit beyond the
        // returned length is compared, so that the terminator counts: "dflt" read into 3 units
        // gives "df", length 2, and three units are compared.
        std::vector<WCHAR> got(cch + 2, kSentinel), want(cch + 2, kSentinel);
        DWORD nGot = 0;
        bool bAnswered = m_image.GetString(m_sPath.c_str(), pszSection, pszKey, pszDefault, got.data(), cch, &nGot);
        DWORD nWant = GetPrivateProfileStringW(pszSection, pszKey, pszDefault, want.data(), cch, m_sPath.c_str());
        std::vector<WCHAR> wrapped(cch + 2, kSentinel);
        DWORD nWrapped = ReadIniString(pszSection, pszKey, pszDefault, wrapped.data(), cch, m_sPath.c_str());
        std::string sCall = m_sWhat + " [" + Narrow(pszSection) + "] " + Narrow(pszKey) + " size " + std::to_string(cch);
        // Checked before the early return below, so that a file the image declines still tests the
        // wrapper.
        EXPECT_EQ(nWant, nWrapped) << sCall;
        EXPECT_EQ(std::wstring(want.data(), nWant + 1), std::wstring(wrapped.data(), nWrapped + 1)) << sCall;
        // Declining is no failure here. Whether the image ought to answer is checked by the tests
        // through ImageReadsFile.
        if (!bAnswered)
            return;
        m_nAnswered++;
        EXPECT_EQ(nWant, nGot) << sCall;
        EXPECT_EQ(std::wstring(want.data(), nWant + 1), std::wstring(got.data(), nGot + 1)) << sCall;
    }

    // The same three-way comparison as String for integers. There is no buffer to cut, so the
    // value alone is compared.
    void Int(const WCHAR* pszSection, const WCHAR* pszKey, INT nDefault)
    {
        UINT nGot = 0;
        bool bAnswered = m_image.GetInt(m_sPath.c_str(), pszSection, pszKey, nDefault, &nGot);
        UINT nWant = GetPrivateProfileIntW(pszSection, pszKey, nDefault, m_sPath.c_str());
        std::string sCall = m_sWhat + " int [" + Narrow(pszSection) + "] " + Narrow(pszKey);
        EXPECT_EQ(nWant, ReadIniInt(pszSection, pszKey, nDefault, m_sPath.c_str())) << sCall;
        if (!bAnswered)
            return;
        m_nAnswered++;
        EXPECT_EQ(nWant, nGot) << sCall;
    }

    // A section's lines (pszSection), or with null the section names.
    void List(const WCHAR* pszSection, DWORD cch)
    {
        // These buffers are exactly cch long, without the spare units of String; ListText limits
        // its length for that reason.
        std::vector<WCHAR> got(cch, kSentinel), want(cch, kSentinel), wrapped(cch, kSentinel);
        DWORD nGot = 0, nWant, nWrapped;
        bool bAnswered;
        // Both kinds of list have the same layout, strings that each end in a zero and one more
        // zero at the end, so the checks after the branch serve both.
        if (pszSection != NULL)
        {
            bAnswered = m_image.GetSection(m_sPath.c_str(), pszSection, got.data(), cch, &nGot);
            nWant = GetPrivateProfileSectionW(pszSection, want.data(), cch, m_sPath.c_str());
            nWrapped = ReadIniSection(pszSection, wrapped.data(), cch, m_sPath.c_str());
        }
        else
        {
            bAnswered = m_image.GetSectionNames(m_sPath.c_str(), got.data(), cch, &nGot);
            nWant = GetPrivateProfileSectionNamesW(want.data(), cch, m_sPath.c_str());
            nWrapped = ReadIniSectionNames(wrapped.data(), cch, m_sPath.c_str());
        }
        std::string sCall = m_sWhat + " list [" + (pszSection ? Narrow(pszSection) : "names") + "] size " +
                            std::to_string(cch);
        EXPECT_EQ(nWant, nWrapped) << sCall;
        EXPECT_EQ(ListText(want, nWant), ListText(wrapped, nWrapped)) << sCall;
        if (!bAnswered)
            return;
        m_nAnswered++;
        EXPECT_EQ(nWant, nGot) << sCall;
        EXPECT_EQ(ListText(want, nWant), ListText(got, nGot)) << sCall;
    }

    int Answered() const { return m_nAnswered; }

private:
    // Makes names printable for the failure messages: null gives an empty string and a unit from
    // 0x80 up gives '?'. The result is never compared.
    static std::string Narrow(const WCHAR* psz)
    {
        std::string s;
        for (; psz != NULL && *psz != 0; psz++)
            s += *psz < 0x80 ? (char)*psz : '?';
        return s;
    }
    CIniImage& m_image;
    std::wstring m_sPath;
    std::string m_sWhat;
    int m_nAnswered = 0;
};

// True when the image reads the file at all: a section the file lacks reads as missing.
bool ImageReadsFile(CIniImage& image, const std::wstring& sPath)
{
    // The answer's text and length are ignored; the return value alone tells whether the image
    // took the file. The section name must stay one that no test file contains.
    WCHAR s[8];
    DWORD n = 0;
    return image.GetString(sPath.c_str(), L"NoSuchSection", L"Key", L"", s, _countof(s), &n);
}

// Program1 and program1 ask for the same section in two spellings, as Name/name and Mode/MODE do
// for keys below, so lookups that heed letter case would differ from the profile functions.
// Missing stands in no test file, neither as section nor as key, and brings out the default.
const WCHAR* const kSections[] = {L"General", L"Program0", L"Program1", L"program1", L"PROGRAM2", L"Options", L"Missing"};
const WCHAR* const kKeys[] = {L"Count", L"Name", L"Path", L"Param", L"Mode", L"Type", L"name", L"MODE", L"Icon", L"Missing"};

// The reads the store makes, and more: every section and key above with buffers from one unit to
// a roomy one, integers with their defaults, lists with buffers that cut them.
void CompareAllReads(ReadComparer& reads)
{
    for (const WCHAR* pszSection : kSections)
    {
        for (const WCHAR* pszKey : kKeys)
        {
            // One unit has room for the terminator alone and 3 units for two characters. 128 cuts
            // the 200- and 600-unit values of the row OverlongValues, and 4096 holds them whole.
            for (DWORD cch : {1u, 3u, 128u, 4096u})
                reads.String(pszSection, pszKey, L"", cch);
            // A default longer than the buffer: where the key is missing, the default itself must
            // be cut, to "df".
            reads.String(pszSection, pszKey, L"dflt", 3);
            reads.Int(pszSection, pszKey, 16);
        }
        // A list ends in two zeros, so 3 is the smallest size with room for a character. The
        // section of SectionLargerThanOneRead, over 5000 units, is cut at 4096 and whole at 65536.
        for (DWORD cch : {3u, 8u, 40u, 4096u, 65536u})
            reads.List(pszSection, cch);
    }
    // Even 4096 cuts the names of ManySections: with their zeros they take 10 * 9 + 90 * 10 + 600
    // * 11 = 7590 units.
    for (DWORD cch : {3u, 4u, 8u, 40u, 4096u})
        reads.List(NULL, cch);
}

std::wstring Repeat(wchar_t c, size_t n) { return std::wstring(n, c); }

struct FileCase
{
    // Also the name of the test case in gtest, so it must be unique in the table and made of
    // letters and digits, without blanks.
    const char* pszName;
    std::wstring sText;
    Enc enc;
    // A wrong value fails the test in either direction: the image must read the files marked true
    // and must decline those marked false.
    bool bImage;   // the image reads this file (else it gives every read to the profile functions)
};
ZT_PRINT_AS_NAME(FileCase)

// A record body as the store's record tests know them, in section Program1 of a list, followed by
// a second section of the same name that is never read.
std::wstring Record(const std::wstring& sCount, const std::wstring& sBody)
{
    // sBody is followed directly by the next header, so it must end with a line break. It may open
    // sections of its own, as the row Modes does with Program0. Had the second Program1 been read,
    // the answers would show "Later".
    return L"[General]\r\nCount=" + sCount + L"\r\n[Program1]\r\n" + sBody +
           L"[Program2]\r\nName=Next\r\nPath=C:\\next.exe\r\n[Program1]\r\nName=Later\r\nPath=C:\\later.exe\r\n";
}

// Must stay above kFiles, whose rows are built from it: objects of one source file are initialised
// in the order they are defined.
const std::wstring kOk = L"Name=Ed\r\nPath=C:\\ed.exe\r\n";

// Several rows are sized for the buffers in CompareAllReads. The quoted Name of
// QuotedValuesAtTheLimit is 125 + 2 quotes = 127 units and fits 128 with its terminator; 127 + 2
// in QuotedValuesOverTheLimit does not. A new row needs the right bImage: a tab, a CR alone, a
// Ctrl+Z, a no-break space, an irregular header, a very long line or an encoding other than ASCII
// and marked little-endian UTF-16 makes the image decline.
const FileCase kFiles[] = {
    {"Plain", Record(L"3", L"Name=Editor\r\nPath=C:\\Ed\\ed.exe\r\nParam=-n\r\nMode=1\r\nType=txt,log,\r\n"), Enc::Utf16, true},
    {"PlainAscii", Record(L"3", L"Name=Editor\r\nPath=C:\\Ed\\ed.exe\r\nParam=-n\r\nMode=1\r\nType=txt,log,\r\n"), Enc::Ascii, true},
    {"BlanksAroundKeysAndValues", Record(L"3", L"  Name  =  An Editor  \r\nPath =C:\\a b\\ed.exe\r\nParam=  -a  -b \r\n"), Enc::Utf16, true},
    {"DoubleQuotes", Record(L"3", L"Name=\"Ed\"\r\nPath=\"C:\\Program Files\\ed.exe\"\r\nParam=\"--profile=C:\\My Profile\"\r\n"), Enc::Utf16, true},
    {"SingleQuotes", Record(L"3", L"Name='Ed'\r\nPath='C:\\ed.exe'\r\nType='txt,'\r\n"), Enc::Ascii, true},
    {"QuotesThatDoNotPair", Record(L"3", L"Name=\"Ed'\r\nPath=\"C:\\ed.exe\r\nParam=-a \"b\"\r\nType=\"\r\nMode='\r\n"), Enc::Utf16, true},
    {"QuotedBlanksKept", Record(L"3", L"Name=\" Ed \"\r\nPath=C:\\ed.exe\r\nParam=\"  \"\r\nType=''\r\n"), Enc::Utf16, true},
    {"EmptyValues", Record(L"", kOk + L"Param=\r\nMode=\r\nType=\r\n"), Enc::Utf16, true},
    {"OtherLetterCase", Record(L"3", L"NAME=Ed\r\npAtH=C:\\ed.exe\r\nparam=-p\r\nMODE=1\r\ntype=c,\r\n"), Enc::Utf16, true},
    {"DuplicateKeysFirstWins", Record(L"3", L"Name=First\r\nPath=C:\\1.exe\r\nName=Second\r\nMode=3\r\nMode=4\r\n"), Enc::Utf16, true},
    {"CommentsAndOtherKeys", Record(L"3", L";Name=Commented\r\nName=Ed\r\nColour=red\r\nPath=C:\\ed.exe\r\nName2=x\r\n; plain comment\r\n"), Enc::Utf16, true},
    {"EqualsInValue", Record(L"3", L"Name==Ed=\r\nPath=C:\\ed.exe\r\nParam=a=b\r\n=nokey\r\n"), Enc::Utf16, true},
    {"BlankInsideKey", Record(L"3", L"Na me=x\r\nName=Ed\r\nPath=C:\\ed.exe\r\n"), Enc::Utf16, true},
    {"LineWithoutEquals", Record(L"3", L"Name=Ed\r\nnovalue\r\nPath=C:\\ed.exe\r\n"), Enc::Utf16, true},
    {"KeyWithoutEqualsBeforeName", Record(L"3", L"Name\r\nName=Ed\r\nPath=C:\\ed.exe\r\n"), Enc::Utf16, true},
    {"NonAsciiValues", Record(L"3", L"Name=\x0420\x0435\x0434\r\nPath=C:\\\x00E9\\ed.exe\r\nType=\x0440\x0443\x0441,\r\n"), Enc::Utf16, true},
    {"NonAsciiKey", Record(L"3", L"N\x0430me=x\r\nName=Ed\r\nPath=C:\\ed.exe\r\n"), Enc::Utf16, true},
    {"OverlongValues", Record(L"3", L"Name=" + Repeat(L'n', 200) + L"\r\nPath=C:\\" + Repeat(L'p', 300) + L"\r\nType=" + Repeat(L't', 600) + L"\r\n"), Enc::Utf16, true},
    {"QuotedValuesAtTheLimit", Record(L"3", L"Name=\"" + Repeat(L'n', 125) + L"\"\r\nPath=\"C:\\" + Repeat(L'p', 255) + L"\"\r\nType=\"" + Repeat(L't', 511) + L"\"\r\nMode='1'\r\n"), Enc::Utf16, true},
    {"QuotedValuesOverTheLimit", Record(L"3", L"Name=\"" + Repeat(L'n', 127) + L"\"\r\nPath='" + Repeat(L'p', 259) + L"'\r\nType=\"" + Repeat(L't', 600) + L"\"\r\n"), Enc::Utf16, true},
    {"Modes", Record(L"3", kOk + L"Mode=65537\r\n[Program0]\r\nMode=-1\r\nName=0x10\r\nPath=12ab\r\nParam=007\r\nType=123456789012\r\nCount=+2\r\nIcon=\"3\"\r\n"), Enc::Utf16, true},
    {"CountPastTheSections", Record(L"2000000000", kOk), Enc::Utf16, true},
    {"CountOverflowing", Record(L"99999999999999999999", kOk), Enc::Ascii, true},
    {"CountNegative", Record(L"-5", kOk), Enc::Utf16, true},
    {"CountNotANumber", Record(L"abc", kOk), Enc::Utf16, true},
    {"CountLeadingZero", Record(L"010", kOk), Enc::Utf16, true},
    {"SectionLargerThanOneRead", Record(L"3", kOk + L"Extra=" + Repeat(L'x', 5000) + L"\r\nParam=-late\r\n"), Enc::Utf16, true},
    {"LinesEndedByLfOnly", L"[General]\nCount=2\n\n[Program1]\nName=Ed\nPath=C:\\ed.exe\n", Enc::Ascii, true},
    {"BlankLinesAndNoLastLineEnd", L"\r\n\r\n[General]\r\n\r\nCount=2\r\n   \r\n[Program1]\r\nName=Ed", Enc::Utf16, true},
    {"KeysAboveTheFirstSection", L"Count=1\r\nName=x\r\n[General]\r\nCount=2\r\n", Enc::Utf16, true},
    {"RepeatedSectionNames", L"[Program1]\r\nName=a\r\n[PROGRAM1]\r\nName=b\r\n[General]\r\nCount=1\r\n", Enc::Utf16, true},
    {"ManySections", [] { std::wstring s; for (int i = 0; i < 700; i++) s += L"[Program" + std::to_wstring(i) + L"]\r\nName=n\r\n"; return s; }(), Enc::Utf16, true},
    {"EmptyFile", L"", Enc::Ascii, true},
    {"MarkOnly", L"", Enc::Utf16, true},
    // Files the image leaves to the profile functions.
    {"Tabs", Record(L"3", L"\tName\t=\tEd\t\r\nPath=C:\\ed.exe\r\n"), Enc::Utf16, false},
    {"CrAlone", L"[General]\rCount=2\r[Program1]\r\nName=Ed\r\n", Enc::Ascii, false},
    {"CtrlZ", Record(L"3", kOk + L"\x1A\r\n"), Enc::Utf16, false},
    {"NoBreakSpace", Record(L"3", L"Name=\x00A0Ed\x00A0\r\nPath=C:\\ed.exe\r\n"), Enc::Utf16, false},
    {"BlanksInsideBrackets", L"[ Program1 ]\r\nName=Ed\r\n[General]\r\nCount=2\r\n", Enc::Utf16, false},
    {"TextAfterHeader", L"[Program1] old\r\nName=Ed\r\n[General]\r\nCount=2\r\n", Enc::Utf16, false},
    {"HeaderWithoutBracket", L"[Program1\r\nName=Ed\r\n[General]\r\nCount=2\r\n", Enc::Utf16, false},
    {"EmptyHeader", L"[]\r\nName=Ed\r\n[General]\r\nCount=2\r\n", Enc::Utf16, false},
    {"NonAsciiSectionName", L"[Progr\x0430m1]\r\nName=Ed\r\n[General]\r\nCount=2\r\n", Enc::Utf16, false},
    {"LineBeyondTheLimit", L"[General]\r\nCount=2\r\nLong=" + Repeat(L'x', 40000) + L"\r\n", Enc::Utf16, false},
    {"Utf8", Record(L"3", L"Name=\x00E4\x00F6\r\nPath=C:\\ed.exe\r\n"), Enc::Utf8, false},
    {"AnsiBeyondAscii", Record(L"3", L"Name=\x00E4\x00F6\r\nPath=C:\\ed.exe\r\n"), Enc::Ansi, false},
    {"Utf16BigEndian", Record(L"3", kOk), Enc::Utf16Be, false},
};

// gtest builds a new fixture for each row, so each row has its own m_dir and its own file.
class IniImageFileTest : public ::testing::TestWithParam<FileCase>
{
protected:
    zt::TempDir m_dir{L"img"};
};

// Writes one row's file, asks a new image whether it reads it, then runs the whole set of reads
// through the comparer.
TEST_P(IniImageFileTest, EveryReadEqualsTheProfileFunctions)
{
    const FileCase& c = GetParam();
    std::wstring sPath = m_dir.File(L"Zorvel.ini");
    WriteFileAt(sPath, Encode(c.sText, c.enc), NextOldTime());
    CIniImage image;
    // ReadComparer passes over reads that the image declines, so without this line an image that
    // declined everything would pass the test.
    EXPECT_EQ(c.bImage, ImageReadsFile(image, sPath));
    ReadComparer reads(image, sPath, c.pszName);
    CompareAllReads(reads);
}

// The last argument names each case after its row, so a failing file can be found in kFiles and
// run alone.
INSTANTIATE_TEST_SUITE_P(Files, IniImageFileTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.pszName); });

// ---- Random files ----

class RandomIni
{
public:
    // The seed decides the whole file, so a failure can be repeated from the seed in its message.
    // An added or removed draw changes what follows it in the file for the same seed.
    explicit RandomIni(unsigned nSeed) : m_rng(nSeed) {}

    // bPlain: only what the image reads; else also what it gives to the profile functions.
    std::wstring File(bool bPlain, bool bWide)
    {
        std::wstring s;
        if (Below(5) == 0)
            s += Line(bPlain, bWide);   // above the first section
        // Up to six sections from seven names, so repeated names and files without a section both
        // occur. "Other" is not in kSections and shows up in the list of section names alone.
        for (size_t n = Below(7); n > 0; n--)
        {
            static const WCHAR* const aNames[] = {L"General", L"Program0", L"Program1", L"program1", L"PROGRAM2", L"Options", L"Other"};
            std::wstring sName = aNames[Below(_countof(aNames))];
            // One header in eight, in files that are not plain, takes a form of the kind the image
            // leaves to the profile functions.
            if (!bPlain && Below(8) == 0)
            {
                static const WCHAR* const aOdd[] = {L"[ Program1 ]", L"[Program1] x", L"[Program1", L"[]", L"[Pr\x043Egram1]"};
                s += aOdd[Below(_countof(aOdd))];
            }
            else
                s += Blanks(bPlain ? 0 : 2) + L"[" + sName + L"]" + Blanks(bPlain ? 0 : 2);
            s += Break(bPlain);
            for (size_t k = Below(8); k > 0; k--)
                s += Line(bPlain, bWide);
        }
        return s;
    }

    // Gives a number from 0 to n - 1. n must be at least 1, since 0 - 1 wraps round to the largest
    // size_t.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }

private:
    // nMax itself can come up, so Blanks(0) is always empty; plain headers therefore stand without
    // blanks around them.
    std::wstring Blanks(size_t nMax) { return std::wstring(Below(nMax + 1), L' '); }

    std::wstring Break(bool bPlain)
    {
        // Plain files draw 0 to 5, which gives LF, a blank line, or in four cases of six CR LF.
        // The draws 6 and 7 come up in other files only and can leave a CR that no LF follows.
        switch (Below(bPlain ? 6 : 8))
        {
        case 0: return L"\n";
        case 1: return L"\r\n\r\n";
        case 6: return L"\r";
        case 7: return L"\n\r";
        default: return L"\r\n";
        }
    }

    std::wstring Value(bool bPlain, bool bWide)
    {
        // The integer reads ask for every key, so these also test the parsing of numbers: signs,
        // hexadecimal, leading zeros, trailing letters, and values past 16 bits (65537) and past
        // 32 bits (4294967297).
        static const WCHAR* const aValues[] = {L"", L"0", L"1", L"7", L"65537", L"-1", L"+2", L"0x10", L"010", L"2147483647",
                                               L"4294967297", L"12ab", L"\"3\"", L"'txt,'", L"\"", L"''", L"\"a b\"",
                                               L"'x\"", L"a=b", L"C:\\Program Files\\ed.exe", L" \"q\" ", L"txt,log,"};
        switch (Below(6))
        {
        // Two times in three at most 19 units, else up to 699, which is more than the 128-unit
        // buffer holds.
        case 0: return std::wstring(Below(3) ? Below(20) : Below(700), L'x');
        case 1:
        {
            // The same quote character goes on both ends. Unpaired and mixed quotes come from
            // aValues.
            std::wstring q(1, Below(2) ? L'"' : L'\'');
            return q + std::wstring(Below(3) ? Below(10) : Below(600), L'y') + q;
        }
        case 2:
            // Letters beyond ASCII go into files written as UTF-16 alone, because Encode would cut
            // them to one byte in the others.
            if (bWide)
                return L"\x0420\x0435\x0434 \x00E9";
            return L"plain";
        case 3:
            if (!bPlain)
            {
                // A tab, a Ctrl+Z and two blanks beyond ASCII: what a plain file must not hold,
                // since the image may decline a file for it.
                static const WCHAR* const aOdd[] = {L"\tTab", L"a\x1A", L"\x00A0nb", L"\x3000x"};
                return aOdd[Below(_countof(aOdd))];
            }
            return L"v";
        default: return aValues[Below(_countof(aValues))];
        }
    }

    std::wstring Line(bool bPlain, bool bWide)
    {
        static const WCHAR* const aKeys[] = {L"Name", L"Path", L"Param", L"Mode", L"Type", L"Count", L"name", L"MODE", L"Icon"};
        std::wstring s;
        // Draws 0 to 3 give a comment, a key without "=", a value without a key and an empty line.
        // The other eight of twelve give an ordinary key and value.
        switch (Below(12))
        {
        case 0: s = L";" + std::wstring(aKeys[Below(_countof(aKeys))]) + L"=c"; break;
        case 1: s = aKeys[Below(_countof(aKeys))]; break;   // without "="
        case 2: s = L"=" + Value(bPlain, bWide); break;
        case 3: s = L""; break;
        default:
            // Blanks vary in all four places around key and value, because the profile functions
            // trim them and the image must do so alike.
            s = Blanks(2) + aKeys[Below(_countof(aKeys))] + Blanks(2) + L"=" + Blanks(2) + Value(bPlain, bWide) + Blanks(1);
            break;
        }
        // Kept out of plain files, whose longest line is 2 + 5 + 2 + 1 + 2 + 699 + 1 = 712 units.
        // The row LineBeyondTheLimit in kFiles shows the same case with 40000.
        if (!bPlain && Below(40) == 0)
            s += std::wstring(33000, L'z');
        return s + Break(bPlain);
    }

    std::mt19937 m_rng;
};

// bWide has two effects that belong together: it allows values beyond ASCII and has the file
// written as UTF-16. bPlain also makes the test demand that the image reads the file.
struct RandomCase
{
    const char* pszName;
    bool bPlain;
    bool bWide;
};
ZT_PRINT_AS_NAME(RandomCase)

class IniImageRandomTest : public ::testing::TestWithParam<RandomCase>
{
protected:
    zt::TempDir m_dir{L"img"};
};

TEST_P(IniImageRandomTest, EveryReadEqualsTheProfileFunctions)
{
    const RandomCase& c = GetParam();
    std::wstring sPath = m_dir.File(L"Zorvel.ini");
    CIniImage image;   // one image for all files: each new file must replace the last one's text
    for (unsigned nSeed = 1; nSeed <= 30; nSeed++)
    {
        // Gives the four cases different files: for nSeed 1 the seeds are 7919 to 7922.
        RandomIni gen(nSeed * 7919u + (c.bPlain ? 1 : 0) + (c.bWide ? 2 : 0));
        std::wstring sText = gen.File(c.bPlain, c.bWide);
        std::string sWhat = std::string(c.pszName) + " seed " + std::to_string(nSeed);
        WriteFileAt(sPath, Encode(sText, c.bWide ? Enc::Utf16 : Enc::Ascii), NextOldTime());
        // No demand is made on the other files: their odd parts come by chance, so the image may
        // rightly read one and decline the next.
        if (c.bPlain)
        {
            EXPECT_TRUE(ImageReadsFile(image, sPath)) << sWhat;
        }
        ReadComparer reads(image, sPath, sWhat);
        CompareAllReads(reads);
        // Ends at the first seed that fails and prints its file, so that one fault is not buried
        // under the messages of the seeds after it.
        if (::testing::Test::HasFailure())
        {
            ADD_FAILURE() << sWhat << " failed on this file (UTF-16 units shown as they are):\n"
                          << std::string(sText.begin(), sText.end());
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Random, IniImageRandomTest,
                         ::testing::Values(RandomCase{"PlainAscii", true, false}, RandomCase{"PlainUtf16", true, true},
                                           RandomCase{"AnyAscii", false, false}, RandomCase{"AnyUtf16", false, true}),
                         [](const ::testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.pszName); });

// ---- A file changed behind Zorvel's back ----

std::wstring ReadName(CIniImage& image, const std::wstring& sPath, bool* pbAnswered)
{
    WCHAR s[64];
    DWORD n = 0;
    *pbAnswered = image.GetString(sPath.c_str(), L"Program1", L"Name", L"", s, _countof(s), &n);
    // A declined read gives an empty string, the same as an empty value; pbAnswered tells the two
    // apart.
    return *pbAnswered ? std::wstring(s, n) : L"";
}

// A key name beyond visible ASCII is compared ordinally without case, never by locale: a
// record's line with such a key is no field of the record, and keeps its place on a save.
TEST(IniKeyName, OtherNamesAreComparedOrdinallyWithoutCase)
{
    struct Case { const WCHAR* pszName; const WCHAR* pszKey; bool bSame; };
    const Case cases[] = {
        {L"NAME", L"Name", true},
        {L"Nam\u00ADe", L"Name", false},      // soft hyphen
        {L"Name\u200B", L"Name", false},      // zero-width space
        {L"\u00C4rger", L"\u00E4RGER", true},
        {L"Stra\u00DFe", L"Strasse", false},
        {L"\u212Aey", L"Key", false},         // Kelvin sign
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bSame, IniKeyIs(c.pszName, wcslen(c.pszName), c.pszKey)) << testing::PrintToString(std::wstring(c.pszName));
}

// One image lives through all the steps, so each read tests whether it drops the text it already
// holds.
TEST(IniImageChange, AnotherTimeOrSizeIsReadAnew)
{
    zt::TempDir dir(L"img");
    std::wstring sPath = dir.File(L"Zorvel.ini");
    ULONGLONG t = NextOldTime();
    WriteFileAt(sPath, Encode(L"[Program1]\r\nName=aaa\r\n", Enc::Utf16), t);
    CIniImage image;
    bool bAnswered = false;
    EXPECT_EQ(L"aaa", ReadName(image, sPath, &bAnswered));
    // Another process writes: same size, another time; then another size at the first time.
    WriteFileAt(sPath, Encode(L"[Program1]\r\nName=bbb\r\n", Enc::Utf16), t + 10000000ULL);
    // Both files are 46 bytes, 22 units and the mark, so the last-write time alone gives the
    // change away.
    EXPECT_EQ(L"bbb", ReadName(image, sPath, &bAnswered));
    EXPECT_TRUE(bAnswered);
    // One more letter makes 48 bytes, and the time goes back from t plus one second to t: an older
    // time must count as a change just as a newer one does.
    WriteFileAt(sPath, Encode(L"[Program1]\r\nName=cccc\r\n", Enc::Utf16), t);
    EXPECT_EQ(L"cccc", ReadName(image, sPath, &bAnswered));
    // Gone: the profile functions answer (with the default).
    DeleteFileW(sPath.c_str());
    // The value is of no interest; the image must not go on answering from the text it held before
    // the file was deleted.
    ReadName(image, sPath, &bAnswered);
    EXPECT_FALSE(bAnswered);
}

TEST(IniImageChange, AFileWrittenJustNowIsLeftToTheProfileFunctionsUntilItsTimeHasSettled)
{
    // Written again within the same tick of its last-write time, a file keeps size and time: a
    // text read from it now could not be told from the next one.
    zt::TempDir dir(L"img");
    std::wstring sPath = dir.File(L"Zorvel.ini");
    FILETIME tNow;
    GetSystemTimeAsFileTime(&tNow);
    // Joined into one number of 100 ns units, so that the table can subtract from it and round it
    // to whole seconds.
    ULONGLONG nNow = ((ULONGLONG)tNow.dwHighDateTime << 32) | tNow.dwLowDateTime;
    const struct
    {
        const char* pszName;
        // 1234 units, about a tenth of a millisecond, keep a clock that stands on a whole second
        // from yielding a whole-second time, which has the longer bound. The rounded rows want
        // just that: with now at 100.7 s, (100 - 1) gives 99 s, an age of 1.7 s, still too fresh,
        // although a time that is not a whole second is settled after one second.
        ULONGLONG tWrite;
        bool bAnswered;
    } aCases[] = {
        {"written now", 0, false},
        {"a tenth of a second ago", nNow - 1000000ULL - 1234ULL, false},
        {"in the future (another clock)", nNow + 600000000ULL + 1234ULL, false},
        {"a second ago", nNow - 10000000ULL - 1234ULL, true},
        // One to two seconds before now: far from the 3-second bound however slow the test runs.
        {"a whole second, a second or two ago (2-second ticks)", (nNow / 10000000ULL - 1) * 10000000ULL, false},
        {"a whole second, a minute ago", (nNow / 10000000ULL - 60) * 10000000ULL, true},
    };
    for (const auto& c : aCases)
    {
        WriteFileAt(sPath, Encode(L"[Program1]\r\nName=aaa\r\n", Enc::Ascii), c.tWrite);
        // A new image for each row, so that no text kept from the row before can answer; the bytes
        // are the same in all rows.
        CIniImage image;
        bool bAnswered = false;
        std::wstring sName = ReadName(image, sPath, &bAnswered);
        EXPECT_EQ(c.bAnswered, bAnswered) << c.pszName;
        if (bAnswered)
        {
            EXPECT_EQ(L"aaa", sName) << c.pszName;
        }
    }
}

} // namespace

namespace {

// Whole seconds are told by 32-bit steps: right at the ends of the 64-bit range and at each
// factor of 10,000,000 (2^7 and 78,125) on its own.
TEST(IniImageChange, WholeSecondsAreToldOverTheWholeRangeOfFileTimes)
{
    const ULONGLONG nTop = 0xFFFFFFFFFFFFFFFFULL / 10000000ULL * 10000000ULL;   // the largest
    const struct
    {
        ULONGLONG n;
        bool bWhole;
    } aCases[] = {
        {0, true},
        {10000000ULL, true},
        {9999999ULL, false},
        {10000001ULL, false},
        {128ULL * 78125ULL * 3, true},
        {78125ULL, false},          // odd: no factor 2^7
        {128ULL * 3, false},        // no factor 78,125
        {128ULL * 78125ULL * 78125ULL + 128ULL, false},
        {133000000000000000ULL, true},   // a time in 2022
        {133000000000000000ULL + 5000000ULL, false},
        {nTop, true},
        {nTop - 10000000ULL, true},
        {nTop + 1, false},
        {0xFFFFFFFFFFFFFFFFULL, false},
        {0x8000000000000000ULL, false},
        {0xFFFFFFFFULL * 10000000ULL, true},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(c.bWhole, OnWholeSecond(c.n)) << c.n;
}

// An integer with leading zeros is decimal: GetPrivateProfileIntW reads decimal digits, as Windows
// documents it ("08" is 8, neither octal nor refused). The image and a section's keys read at
// once give the same, from a file the image reads (ASCII) and from one it leaves to the profile
// functions (UTF-8, whose section list the keys are then taken from).
struct PlainIntCase
{
    const char* pszName;
    const WCHAR* pszValue;
    UINT nValue;
    Enc enc;
};
ZT_PRINT_AS_NAME(PlainIntCase)

const PlainIntCase kPlainIntCases[] = {
    {"LeadingZero", L"08", 8, Enc::Ascii},
    {"LeadingZeros", L"007", 7, Enc::Ascii},
    {"NineDigitsWithZeros", L"000000019", 19, Enc::Ascii},
    {"Zero", L"0", 0, Enc::Ascii},
    {"LeadingZeroInAFileTheImageLeaves", L"08", 8, Enc::Utf8},
    {"PlainInAFileTheImageLeaves", L"12", 12, Enc::Utf8},
};

class PlainIntTest : public ::testing::TestWithParam<PlainIntCase>
{
protected:
    zt::TempDir m_dir{L"img"};
};

TEST_P(PlainIntTest, IsReadAsTheProfileFunctionReadsIt)
{
    const PlainIntCase& c = GetParam();
    std::wstring sPath = m_dir.File(L"int.ini");
    std::wstring sName = c.enc == Enc::Ascii ? L"ete" : L"\x00e9t\x00e9";
    std::wstring sText = L"[Program1]\r\nName=" + sName + L"\r\nMode=" + c.pszValue + L"\r\n";
    WriteFileAt(sPath, Encode(sText, c.enc), NextOldTime());

    EXPECT_EQ(c.nValue, GetPrivateProfileIntW(L"Program1", L"Mode", 5, sPath.c_str())) << "the profile function";
    CIniImage image;
    UINT nImage = 0;
    bool bAnswered = image.GetInt(sPath.c_str(), L"Program1", L"Mode", 5, &nImage);
    EXPECT_EQ(c.enc == Enc::Ascii, bAnswered) << "the image reads ASCII files only";
    if (bAnswered)
    {
        EXPECT_EQ(c.nValue, nImage);
    }
    EXPECT_EQ(c.nValue, ReadIniInt(L"Program1", L"Mode", 5, sPath.c_str()));
    CIniSectionKeys keys(sPath.c_str(), L"Program1");
    EXPECT_EQ(c.nValue, keys.Int(L"Mode", 5));
}

INSTANTIATE_TEST_SUITE_P(Values, PlainIntTest, ::testing::ValuesIn(kPlainIntCases),
                         [](const ::testing::TestParamInfo<PlainIntCase>& info) { return std::string(info.param.pszName); });

}  // namespace
