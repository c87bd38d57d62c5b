// What the helper's events make arrive in a GTK window on GNOME Shell, through mutter's
// remote-desktop session: pointer motion in the layout's logical pixels, clicks counted by the
// toolkit, drags, both scroll axes, key combinations with their modifiers; and nothing left
// pressed when the helper is ended.
#include <algorithm>
#include <csignal>
#include <thread>
#include <utility>

#include "gnome_fixture.h"

namespace {

using nlohmann::json;

using probe_events::arrival;
using probe_events::isModifierKey;
using probe_events::only;

class PointerGnomeTest : public GnomeTest {};

TEST_F(PointerGnomeTest, MoveClickAndDragArriveWhereSent) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*helper, *probe));
    ASSERT_TRUE(findProbe(*helper, *probe));

    for (const auto& [x, y] : {std::pair{200.0, 150.0}, {210.5, 170.5}, {5.0, 290.0}}) {
        perform(*helper, request("move", x, y));
        EXPECT_EQ(arrival(askProbe(*probe, "events")), (json{x, y})) << x << "," << y;
    }

    // Each click at a point of its own, far enough from the last for GTK to count afresh.
    const struct {
        int count;
        const char* button;
        json presses;
    } clicks[] = {
        {1, "left", {{"press", 1, 1, 40.0, 40.0}}},
        {2,
         "left",
         {{"press", 1, 1, 100.0, 40.0},
          {"press", 1, 1, 100.0, 40.0},
          {"press", 1, 2, 100.0, 40.0}}},
        {3,
         "left",
         {{"press", 1, 1, 160.0, 40.0},
          {"press", 1, 1, 160.0, 40.0},
          {"press", 1, 2, 160.0, 40.0},
          {"press", 1, 1, 160.0, 40.0},
          {"press", 1, 3, 160.0, 40.0}}},
        {1, "right", {{"press", 3, 1, 220.0, 40.0}}},
        {1, "middle", {{"press", 2, 1, 280.0, 40.0}}},
    };
    double x = 40;
    for (const auto& c : clicks) {
        perform(*helper, request("click", x, 40, {{"count", c.count}, {"button", c.button}}));
        const json events = askProbe(*probe, "events");
        EXPECT_EQ(only(events, "press"), c.presses) << c.count << " " << c.button;
        EXPECT_EQ(only(events, "release").size(), std::size_t(c.count)) << c.count;
        x += 60;
    }

    json drag = at(100, 100);
    drag["cmd"] = "drag";
    drag["x2"] = originX_ + 280;
    drag["y2"] = originY_ + 200;
    perform(*helper, drag);
    const json events = askProbe(*probe, "events");
    ASSERT_FALSE(only(events, "press").empty());
    EXPECT_EQ(only(events, "press")[0], (json{"press", 1, 1, 100.0, 100.0}));
    ASSERT_FALSE(only(events, "motion").empty());
    EXPECT_EQ(only(events, "motion").back(), (json{"motion", 280.0, 200.0}));
    EXPECT_EQ(only(events, "release"), (json{{"release", 1, 280.0, 200.0}}));
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(PointerGnomeTest, ScrollTurnsEachWheelItsOwnWayAndASignalReleasesADrag) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*helper, *probe));
    ASSERT_TRUE(findProbe(*helper, *probe));
    // Up and left are the negative directions of GTK's deltas.
    const struct {
        int dx, dy;
        bool up, left;
    } cases[] = {
        {0, 2, true, false}, {0, -1, false, false}, {1, 0, false, true}, {-2, 0, false, false}};
    for (const auto& c : cases) {
        perform(*helper, request("scroll", 100, 100, {{"dx", c.dx}, {"dy", c.dy}}));
        const json scrolls = only(askProbe(*probe, "events"), "scroll");
        ASSERT_FALSE(scrolls.empty()) << c.dx << "," << c.dy;
        double dx = 0, dy = 0;
        for (const json& s : scrolls) {
            dx += double(s[1]);
            dy += double(s[2]);
        }
        if (c.dy) EXPECT_EQ(dy < 0, c.up) << c.dx << "," << c.dy << " " << scrolls.dump();
        if (c.dx) EXPECT_EQ(dx < 0, c.left) << c.dx << "," << c.dy << " " << scrolls.dump();
        EXPECT_EQ(dx == 0, c.dx == 0) << scrolls.dump();
        EXPECT_EQ(dy == 0, c.dy == 0) << scrolls.dump();
    }
    json drag = at(100, 100);
    drag["cmd"] = "drag";
    drag["id"] = 2;
    drag["x2"] = originX_ + 280;
    drag["y2"] = originY_ + 200;
    helper->writeLine(drag.dump());
    // Past the press, inside the 240 ms of steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const int status = helper->kill(SIGTERM);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    const json events = askProbe(*probe, "events");
    EXPECT_EQ(only(events, "press").size(), 1u);
    EXPECT_EQ(only(events, "release").size(), 1u);
}

// The one virtual monitor in logical pixels, and the pointer where the helper put it: mutter
// tells a remote-desktop session nothing of where the pointer is.
TEST_F(PointerGnomeTest, ScreensAreTheMonitorsAndThePointerIsWhereItWasPut) {
    auto helper = startHelper();
    EXPECT_EQ(ask(*helper, {{"cmd", "screens"}})["screens"],
              json::array({json{{"x", 0}, {"y", 0}, {"width", 1280}, {"height", 800},
                                {"scale", 1}, {"primary", true}}}));
    perform(*helper, {{"cmd", "move"}, {"x", 321}, {"y", 123}});
    EXPECT_EQ(ask(*helper, {{"cmd", "pointer"}}), (json{{"ok", true}, {"x", 321}, {"y", 123}}));
    EXPECT_EQ(helper->finish(), 0);
}

class KeysGnomeTest : public GnomeTest {};

TEST_F(KeysGnomeTest, CombinationArrivesAsItsKeyWithItsModifiers) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*helper, *probe));
    // GNOME Shell keeps Super and Super-combinations for itself.
    const struct {
        const char* keys;
        json key;
    } cases[] = {
        {"ctrl+shift+t", {"key", "T", {"shift", "ctrl"}}},
        {"ctrl+a", {"key", "a", {"ctrl"}}},
        {"alt+fn+;", {"key", "semicolon", {"alt"}}},
        {"shift+=", {"key", "plus", {"shift"}}},
        {"return", {"key", "Return", json::array()}},
        {"forwarddelete", {"key", "Delete", json::array()}},
        {"f12", {"key", "F12", json::array()}},
        {"left", {"key", "Left", json::array()}},
    };
    for (const auto& c : cases) {
        perform(*helper, {{"cmd", "key"}, {"keys", c.keys}});
        json keys = only(askProbe(*probe, "events"), "key");
        keys.erase(std::remove_if(keys.begin(), keys.end(), isModifierKey), keys.end());
        EXPECT_EQ(keys, json::array({c.key})) << c.keys;
    }
    perform(*helper, {{"cmd", "key"}, {"keys", "b"}});
    EXPECT_EQ(only(askProbe(*probe, "events"), "key"), (json{{"key", "b", json::array()}}));
    EXPECT_EQ(helper->finish(), 0);
}

}  // namespace
