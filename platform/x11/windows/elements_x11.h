// What the X11 server answers for accessibility: trust, the owner of the active window and the
// owner of the window at a point.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/display/display_server.h"

namespace platform::x11 {

bool isProcessTrusted();

display::ActiveOwner activeWindowOwner();

// The owner of the top-level client window at a point; nothing when there is no window there,
// an empty owner when the window's owner cannot be told.
std::optional<std::optional<int32_t>> windowOwnerAt(float x, float y);

}  // namespace platform::x11
