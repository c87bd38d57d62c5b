// What "move", "click", "drag" and "scroll" post, as the server's RECORD stream and a GTK window
// see it.
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>

#include "record_observer.h"
#include "wait_until.h"

namespace {

using nlohmann::json;

std::vector<DeviceEvent> without(int type, std::vector<DeviceEvent> events) {
    std::erase_if(events, [&](const DeviceEvent& e) { return e.type == type; });
    return events;
}

class PointerX11Test : public X11Test {};

TEST_F(PointerX11Test, MoveLandsOnTheRoundedPointHeldToTheScreen) {
    struct Case {
        double x, y;
        std::pair<int, int> want;
    };
    const Case cases[] = {
        {321.4, 654.6, {321, 655}},
        {0.5, 1023.49, {1, 1023}},
        {-50, -7, {0, 0}},
        {1e12, -1e12, {1279, 0}},
    };
    auto helper = startHelper();
    for (const Case& c : cases) {
        perform(*helper, {{"cmd", "move"}, {"x", c.x}, {"y", c.y}});
        EXPECT_EQ(pointer(), c.want) << c.x << "," << c.y;
    }
}

// A parent that has gone can no longer be told what happened: the helper stops at the first reply
// it cannot write, and ends by itself while its input is still open.
TEST_F(PointerX11Test, NothingIsPerformedAfterAReplyCannotBeWritten) {
    auto helper = startHelper();
    perform(*helper, {{"cmd", "move"}, {"x", 10}, {"y", 10}});
    helper->closeOutput();
    std::string moves;
    for (int x = 101; x <= 150; ++x)
        moves += json{{"cmd", "move"}, {"x", x}, {"y", 20}}.dump() + "\n";
    helper->write(moves);  // false once the helper has gone, which is no fault here
    EXPECT_TRUE(support::waitUntil([&] { return helper->exited(); }));
    // The first move was performed before its reply failed; none after it.
    EXPECT_EQ(pointer(), std::make_pair(101, 20));
    const int status = helper->finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A parent may start the helper with standard streams closed. None of them may then become the
// display connection: replies written into it would corrupt the X stream, and requests read
// from it would never end. A closed stream is /dev/null, so the moves still happen and the
// helper ends at the end of its input, or at once when it has none.
TEST_F(PointerX11Test, StandardStreamsStartedClosedAreNeverTheDisplayConnection) {
    struct Case {
        const char* closing;  // the shell's redirections before the helper starts
        bool input;           // whether requests can be written to it
    };
    const Case cases[] = {
        {">&-", true},
        {"2>&- >&-", true},
        {"<&-", false},
        {"<&- >&- 2>&-", false},
    };
    int x = 100;
    for (const Case& c : cases) {
        perform(*startHelper(), {{"cmd", "move"}, {"x", 10}, {"y", 10}});
        ++x;
        support::ChildProcess helper{
            {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.closing, HELPER_PATH},
            support::onDisplay(server_->display())};
        ASSERT_TRUE(helper.started());
        if (c.input) helper.writeLine(json{{"cmd", "move"}, {"x", x}, {"y", 30}}.dump());
        helper.closeInput();
        EXPECT_TRUE(support::waitUntil([&] { return helper.exited(); })) << c.closing;
        const int status = helper.kill(SIGKILL);  // only if it is still there
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.closing;
        EXPECT_EQ(pointer(), c.input ? std::make_pair(x, 30) : std::make_pair(10, 10)) << c.closing;
    }
}

TEST_F(PointerX11Test, ClickPressesAndReleasesTheChosenButtonAtThePoint) {
    struct Case {
        std::string button;
        int count;
        int want;  // X button
        int clicks;
    };
    const Case cases[] = {
        {"left", 1, 1, 1}, {"right", 1, 3, 1}, {"Right", 2, 1, 2}, {"right", 7, 3, 3}};
    auto helper = startHelper();
    for (const Case& c : cases) {
        RecordObserver record{server_->display()};
        ASSERT_TRUE(record.recording());
        perform(
            *helper,
            {{"cmd", "click"}, {"x", 200}, {"y", 150}, {"button", c.button}, {"count", c.count}});
        std::vector<DeviceEvent> want;
        for (int i = 0; i < c.clicks; ++i) {
            want.push_back({ButtonPress, c.want, 200, 150});
            want.push_back({ButtonRelease, c.want, 200, 150});
        }
        EXPECT_EQ(without(MotionNotify, record.stop()), want) << c.button << " " << c.count;
        EXPECT_EQ(pointer(), std::make_pair(200, 150));
    }
}

TEST_F(PointerX11Test, GtkSeesDoubleAndTripleClicks) {
    auto probe = startProbe();
    auto helper = startHelper();
    // Far apart, so that one click does not count towards the next.
    perform(*helper, {{"cmd", "click"}, {"x", 100}, {"y", 100}, {"count", 2}});
    EXPECT_EQ(askProbe(*probe, "presses"), json::parse("[[1,1],[1,1],[1,2]]"));
    perform(*helper, {{"cmd", "click"}, {"x", 400}, {"y", 100}, {"count", 3}});
    EXPECT_EQ(askProbe(*probe, "presses"), json::parse("[[1,1],[1,1],[1,2],[1,1],[1,3]]"));
}

TEST_F(PointerX11Test, DragHoldsTheButtonThroughTwentyMotions) {
    auto helper = startHelper();
    perform(*helper, {{"cmd", "move"}, {"x", 600}, {"y", 600}});
    RecordObserver record{server_->display()};
    ASSERT_TRUE(record.recording());
    perform(*helper, {{"cmd", "drag"}, {"x", 10}, {"y", 20}, {"x2", 210}, {"y2", 121}});
    std::vector<DeviceEvent> want{{MotionNotify, 0, 10, 20}, {ButtonPress, 1, 10, 20}};
    for (int i = 1; i <= 20; ++i) {
        const double t = i / 20.0;
        want.push_back({MotionNotify, 0, static_cast<int>(std::lround(200 * t + 10)),
                        static_cast<int>(std::lround(101 * t + 20))});
    }
    want.push_back({ButtonRelease, 1, 210, 121});
    EXPECT_EQ(record.stop(), want);
}

// A helper that starts while another is dragging leaves that drag's button alone, and releases
// it only once the helper that pressed it is gone.
TEST_F(PointerX11Test, StartUpReleasesOnlyTheButtonOfARunThatIsGone) {
    struct Case {
        const char* name;
        int signal;  // what happens to the dragging helper while the button is down
    };
    const Case cases[] = {{"stopped", SIGSTOP}, {"killed", SIGKILL}};
    for (const Case& c : cases) {
        auto dragging = startHelper();
        perform(*dragging, {{"cmd", "move"}, {"x", 600}, {"y", 600}});
        RecordObserver record{server_->display()};
        ASSERT_TRUE(record.recording());
        dragging->writeLine(
            json{{"id", 2}, {"cmd", "drag"}, {"x", 10}, {"y", 20}, {"x2", 210}, {"y2", 121}}
                .dump());
        ASSERT_TRUE(support::waitUntil([&] { return (buttons() & Button1Mask) != 0; })) << c.name;
        if (c.signal == SIGKILL) {
            dragging->kill(SIGKILL);
        } else {
            ::kill(dragging->pid(), c.signal);
        }
        auto next = startHelper();
        if (c.signal == SIGKILL) {
            EXPECT_EQ(buttons() & Button1Mask, 0u) << c.name;
        } else {
            EXPECT_NE(buttons() & Button1Mask, 0u) << c.name << ": the drag was broken";
            ::kill(dragging->pid(), SIGCONT);
            EXPECT_EQ(dragging->readLine(), R"({"id":2,"ok":true})") << c.name;
        }
        std::vector<DeviceEvent> releases = record.stop();
        std::erase_if(releases, [](const DeviceEvent& e) { return e.type != ButtonRelease; });
        ASSERT_EQ(releases.size(), 1u) << c.name;
        if (c.signal != SIGKILL) {
            // The drop lands where the drag ends, not where it was when the next helper started.
            EXPECT_EQ(releases[0], (DeviceEvent{ButtonRelease, 1, 210, 121})) << c.name;
        }
        next->finish();
        if (c.signal != SIGKILL) dragging->finish();
    }
}

TEST_F(PointerX11Test, ScrollPostsOneNotchPerLineOnTheWheelButtons) {
    struct Case {
        int dx, dy;
        std::vector<int> want;  // buttons pressed, in order
    };
    const Case cases[] = {
        {0, 3, {4, 4, 4}},
        {0, -2, {5, 5}},
        {2, 0, {6, 6}},
        {-1, 0, {7}},
        {1, -1, {5, 6}},
        {0, 0, {}},
        {0, 2147483647, std::vector<int>(1000, 4)},
        {-2147483647 - 1, 0, std::vector<int>(1000, 7)},
    };
    auto helper = startHelper();
    for (const Case& c : cases) {
        RecordObserver record{server_->display()};
        ASSERT_TRUE(record.recording());
        perform(*helper, {{"cmd", "scroll"}, {"x", 300}, {"y", 200}, {"dx", c.dx}, {"dy", c.dy}});
        std::vector<DeviceEvent> want;
        for (int button : c.want) {
            want.push_back({ButtonPress, button, 300, 200});
            want.push_back({ButtonRelease, button, 300, 200});
        }
        EXPECT_EQ(without(MotionNotify, record.stop()), want) << c.dx << "," << c.dy;
    }
}

// The buttons any device holds down, as the pointer's state mask shows them.
unsigned buttonsDown(Display* display) {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
    return mask & (Button1Mask | Button2Mask | Button3Mask);
}

TEST_F(PointerX11Test, ShiftExtendsAndCtrlAddsToAGtkListSelection) {
    auto probe = startProbe();
    auto helper = startHelper();
    // Rows of 40 pixels from y 400: rows 0, 2 and 4.
    perform(*helper, {{"cmd", "click"}, {"x", 100}, {"y", 420}});
    perform(*helper, {{"cmd", "click"}, {"x", 100}, {"y", 500}, {"modifiers", "shift"}});
    perform(*helper, {{"cmd", "click"}, {"x", 100}, {"y", 580}, {"modifiers", "ctrl"}});
    EXPECT_EQ(askProbe(*probe, "selected"), json::array({0, 1, 2, 4}));
    EXPECT_TRUE(keysDown().empty());
}

TEST_F(PointerX11Test, MiddleClickWithModifiersAsGtkSeesIt) {
    auto probe = startProbe();
    auto helper = startHelper();
    perform(
        *helper,
        {{"cmd", "click"}, {"x", 50}, {"y", 50}, {"button", "middle"}, {"modifiers", "cmd+alt"}});
    // The next click holds nothing.
    perform(*helper, {{"cmd", "click"}, {"x", 50}, {"y", 50}});
    EXPECT_EQ(askProbe(*probe, "held"), json::parse(R"([["alt","super"],[]])"));
    EXPECT_EQ(askProbe(*probe, "presses"), json::parse("[[2,1],[1,1]]"));
    EXPECT_TRUE(keysDown().empty());
}

TEST_F(PointerX11Test, ModifiersAndButtonsAreLetGoWhenTheHelperIsEndedMidDrag) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        auto helper = startHelper();
        helper->writeLine(json{
            {"id", 5},
            {"cmd", "drag"},
            {"x", 10},
            {"y", 10},
            {"x2", 400},
            {"y2", 300},
            {"modifiers",
             "shift+ctrl"}}.dump());
        ASSERT_TRUE(support::waitUntil([&] { return buttonsDown(display_) != 0; }))
            << "the drag's press, signal " << signal;
        ASSERT_FALSE(keysDown().empty());
        helper->kill(signal);
        // After SIGKILL the next helper lets go of what the killed one held.
        if (signal == SIGKILL) startHelper();
        EXPECT_TRUE(keysDown().empty()) << "signal " << signal;
        EXPECT_EQ(buttonsDown(display_), 0u) << "signal " << signal;
    }
}

}  // namespace
