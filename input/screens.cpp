#include "input/screens.h"

#include <algorithm>

namespace input {

std::vector<platform::Screen> screenLayout() {
    std::vector<platform::Screen> all = platform::screens();
    // A system that names several primaries (or none) keeps its own order among them.
    std::stable_partition(all.begin(), all.end(),
                          [](const platform::Screen& s) { return s.primary; });
    return all;
}

platform::Point pointerPlace() { return platform::pointerLocation().value_or(platform::Point{}); }

}  // namespace input
