#include "platform/x11/input/pointer_x11.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>

#include "platform/x11/coordinates_x11.h"
#include "platform/x11/input/display_x11.h"
#include "platform/x11/input/held_x11.h"

namespace platform::x11 {

namespace {

constexpr unsigned leftButton = 1;
constexpr unsigned middleButton = 2;
constexpr unsigned rightButton = 3;
constexpr unsigned wheelUp = 4, wheelDown = 5, wheelLeft = 6, wheelRight = 7;

void moveTo(EventSource& source, PointerPlace place) {
    XTestFakeMotionEvent(source.display, -1, place.x, place.y, CurrentTime);
    source.placed = place;
}

// A button event happens where the pointer is; it moves there first if it is not already, as a
// press at a point would. The pointer already there gets no motion, so a click posts none. Where
// this helper's own last motion put it, it is taken to be still there: asking the server would
// cost a round trip for every press and release.
void moveIfElsewhere(EventSource& source, PointerPlace place) {
    if (source.placed == place) return;
    Window root = None, child = None;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    const bool known = XQueryPointer(source.display, DefaultRootWindow(source.display), &root,
                                     &child, &rootX, &rootY, &winX, &winY, &mask);
    if (!known || rootX != place.x || rootY != place.y) moveTo(source, place);
    source.placed = place;
}

void notches(EventSource& source, int32_t lines, unsigned positive, unsigned negative) {
    const unsigned button = lines > 0 ? positive : negative;
    // Negated as 64 bits: the lowest 32-bit value has no 32-bit opposite.
    const int64_t count = std::min<int64_t>(std::abs(int64_t{lines}), maxNotchesPerWheel);
    for (int64_t i = 0; i < count; ++i) {
        pressButton(source, button);
        releaseButton(source, button);
    }
}

}  // namespace

void postMotion(EventSource& source, Point at) {
    moveTo(source, {rootCoordinate(at.x), rootCoordinate(at.y)});
    XSync(source.display, False);
}

void postButton(EventSource& source, MouseButton button, bool down, Point at) {
    moveIfElsewhere(source, {rootCoordinate(at.x), rootCoordinate(at.y)});
    const unsigned number = button == MouseButton::right    ? rightButton
                            : button == MouseButton::center ? middleButton
                                                            : leftButton;
    if (down) {
        pressButton(source, number);
    } else {
        releaseButton(source, number);
    }
    XSync(source.display, False);
}

void postScroll(EventSource& source, int32_t vertical, int32_t horizontal) {
    notches(source, vertical, wheelUp, wheelDown);
    notches(source, horizontal, wheelLeft, wheelRight);
    XSync(source.display, False);
}

}  // namespace platform::x11
