// Text between the program's UTF-8 and the wide (UTF-16) strings of the Windows calls.
#pragma once

#include <string>
#include <string_view>

namespace platform::windows {

// Bytes that are not UTF-8 come out as U+FFFD, one for each the program's own repair replaces.
std::wstring wideFromUtf8(std::string_view text);
// A lone surrogate comes out as U+FFFD.
std::string utf8FromWide(std::wstring_view text);

}  // namespace platform::windows
