// The protocol's error texts.
#pragma once

namespace protocol::errors {
constexpr const char* unknownCommand = "unknown command";
constexpr const char* unknownCombination = "unknown key combination";
constexpr const char* appNotInstalled = "no app with that name is installed";
constexpr const char* textNotTyped = "text could not be typed";
// "open" only, whose reply still names the application under "app".
constexpr const char* launchFailed = "the application could not be launched";
}  // namespace protocol::errors
