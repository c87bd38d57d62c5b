// The toplevel windows with what sway adds to them: owner and place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/freedesktop/atspi_focus.h"
#include "platform/wayland/sway_ipc_wayland.h"

namespace platform::wayland {

struct Window {
    uint64_t serial = 0;  // names the toplevel for as long as it lives
    std::string appId;
    std::string title;
    bool activated = false;
    bool child = false;
    std::optional<int32_t> pid;
};

// Pairs each toplevel with sway's window of the same app id and title, the first not taken yet.
// With sway's windows the order is theirs by age, oldest first; without, the announcements'.
std::vector<Window> pairWindows(const std::vector<Window>& toplevels,
                                const std::optional<std::vector<SwayWindow>>& sway);

// Without sway, gives each toplevel the process of the application on the accessibility bus
// whose name is its app id, ignoring ASCII case, where exactly one such process is there.
void ownersFromAccessibility(std::vector<Window>& toplevels,
                             const std::vector<freedesktop::AccessibleApplication>& applications);

// The compositor's toplevels now, with their owners; nothing without the toplevel list.
std::vector<Window> currentWindows();

// Asks the compositor to activate the toplevel; false when it is gone.
bool activateWindow(uint64_t serial);

// The owner of the topmost visible window at the point, from sway's window places.
std::optional<int32_t> pidAt(const std::vector<SwayWindow>& windows, double x, double y);

}  // namespace platform::wayland
