// Folders and paths on Windows.
#pragma once

#include <string>
#include <vector>

namespace platform::windows {

// The Start menu's program folders, the user's and then all users', each followed by the
// folders inside it, a few levels deep, where installers put their shortcuts.
std::vector<std::string> startMenuFolders();

}  // namespace platform::windows
