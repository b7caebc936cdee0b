// The program's start: the command line's tail that the entry hands to the program.
#include <gtest/gtest.h>
#include "startup.h"
#include <string>

namespace {

struct TailCase
{
    const wchar_t* pszLine;
    const wchar_t* pszTail;
};

TEST(CommandTail, TableOfCases)
{
    const TailCase cases[] = {
        {L"Zorvel.exe /D \"C:\\x\"", L"/D \"C:\\x\""},
        {L"\"C:\\Program Files\\Zorvel\\Zorvel.exe\" /S", L"/S"},   // a quoted name with blanks
        {L"\"C:\\Program Files\\Zorvel\\Zorvel.exe\"", L""},
        {L"C:\\Zorvel\\Zorvel.exe", L""},
        {L"Zorvel.exe \t  /S  ", L"/S  "},                          // blanks before, kept after
        {L"\"C:\\a b\\Zorvel.exe\"/S", L"/S"},                        // nothing between name and tail
        {L"\"\" /S", L"/S"},                                           // an empty quoted name
        {L"\"C:\\a b\\Zorvel.exe /S", L""},                           // a quote left open
        {L"Zorvel.exe\t/S", L"/S"},
        {L"", L""},
    };
    for (const TailCase& c : cases)
    {
        std::wstring sLine = c.pszLine;
        WCHAR* pszTail = CommandTail(&sLine[0]);
        EXPECT_STREQ(c.pszTail, pszTail) << c.pszLine;
        // The tail lies in the line itself: the program parses it in place.
        EXPECT_GE(pszTail, sLine.c_str()) << c.pszLine;
        EXPECT_LE(pszTail, sLine.c_str() + sLine.size()) << c.pszLine;
    }
    EXPECT_STREQ(L"", CommandTail(NULL));
}

}  // namespace
