#include "platform/wayland/screens_wayland.h"

#include <wayland-client.h>

#include <cmath>

#include "platform/wayland/source_wayland.h"

namespace platform::wayland {

namespace {

// A quarter turn swaps the mode's sides as the output shows them.
bool turned(const Output& o) {
    return o.transform == WL_OUTPUT_TRANSFORM_90 || o.transform == WL_OUTPUT_TRANSFORM_270 ||
           o.transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 ||
           o.transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
}

Screen screenOf(const Output& o) {
    const int32_t shownWidth = turned(o) ? o.height : o.width;
    const int32_t shownHeight = turned(o) ? o.width : o.height;
    if (o.logical && o.logicalWidth > 0) {
        // With a fractional scale the logical size is the mode divided by that scale, rounded to
        // whole pixels; compositors set scales in 120ths, so the quotient is taken to the nearest.
        const double quotient = shownWidth > 0 ? double(shownWidth) / o.logicalWidth : 1.0;
        const double scale = std::round(quotient * 120) / 120;
        return {double(o.logicalX),
                double(o.logicalY),
                double(o.logicalWidth),
                double(o.logicalHeight),
                scale,
                false};
    }
    const double scale = o.scale;
    return {double(o.x), double(o.y), shownWidth / scale, shownHeight / scale, scale, false};
}

}  // namespace

std::vector<Screen> outputScreens(const Connection& connection) {
    std::vector<Screen> all;
    for (const Output* output : connection.outputs) all.push_back(screenOf(*output));
    if (all.empty()) return all;
    Screen* primary = &all.front();
    for (Screen& s : all) {
        if (s.x == 0 && s.y == 0) {
            primary = &s;
            break;
        }
    }
    primary->primary = true;
    return all;
}

std::optional<Point> lastPlacedPointer() {
    const Source* source = openedSource();
    if (!source || !source->pointer) return std::nullopt;
    return source->pointer->placed;
}

}  // namespace platform::wayland
