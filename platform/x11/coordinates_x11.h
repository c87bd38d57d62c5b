// X coordinates are 16-bit: anything beyond lies off every screen.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform::x11 {

// Root coordinates: rounded to the nearest integer and held to the 16-bit range. Not-a-number
// counts as 0.
inline int rootCoordinate(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::round(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace platform::x11
