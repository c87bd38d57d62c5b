// Pointer actions: timed sequences of mouse events. Each returns after its last pause.
#pragma once

#include <cstdint>
#include <string>

#include "platform/events.h"

namespace input {

// "right" and "middle" exactly select those buttons; anything else the left. `count` is clamped
// to 1..3. The modifiers in `flags` are held for the whole click: pressed before the first event,
// set on every mouse event, released after the last.
void click(platform::Point at, const std::string& button, int64_t count, uint64_t flags = 0);
// Drag in 20 steps with the left button, or the middle one for "middle", holding the modifiers
// in `flags` as a click does.
void drag(platform::Point from, platform::Point to, const std::string& button = "left",
          uint64_t flags = 0);
// One line-unit scroll event; dy on the vertical wheel, dx on the horizontal.
void scroll(platform::Point at, int32_t dx, int32_t dy);

}  // namespace input
