// The keyboard focus as the accessibility bus (AT-SPI) reports it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::freedesktop {

// The role of the focused accessible in the application of process `pid`, by its AT-SPI name
// ("password text", "text", ...); nothing when there is no accessibility bus, the application is
// not on it, or nothing in it has the focus. `displayNamesBus`: the display server publishes the
// bus address (as the bus launcher does on the X root window), besides the places in the
// environment that are always looked at.
std::optional<std::string> focusedRoleInProcess(int32_t pid, bool displayNamesBus);

// The applications on the accessibility bus, by the name each gives itself (a GTK application's
// is its program name, which is also its Wayland app id), with their processes; nothing when
// there is no bus.
struct AccessibleApplication {
    std::string name;
    int32_t pid = 0;
};
std::vector<AccessibleApplication> accessibleApplications();

// The process of the application whose top-level window the bus reports active; nothing when
// there is no bus or no window is active.
std::optional<int32_t> activeApplicationPid();

}  // namespace platform::freedesktop
