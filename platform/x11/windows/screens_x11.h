// The X screen's monitors and the pointer, in root-window pixels.
#pragma once

#include <optional>
#include <vector>

#include "platform/screens.h"

namespace platform::x11 {

// The monitors RandR lists (an X server without RandR 1.5, or with none listed: the whole
// screen as one). X has no per-monitor scale: each is 1.
std::vector<Screen> monitors();

// The pointer's place on the root window of the default screen.
std::optional<Point> pointerOnRoot();

}  // namespace platform::x11
