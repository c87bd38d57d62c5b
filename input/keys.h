// Key combinations such as "cmd+shift+t": modifier names and one key name joined by "+".
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace input {

// Key name to virtual key code (the US-layout codes of the first platform). Built once at
// start-up by buildKeyCodes and only read afterwards. A name that is a character is pressed at
// the key that types it on the layout in use where the system says which one that is.
extern std::unordered_map<std::string, uint16_t> KEYCODES;
void buildKeyCodes();

// Presses the combination as one key-down and one key-up carrying the modifiers as flags.
// Answers false, posting nothing, when the text is not a combination of known names.
bool pressCombo(const std::string& combination);

}  // namespace input
