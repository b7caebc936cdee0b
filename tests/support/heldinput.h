// Input that a test holds over several steps: the left mouse button (SendInput), and modifier keys
// held at the X server. This Wine re-reads the modifier state from the X server at every mouse
// event, so a Ctrl or Shift pressed only with SendInput is released before a click or a drag step
// lands; a key held at the X server stays down for Wine while one of its windows has the X focus.
#pragma once
#include <windows.h>
#include <string>

namespace zt {

void LeftButtonDown();
void LeftButtonUp();

// Holds the left button down from construction until Release or destruction.
class LeftButtonHold
{
public:
    LeftButtonHold() { LeftButtonDown(); }
    ~LeftButtonHold() { Release(); }
    LeftButtonHold(const LeftButtonHold&) = delete;
    LeftButtonHold& operator=(const LeftButtonHold&) = delete;
    void Release()
    {
        if (m_bDown)
            LeftButtonUp();
        m_bDown = false;
    }
private:
    bool m_bDown = true;
};

// Holds a key (an X keysym name such as "Control_L") at the X server while the object lives.
class XKeyHold
{
public:
    explicit XKeyHold(const std::wstring& sKeysym);
    ~XKeyHold();
    XKeyHold(const XKeyHold&) = delete;
    XKeyHold& operator=(const XKeyHold&) = delete;
    bool Held() const { return m_bHeld; }
private:
    std::wstring m_sKeysym;
    bool m_bHeld = false;
};

// Runs xdotool with the arguments on the display of the test session and waits until it ended.
bool RunXdotool(const std::wstring& sArgs);

} // namespace zt
