// Typing arbitrary Unicode text as keyboard events that carry the characters themselves.
#pragma once

#include <string>

namespace input {

// `text` is UTF-8. It is sent in chunks of 16 UTF-16 units, cut by count alone. Answers false
// when the system lost any of it.
bool typeText(const std::string& text);

}  // namespace input
