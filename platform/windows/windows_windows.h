// The top-level windows that stand for running applications, and what they tell of them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::windows {

// The visible, unowned, uncloaked top-level windows that the taskbar would show, from the top of
// the stacking order down.
std::vector<HWND> applicationWindows();

DWORD windowProcess(HWND window);

// The application identifier the window was given (AppUserModelID), when it has one.
std::optional<std::wstring> windowAppId(HWND window);

// Brings the window forward, restoring it first when it is minimised.
void bringForward(HWND window);

}  // namespace platform::windows
