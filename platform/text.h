// The text operations that name comparisons and typing rest on. They need the Unicode tables,
// which come from the system's text library: ICU on Linux, CoreFoundation on macOS. Both answer
// the cases of text_test.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The longest text that lowerCase, canonicalForm and graphemeClusters take whole (ICU counts in
// 32 bits; the limit is the same everywhere, so that every build refuses the same texts). Callers refuse longer texts rather than compare a shortened copy.
constexpr std::size_t longestText = INT32_MAX;

// The Unicode default lower-case mapping, the same whatever the user's locale (so "I" becomes
// "i" even for a Turkish user). Invalid UTF-8 comes back with U+FFFD in its place.
std::string lowerCase(std::string_view text);

// The canonical decomposition (NFD): two texts are canonically equivalent exactly when their
// forms are equal, so a precomposed "é" and "e" with a combining acute compare equal.
std::string canonicalForm(std::string_view text);

// The text's extended grapheme clusters (user-perceived characters), in order, as UTF-8; on
// macOS the system's composed character sequences, which differ in a few cases (text_test.cpp).
std::vector<std::string> graphemeClusters(std::string_view text);

// The text as UTF-16 units, of any length; invalid UTF-8 comes back with U+FFFD in its place.
std::u16string utf16FromUtf8(std::string_view text);

}  // namespace platform
