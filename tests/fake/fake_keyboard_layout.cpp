#include "fake.h"
#include "platform/keyboard_layout.h"

namespace platform {

// Not logged, so that every other log reads as before: the characters asked for are kept apart.
std::optional<uint16_t> keyCodeTyping(std::string_view character) {
    fake.layoutAsked.emplace_back(character);
    const auto key = fake.layoutKeys.find(std::string(character));
    if (key == fake.layoutKeys.end()) return std::nullopt;
    return key->second;
}

}  // namespace platform
