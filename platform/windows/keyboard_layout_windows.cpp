// On Windows the key table's code of a character stays as it is: the backend takes it as the US
// key it names and asks the layout in use which key types that character (VkKeyScanExW, in
// keys_windows.cpp), so there is nothing to add here.
#include "platform/keyboard_layout.h"

namespace platform {

std::optional<uint16_t> keyCodeTyping(std::string_view) { return std::nullopt; }

}  // namespace platform
