// UTF-8 as bytes: telling well-formed text, repairing what is not, and cutting long text into
// slices for libraries that take 32-bit lengths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// The bytes with every byte that is not part of a well-formed sequence replaced by U+FFFD. Texts
// that come from windows, files and /proc are bytes; replies carry only valid UTF-8.
std::string validUtf8(std::string_view bytes);

// The bytes as UTF-16 units, every byte that is not part of a well-formed sequence as U+FFFD as
// in validUtf8, and nothing dropped: a leading U+FEFF is a character like any other.
std::u16string utf16Of(std::string_view bytes);

// Consecutive slices of `text`, each at most `most` bytes and each cut before a byte that starts
// a character, so that no slice splits one. Nothing for the empty text.
std::vector<std::string_view> utf8Slices(std::string_view text,
                                         std::size_t most = std::size_t{1} << 30);

}  // namespace text
