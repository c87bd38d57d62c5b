// Typing arbitrary Unicode text as keyboard events that carry the characters themselves.
#pragma once

#include <string>

namespace input {

// `text` is UTF-8. It is sent in chunks of 16 UTF-16 units, or 15 where the 16th would be the
// first half of a surrogate pair, which then starts the next chunk.
// True once everything typed has arrived whole: false when some of it was lost on the way, or
// when the reader of the replies left before the end.
bool typeText(const std::string& text);

}  // namespace input
