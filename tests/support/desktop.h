// Whether a test may have the helper post input, and where it goes. On Linux the helper is kept
// off every display (no DISPLAY, no WAYLAND_DISPLAY), and its events go nowhere. On macOS there is
// only the desktop in front of the user: a test that clicks, scrolls, types, presses keys or asks
// for accessibility trust would do it there (and type "hunter2" into whatever has focus), so it
// runs only when INPUT_HELPER_TESTS_POST_INPUT is 1, as on a hosted runner, whose desktop is the
// job's own.
#pragma once

#include <cstdlib>
#include <cstring>

#include "child_process.h"

namespace support {

#if defined(__APPLE__)
inline bool mayPostInput() {
    const char* asked = std::getenv("INPUT_HELPER_TESTS_POST_INPUT");
    return asked && std::strcmp(asked, "1") == 0;
}
#else
inline bool mayPostInput() { return true; }
#endif

// What a test that may not post input says when it skips.
inline constexpr const char* postsInputOnThisDesktop =
    "it would post input to this Mac's desktop; set INPUT_HELPER_TESTS_POST_INPUT=1 to run it";

// The environment changes that keep the helper off every display the tests run on.
inline EnvironmentChanges awayFromTheDesktop() {
    return {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
}

}  // namespace support
