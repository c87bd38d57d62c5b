// Where things are on the displays: the displays themselves and the pointer.
#pragma once

#include <vector>

#include "platform/events.h"
#include "platform/screens.h"

namespace input {

// The displays, the primary one first and the others in the system's order.
std::vector<platform::Screen> screenLayout();

// Where the pointer is now; the origin when the system cannot tell.
platform::Point pointerPlace();

}  // namespace input
