// The displays and the pointer's place, in the coordinate space every pointer event uses. Each
// backend gives them their platform meaning; the order the program answers in is a rule of
// input/.
#pragma once

#include <optional>
#include <vector>

#include "platform/events.h"

namespace platform {

struct Screen {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // Device pixels per unit of the coordinate space: 1, 2, 1.5 and so on.
    double scale = 1;
    bool primary = false;
    friend bool operator==(const Screen&, const Screen&) = default;
};

// Every display the pointer can reach, in the system's order; none without a display.
std::vector<Screen> screens();

// Where the pointer is now; nothing when the system cannot tell.
std::optional<Point> pointerLocation();

}  // namespace platform
