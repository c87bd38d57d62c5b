// The keyboard focus as the accessibility bus (AT-SPI) reports it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::freedesktop {

// The role of the focused accessible in the application of process `pid`, by its AT-SPI name
// ("password text", "text", ...); nothing when there is no accessibility bus, the application is
// not on it, or nothing in it has the focus. `displayNamesBus`: the display server publishes the
// bus address (as the bus launcher does on the X root window), besides the places in the
// environment that are always looked at.
std::optional<std::string> focusedRoleInProcess(int32_t pid, bool displayNamesBus);

}  // namespace platform::freedesktop
