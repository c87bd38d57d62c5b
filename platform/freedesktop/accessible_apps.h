// Applications from the accessibility bus, for a compositor that tells no client of the others'
// windows (mutter, KWin): the applications are those on the bus, each named after the desktop
// entry its name matches, and the active one is the one whose top-level window the bus reports
// active.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/freedesktop/app_windows.h"

namespace platform::freedesktop {

// `desktopShell`: the name the desktop's own shell has on the bus, which is no application of
// the user's.
std::vector<AppSnapshot> accessibleAppSnapshots(std::string_view desktopShell);

}  // namespace platform::freedesktop
