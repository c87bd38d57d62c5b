// On Linux the key table's code of a character stays as it is: the Linux layer turns it into the
// keysym the US key types, and the display server finds a key that types that keysym on the
// keymap its clients read (DisplayServer::pressKeys), so the layout in use is the server's to
// follow and there is nothing to add here.
#include "platform/keyboard_layout.h"

namespace platform {

std::optional<uint16_t> keyCodeTyping(std::string_view) { return std::nullopt; }

}  // namespace platform
