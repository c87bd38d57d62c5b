// Key combinations such as "cmd+shift+t": modifier names and one key name joined by "+".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

// Key name to virtual key code (the US-layout codes of the first platform). Built once at
// start-up by buildKeyCodes and only read afterwards.
extern std::unordered_map<std::string, uint16_t> KEYCODES;
void buildKeyCodes();

namespace modifierFlag {
constexpr uint64_t command = 0x100000;
constexpr uint64_t control = 0x40000;
constexpr uint64_t alternate = 0x80000;
constexpr uint64_t shift = 0x20000;
constexpr uint64_t secondaryFn = 0x800000;
}  // namespace modifierFlag

// Presses the combination as one key-down and one key-up carrying the modifiers as flags.
// Answers false, posting nothing, when the text is not a combination of known names.
bool pressCombo(const std::string& combination);
