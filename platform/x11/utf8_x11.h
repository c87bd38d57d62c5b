// Texts that come from windows, files and /proc are bytes; replies carry only valid UTF-8.
#pragma once

#include <string>

namespace platform::x11 {

// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
std::string validUtf8(const std::string& bytes);

}  // namespace platform::x11
