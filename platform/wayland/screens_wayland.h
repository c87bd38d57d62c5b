// The compositor's outputs and the pointer, in the logical pixels the virtual pointer moves over.
#pragma once

#include <optional>
#include <vector>

#include "platform/screens.h"
#include "platform/wayland/connection_wayland.h"

namespace platform::wayland {

// One record per output, in the compositor's order, placed by XDG output where the compositor
// offers it. Wayland has no primary output: the one at the layout's origin stands for it (else
// the first).
std::vector<Screen> outputScreens(const Connection& connection);

// A client cannot ask a Wayland compositor where the pointer is: this is where the helper's own
// last motion put it, nothing before the first.
std::optional<Point> lastPlacedPointer();

}  // namespace platform::wayland
