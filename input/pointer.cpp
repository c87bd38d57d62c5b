#include "input/pointer.h"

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
};

constexpr ButtonEvents leftButton{MouseButton::left, MouseType::leftDown, MouseType::leftUp};
constexpr ButtonEvents rightButton{MouseButton::right, MouseType::rightDown, MouseType::rightUp};

}  // namespace

void click(Point at, const std::string& button, int64_t count) {
    const ButtonEvents& b = button == "right" ? rightButton : leftButton;
    mouse(MouseType::moved, at, b.button);
    platform::sleepMicroseconds(settleAfterMove);
    const int64_t clicks = count < 2 ? 1 : count > 3 ? 3 : count;
    for (int64_t i = 1; i <= clicks; ++i) {
        mouse(b.down, at, b.button, i);
        platform::sleepMicroseconds(pressHold);
        mouse(b.up, at, b.button, i);
        platform::sleepMicroseconds(betweenClicks);
    }
    platform::deliverPosted();
}

void drag(Point from, Point to) {
    mouse(MouseType::moved, from, MouseButton::left);
    platform::sleepMicroseconds(settleBeforeDrag);
    mouse(MouseType::leftDown, from, MouseButton::left);
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    for (int i = 1; i <= dragSteps; ++i) {
        const double t = i / static_cast<double>(dragSteps);
        mouse(MouseType::leftDragged, {dx * t + from.x, dy * t + from.y}, MouseButton::left);
        platform::sleepMicroseconds(dragStep);
    }
    // The end point exactly, not the last step point, which rounding may set apart from it.
    mouse(MouseType::leftUp, to, MouseButton::left);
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
