#include "input/pointer.h"

#include "input/hang_up.h"
#include "input/modifiers.h"
#include "input/post.h"
#include "platform/events.h"
#include "platform/sleep.h"

namespace input {

using platform::MouseButton;
using platform::MouseType;
using platform::Point;

namespace {

// The pauses give the system (and toolkits counting clicks by time) a steady rhythm.
constexpr uint32_t settleAfterMove = 30000;
constexpr uint32_t betweenClicks = 60000;
constexpr uint32_t settleBeforeDrag = 40000;
constexpr uint32_t dragStep = 12000;
constexpr int dragSteps = 20;

struct ButtonEvents {
    MouseButton button;
    MouseType down;
    MouseType up;
    MouseType dragged;
};

constexpr ButtonEvents leftButton{MouseButton::left, MouseType::leftDown, MouseType::leftUp,
                                  MouseType::leftDragged};
constexpr ButtonEvents rightButton{MouseButton::right, MouseType::rightDown, MouseType::rightUp,
                                   MouseType::rightDragged};
constexpr ButtonEvents middleButton{MouseButton::center, MouseType::otherDown, MouseType::otherUp,
                                    MouseType::otherDragged};

const ButtonEvents& clickButton(const std::string& name) {
    if (name == "right") return rightButton;
    if (name == "middle") return middleButton;
    return leftButton;
}

}  // namespace

void click(Point at, const std::string& button, int64_t count, uint64_t flags) {
    const ButtonEvents& b = clickButton(button);
    holdModifiers(flags, true);
    mouse(MouseType::moved, at, b.button, 1, flags);
    platform::sleepMicroseconds(settleAfterMove);
    const int64_t clicks = count < 2 ? 1 : count > 3 ? 3 : count;
    bool stopped = false;
    for (int64_t i = 1; i <= clicks; ++i) {
        if (i > 1 && parentHungUp()) {  // each click has let go of its button
            stopped = true;
            break;
        }
        mouse(b.down, at, b.button, i, flags);
        platform::sleepMicroseconds(pressHold);
        mouse(b.up, at, b.button, i, flags);
        platform::sleepMicroseconds(betweenClicks);
    }
    holdModifiers(flags, false);
    // With the parent gone nobody waits for the reply, nor for the events to arrive.
    if (!stopped) platform::deliverPosted();
}

void drag(Point from, Point to, const std::string& button, uint64_t flags) {
    // Only the middle button is chosen by name: a drag has always been the left button's.
    const ButtonEvents& b = button == "middle" ? middleButton : leftButton;
    holdModifiers(flags, true);
    mouse(MouseType::moved, from, b.button, 1, flags);
    platform::sleepMicroseconds(settleBeforeDrag);
    mouse(b.down, from, b.button, 1, flags);
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    Point at = from;
    for (int i = 1; i <= dragSteps; ++i) {
        if (i > 1 && parentHungUp()) {
            // Let go where the pointer is, and of the modifiers: carrying on to the end would
            // finish a drop that nobody is left to want.
            mouse(b.up, at, b.button, 1, flags);
            holdModifiers(flags, false);
            return;
        }
        const double t = i / static_cast<double>(dragSteps);
        at = {dx * t + from.x, dy * t + from.y};
        mouse(b.dragged, at, b.button, 1, flags);
        platform::sleepMicroseconds(dragStep);
    }
    // The end point exactly, not the last step point, which rounding may set apart from it.
    mouse(b.up, to, b.button, 1, flags);
    holdModifiers(flags, false);
    platform::deliverPosted();
}

void scroll(Point at, int32_t dx, int32_t dy) {
    mouse(MouseType::moved, at, MouseButton::left);
    platform::sleepMicroseconds(settleAfterMove);
    platform::EventPtr event{platform::createScrollEvent(source, dy, dx, 0)};
    post(event.get());
    platform::deliverPosted();
}

}  // namespace input
