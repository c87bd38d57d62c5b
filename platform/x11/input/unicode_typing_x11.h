// Typing the characters a keyboard event carries, one code point at a time.
#pragma once

#include <cstddef>

#include "platform/x11/input/display_x11.h"

namespace platform::x11 {

// Types the code points of the units: those on the keymap with their own key, the others
// through a spare keycode. A surrogate without its other half in the same units is dropped: the
// input rules never split a pair between two events.
void typeUnits(EventSource& source, const char16_t* units, std::size_t count);

}  // namespace platform::x11
