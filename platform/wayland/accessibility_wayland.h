// What the accessibility operations ask of the Wayland backend: trust, the owner of the active
// window and the owner of the window at a point.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/session/handles_session.h"

namespace platform::wayland {

// The compositor took both virtual devices, and is still there.
bool isProcessTrusted();

session::ActiveOwner activeWindowOwner();

// The owner of the topmost window at a point, from sway's window places; nothing when there is
// no window there or no sway to ask.
std::optional<std::optional<int32_t>> windowOwnerAt(float x, float y);

}  // namespace platform::wayland
