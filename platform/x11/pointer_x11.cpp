/*
 * Turns mouse and wheel requests into XTEST events on the source's display. postMouse reduces the
 * point to whole pixels, brings the pointer there, then presses or releases the button through
 * pressButton and releaseButton; postScroll turns scrolling into clicks of the wheel buttons. Both
 * end with XSync, so the server has processed the requests when they return.
 */
#include "platform/x11/pointer_x11.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>

#include "platform/x11/display_x11.h"
#include "platform/x11/held_x11.h"

namespace platform {

namespace {

constexpr unsigned leftButton = 1;
constexpr unsigned rightButton = 3;
// X has no wheel event in its core protocol: each notch is a click of one of these buttons.
constexpr unsigned wheelUp = 4, wheelDown = 5, wheelLeft = 6, wheelRight = 7;

void moveTo(EventSource& source, int x, int y) {
    // Screen -1 means the screen the pointer is on now.
    XTestFakeMotionEvent(source.display, -1, x, y, CurrentTime);
}

// A button event happens where the pointer is; it moves there first if it is not already, as a
// press at a point would. The pointer already there gets no motion, so a click posts none.
void moveIfElsewhere(EventSource& source, int x, int y) {
    Window root = None, child = None;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    const bool known = XQueryPointer(source.display, DefaultRootWindow(source.display), &root,
                                     &child, &rootX, &rootY, &winX, &winY, &mask);
    // An unknown place means the pointer is on another screen, whose coordinates cannot be
    // compared, so it moves.
    if (!known || rootX != x || rootY != y) moveTo(source, x, y);
}

void notches(EventSource& source, int32_t lines, unsigned positive, unsigned negative) {
    const unsigned button = lines > 0 ? positive : negative;
    // Negated as 64 bits: the lowest 32-bit value has no 32-bit opposite.
    const int64_t count = std::min<int64_t>(std::abs(int64_t{lines}), maxNotchesPerWheel);
    // For lines = -3 this is three clicks of `negative`; for 0 there are none.
    for (int64_t i = 0; i < count; ++i) {
        pressButton(source, button);
        releaseButton(source, button);
    }
}

}  // namespace

int clampCoordinate(double value) {
    // NaN passes through clamp unchanged and has no int value, so it is caught first. Otherwise
    // 2.5 gives 3 and 40000 gives 32767, the top of X's signed 16-bit coordinates.
    if (std::isnan(value)) return 0;
    const double rounded = std::round(std::clamp(value, -32768.0, 32767.0));
    return static_cast<int>(rounded);
}

void postMouse(EventSource& source, MouseType type, Point at) {
    const int x = clampCoordinate(at.x);
    const int y = clampCoordinate(at.y);
    switch (type) {
        case MouseType::moved:
        case MouseType::leftDragged:
            moveTo(source, x, y);
            break;
        case MouseType::leftDown:
            moveIfElsewhere(source, x, y);
            pressButton(source, leftButton);
            break;
        case MouseType::leftUp:
            moveIfElsewhere(source, x, y);
            releaseButton(source, leftButton);
            break;
        case MouseType::rightDown:
            moveIfElsewhere(source, x, y);
            pressButton(source, rightButton);
            break;
        case MouseType::rightUp:
            moveIfElsewhere(source, x, y);
            releaseButton(source, rightButton);
            break;
    }
    XSync(source.display, False);
}

void postScroll(EventSource& source, int32_t vertical, int32_t horizontal) {
    // Positive amounts scroll up and left, negative ones down and right.
    notches(source, vertical, wheelUp, wheelDown);
    notches(source, horizontal, wheelLeft, wheelRight);
    XSync(source.display, False);
}

}  // namespace platform
