// Pointer actions: timed sequences of mouse events. Each returns after its last pause.
#pragma once

#include <cstdint>
#include <string>

#include "platform/events.h"

namespace input {

// "right" exactly selects the right button; anything else the left. `count` is clamped to 1..3.
void click(platform::Point at, const std::string& button, int64_t count);
// Left-button drag in 20 steps.
void drag(platform::Point from, platform::Point to);
// One line-unit scroll event; dy on the vertical wheel, dx on the horizontal.
void scroll(platform::Point at, int32_t dx, int32_t dy);

}  // namespace input
