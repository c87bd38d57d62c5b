/*
 * Turns moves, button presses and wheel lines into requests on one virtual pointer device bound to
 * the connection's seat. Each motion, button change or scroll ends with a frame, which tells the
 * compositor that the requests before it belong together. The Pointer also carries state between
 * calls: the held buttons, which releaseAll empties, and the last point asked for, which
 * lastPlacedPointer reports.
 */
#include "platform/wayland/pointer_wayland.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

// A wheel notch as a mouse reports it: 15 degrees, one discrete step.
constexpr int notchValue = 15;

// An offset into the layout, rounded to the nearest pixel and held inside it.
uint32_t offset(double value, int32_t origin, int32_t extent) {
    // NaN would pass through the clamp, and converting it to an integer is undefined. It counts as
    // layout coordinate 0 instead, which with an origin of -1920 is offset 1920.
    if (std::isnan(value)) value = 0;
    // With origin 1920, a value of 2000.4 gives 80 and 1900 gives 0. The extent must not be
    // negative, since clamp needs its bounds in order; movePointer returns before that can happen.
    const double within = std::clamp(std::round(value - origin), 0.0, double(extent));
    return static_cast<uint32_t>(within);
}

void notches(Pointer& pointer, uint32_t axis, int32_t lines) {
    if (lines == 0) return;
    // Wayland's axes grow downwards and rightwards, the wheels' the other way.
    const int64_t steps = -std::clamp<int64_t>(lines, -maxNotchesPerWheel, maxNotchesPerWheel);
    // Three lines up become -3 steps and an axis value of -45. The largest value, 10000 times 15,
    // fits the 24.8 fixed-point format.
    zwlr_virtual_pointer_v1_axis_discrete(pointer.device, timestamp(), axis,
                                          wl_fixed_from_int(static_cast<int>(steps) * notchValue),
                                          static_cast<int32_t>(steps));
}

}  // namespace

Pointer* createPointer(Connection& connection) {
    auto* pointer = new Pointer;
    pointer->device = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(connection.pointers,
                                                                             connection.seat);
    return pointer;
}

void movePointer(Connection& connection, Pointer& pointer, Point at) {
    const Layout layout = outputLayout(connection);
    // Without a usable layout there is nothing to scale against, so no motion is sent and `placed`
    // keeps its earlier value.
    if (layout.width <= 0 || layout.height <= 0) return;
    zwlr_virtual_pointer_v1_motion_absolute(
        pointer.device, timestamp(), offset(at.x, layout.x, layout.width),
        offset(at.y, layout.y, layout.height), static_cast<uint32_t>(layout.width),
        static_cast<uint32_t>(layout.height));
    zwlr_virtual_pointer_v1_frame(pointer.device);
    pointer.placed = at;
}

void pressButton(Pointer& pointer, uint32_t button) {
    zwlr_virtual_pointer_v1_button(pointer.device, timestamp(), button,
                                   WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer.device);
    pointer.held.push_back(button);
}

void releaseButton(Pointer& pointer, uint32_t button) {
    zwlr_virtual_pointer_v1_button(pointer.device, timestamp(), button,
                                   WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer.device);
    // Only one entry goes per release, matching one press. A button that isn't in the list is
    // still sent as released.
    const auto held = std::find(pointer.held.begin(), pointer.held.end(), button);
    if (held != pointer.held.end()) pointer.held.erase(held);
}

void scrollWheels(Pointer& pointer, int32_t vertical, int32_t horizontal) {
    // The source describes the whole frame, so it is sent once for both wheels and before the
    // frame closes.
    zwlr_virtual_pointer_v1_axis_source(pointer.device, WL_POINTER_AXIS_SOURCE_WHEEL);
    notches(pointer, WL_POINTER_AXIS_VERTICAL_SCROLL, vertical);
    notches(pointer, WL_POINTER_AXIS_HORIZONTAL_SCROLL, horizontal);
    zwlr_virtual_pointer_v1_frame(pointer.device);
}

// Ends because each pass releases a button taken from the list, and releaseButton then removes one
// entry for it.
void releaseAll(Pointer& pointer) {
    while (!pointer.held.empty()) releaseButton(pointer, pointer.held.back());
}

}  // namespace platform::wayland
