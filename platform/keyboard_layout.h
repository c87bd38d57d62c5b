// The keyboard layout in use: which key types a character. The key table's codes are the US
// layout's key positions, and a key at one of those positions types another character on many
// layouts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The virtual key code of a key that types `character` (one character, UTF-8) on the keyboard
// layout in use, without Shift or else with it. nullopt when the layout has no such key, and on
// systems whose backend takes a code of the key table as the US key it names and finds that
// key's character in the current keymap itself.
std::optional<uint16_t> keyCodeTyping(std::string_view character);

}  // namespace platform
