// Applications on GNOME, from the accessibility bus (mutter tells no client of the others'
// windows), and their activation.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/freedesktop/app_windows.h"

namespace platform::gnome {

std::vector<freedesktop::AppSnapshot> runningAppSnapshots();
std::optional<int32_t> activeAppPid();

// Asks the application to come forward through its desktop entry's D-Bus activation
// (org.freedesktop.Application.Activate), which GNOME lets raise its window; an application
// whose entry offers none is not asked.
void activate(const freedesktop::AppSnapshot& app);

}  // namespace platform::gnome
