// Running applications on Windows: a process that has an application window, described by its
// executable and that window.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::windows {

struct AppSnapshot {
    DWORD pid = 0;
    std::optional<std::string> name;
    std::optional<std::string> identifier;
    std::optional<std::string> executable;
    HWND window = nullptr;  // its topmost application window, when it has one
    bool active = false;
};

// Each process with an application window once, in the order of its topmost window.
std::vector<AppSnapshot> runningSnapshots();
// Any running process, with or without a window; nothing when it cannot be opened.
std::optional<AppSnapshot> snapshotOfProcess(DWORD pid);

// The executable's full path.
std::optional<std::wstring> executableOf(DWORD pid);
// The name an executable gives itself: its version resource's file description in the user's
// language when it has one, else its product name, else its file name without extension.
std::string executableName(const std::wstring& path);

// The program a shortcut starts, as the shortcut stores it; nothing for a file that is not a
// shortcut, or one that starts no program of its own (a Store application's).
std::optional<std::wstring> shortcutTarget(const std::wstring& path);

}  // namespace platform::windows
