// Pointer events on X11: motion, buttons 1 and 3, and wheel notches on buttons 4 to 7.
#pragma once

#include <cstdint>

#include "platform/x11/input/display_x11.h"

namespace platform::x11 {

// Most notches one scroll event posts per wheel. A line delta is a 32-bit value, and each
// notch is a press and a release: without a bound, one request could keep the helper busy for
// hours. 1000 lines is far beyond any page.
constexpr int32_t maxNotchesPerWheel = 1000;

void postMotion(EventSource& source, Point at);
// The pointer goes to the point first when it is not there.
void postButton(EventSource& source, MouseButton button, bool down, Point at);
// Vertical lines (positive up) and horizontal lines (positive left).
void postScroll(EventSource& source, int32_t vertical, int32_t horizontal);

}  // namespace platform::x11
