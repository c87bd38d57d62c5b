// Typing arbitrary Unicode text as keyboard events that carry the characters themselves.
#pragma once

#include <string>

namespace input {

// `text` is UTF-8. It is sent in chunks of 16 UTF-16 units, or 15 where the 16th would be the
// first half of a surrogate pair, which then starts the next chunk. Answers false when the system
// lost any of it, or when it stopped because the reader of the replies has gone.
bool typeText(const std::string& text);

}  // namespace input
