/*
 * Logs each question about displays and pointer, then answers with the test's setting.
 */
#include "fake.h"
#include "platform/screens.h"

namespace platform {

std::vector<Screen> screens() {
    fake.log.push_back("screens");
    return fake.screens;
}

std::optional<Point> pointerLocation() {
    fake.log.push_back("pointerLocation");
    return fake.pointer;
}

}  // namespace platform
