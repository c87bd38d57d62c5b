// A parent that has gone while a long command runs: the command stops at its next chunk, click
// or step, lets go of what it holds, and the helper ends with its input still open.
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on
#include <sys/wait.h>

#include <cmath>
#include <functional>

#include "record_observer.h"
#include "text_window.h"
#include "wait_until.h"

namespace {

using nlohmann::json;

class HangUpX11Test : public X11Test {
protected:
    // The pointer buttons any device holds down, as the server's button mask.
    unsigned buttonsDown() {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy,
                      &mask);
        return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
    }
};

// The reader of the replies is gone before the request is read, so each command stops at its
// first check: after the first click, the first drag step (with Shift held), the first chunk of
// text.
TEST_F(HangUpX11Test, ALongCommandStopsAtItsFirstCheckAndNothingStaysHeld) {
    std::string text;
    // Half of it outside the keymap, so that spare keycodes are lent while it is typed.
    for (int i = 0; i < 1500; ++i) text += "x\u0436";
    std::string firstChunk;
    for (int i = 0; i < 8; ++i) firstChunk += "x\u0436";  // 16 UTF-16 units
    struct Case {
        const char* what;
        json request;
        std::vector<DeviceEvent> pointerEvents;  // ButtonPress, ButtonRelease, MotionNotify
        std::string typed;
    };
    const double t = 1 / 20.0;
    const Case cases[] = {
        {"click",
         {{"cmd", "click"}, {"x", 200}, {"y", 150}, {"count", 3}},
         {{MotionNotify, 0, 200, 150}, {ButtonPress, 1, 200, 150}, {ButtonRelease, 1, 200, 150}},
         ""},
        {"drag",
         {{"cmd", "drag"}, {"x", 10}, {"y", 20}, {"x2", 210}, {"y2", 121}, {"modifiers", "shift"}},
         {{MotionNotify, 0, 10, 20},
          {ButtonPress, 1, 10, 20},
          {MotionNotify, 0, static_cast<int>(std::lround(200 * t + 10)),
           static_cast<int>(std::lround(101 * t + 20))},
          {ButtonRelease, 1, static_cast<int>(std::lround(200 * t + 10)),
           static_cast<int>(std::lround(101 * t + 20))}},
         ""},
        {"type", {{"cmd", "type"}, {"text", text}}, {}, firstChunk},
    };
    const std::string before = keymap();
    TextWindow window{server_->display()};
    ASSERT_TRUE(window.ready());
    for (const Case& c : cases) {
        auto helper = startHelper();
        perform(*helper, {{"cmd", "move"}, {"x", 600}, {"y", 600}});
        RecordObserver record{server_->display()};
        ASSERT_TRUE(record.recording());
        const std::size_t start = window.text().size();
        helper->closeOutput();
        ASSERT_TRUE(helper->write(c.request.dump() + "\n")) << c.what;
        EXPECT_TRUE(support::waitUntil([&] { return helper->exited(); })) << c.what;
        const int status = helper->kill(SIGKILL);  // only if it is still there
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
        std::vector<DeviceEvent> events = record.stop();
        std::erase_if(events, [](const DeviceEvent& e) {
            return e.type == KeyPress || e.type == KeyRelease;
        });
        EXPECT_EQ(events, c.pointerEvents) << c.what;
        window.settle();
        EXPECT_EQ(window.text().substr(start), c.typed) << c.what;
        EXPECT_EQ(buttonsDown(), 0u) << c.what;
        EXPECT_EQ(keysDown(), std::vector<int>{}) << c.what;
        EXPECT_EQ(keymap(), before) << c.what << ": a spare keycode is left bound";
    }
}

}  // namespace
