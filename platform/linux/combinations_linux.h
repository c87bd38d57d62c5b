// Key combinations on Linux: a key-down's modifier flags turned into the modifiers a server
// presses, and what it pressed kept until the key-up lets go of exactly that.
#pragma once

#include <cstdint>

#include "platform/display/display_server.h"

namespace platform::linuxos {

// The key with this virtual key code (its US keysym) with the modifiers of the flags.
void pressCombination(display::DisplayServer& server, EventSource& source, uint16_t keyCode,
                      uint64_t flags);
// Lets go of what the latest press of the key code pressed; nothing when it pressed nothing.
void releaseCombination(display::DisplayServer& server, EventSource& source, uint16_t keyCode);

}  // namespace platform::linuxos
