// The X11 and Wayland backends are handed the key table's US codes and find the character of each
// in the current keymap themselves (usKeysym), so the layout has nothing to add here.
#include "platform/keyboard_layout.h"

namespace platform {

std::optional<uint16_t> keyCodeTyping(std::string_view) { return std::nullopt; }

}  // namespace platform
