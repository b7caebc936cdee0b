// The program's start and end in place of the runtime library's start-up code. That code splits
// the command line into an argument array, installs thread-local storage callbacks,
// pseudo-relocations, math error hooks and an exception filter: 8 KB of the 32-bit executable,
// none of which Zorvel uses. The entry (winmain.cpp) runs the constructors, takes the command
// line's tail as WinMain would get it, runs the program, then the functions registered to run at
// exit (the destructors of static objects: the icon cache's writer finishes its file there), and
// ends the process with the program's exit code.
#pragma once
#include <windows.h>

// Runs the static constructors in the runtime library's order: the linker's list from its last
// entry to its first, so that one with a priority (the stack guard's seed) runs before the others.
// Called once, before anything else; its frame carries no guard, as it starts before the seed.
void RunConstructors();

// The command line without the program's name and the blanks after it: what WinMain gets as its
// command line, and the parameters of an editor's command line for the shell. The name ends at its closing quote when it starts with one (a quote left open
// takes the whole line), otherwise at the first blank.
WCHAR* CommandTail(WCHAR* pszCommandLine);

// The functions to run at exit, last registered first. The program has a few static objects with
// destructors; a list that is full refuses more, as atexit may.
class CExitList
{
public:
    constexpr CExitList() : m_apfn(), m_nCount(0) {}
    bool Add(void (*pfn)(void));
    // Runs and forgets each function; one that registers another during the run has it run too.
    void Run();

private:
    enum { MAX_FUNCTIONS = 32 };
    void (*m_apfn[MAX_FUNCTIONS])(void);
    int m_nCount;
};
