// The keysyms of the US layout's keys, as every Linux display server names them: X
// keysyms and XKB keysyms are the same numbers.
#pragma once

#include <cstdint>

namespace platform::xkb {

// The keysym that the key with this ANSI virtual key code types without Shift on the US layout;
// 0 (no symbol) for a code without one (fn among them).
uint32_t usKeysym(uint16_t keyCode);

}  // namespace platform::xkb
