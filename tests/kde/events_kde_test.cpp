// What the helper's events make arrive in a GTK window on KWin, through its fake input: pointer
// motion in the layout's logical pixels, clicks counted by the toolkit, drags, both scroll axes,
// key combinations by the character on the user's layout; nothing left pressed when the helper is
// ended; and no fake input where no desktop entry grants it.
#include <algorithm>
#include <csignal>
#include <thread>
#include <utility>

#include "kde_fixture.h"

namespace {

using nlohmann::json;
using probe_events::arrival;
using probe_events::isModifierKey;
using probe_events::only;

class PointerKdeTest : public KdeTest {};

TEST_F(PointerKdeTest, MoveClickScrollAndDragArriveWhereSent) {
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*probe));
    ASSERT_TRUE(findProbe(*helper, *probe));

    // KWin 5.27 puts its pointer on whole logical pixels: a point between them arrives at the
    // nearest.
    const struct {
        double x, y, arrivedX, arrivedY;
    } moves[] = {{200, 150, 200, 150}, {210.5, 170.5, 211, 171}, {100.25, 120.75, 100, 121},
                 {5, 290, 5, 290}};
    for (const auto& m : moves) {
        perform(*helper, request("move", m.x, m.y));
        EXPECT_EQ(arrival(askProbe(*probe, "events")), (json{m.arrivedX, m.arrivedY}))
            << m.x << "," << m.y;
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

    // Up and left are the negative directions of GTK's deltas; a line is one wheel notch.
    const struct {
        int dx, dy;
        double gtkDx, gtkDy;
    } scrolls[] = {{0, 2, 0, -3}, {0, -1, 0, 1.5}, {1, 0, -1.5, 0}, {-2, 0, 3, 0}};
    for (const auto& c : scrolls) {
        perform(*helper, request("scroll", 100, 100, {{"dx", c.dx}, {"dy", c.dy}}));
        double dx = 0, dy = 0;
        for (const json& s : only(askProbe(*probe, "events"), "scroll")) {
            dx += double(s[1]);
            dy += double(s[2]);
        }
        EXPECT_EQ(dx, c.gtkDx) << c.dx << "," << c.dy;
        EXPECT_EQ(dy, c.gtkDy) << c.dx << "," << c.dy;
    }

    json drag = at(100, 100);
    drag["cmd"] = "drag";
    drag["x2"] = originX_ + 280;
    drag["y2"] = originY_ + 200;
    perform(*helper, drag);
    const json events = askProbe(*probe, "events");
    ASSERT_FALSE(only(events, "press").empty());
    EXPECT_EQ(only(events, "press")[0], (json{"press", 1, 1, 100.0, 100.0}));
    ASSERT_GT(only(events, "motion").size(), 2u);
    EXPECT_EQ(only(events, "motion").back(), (json{"motion", 280.0, 200.0}));
    EXPECT_EQ(only(events, "release"), (json{{"release", 1, 280.0, 200.0}}));
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(PointerKdeTest, ASignalMidDragReleasesTheButton) {
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*probe));
    ASSERT_TRUE(findProbe(*helper, *probe));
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
    EXPECT_EQ(only(events, "press").size(), 1u) << events.dump();
    EXPECT_EQ(only(events, "release").size(), 1u) << events.dump();
}

// The one virtual output in logical pixels, and the pointer where the helper put it: KWin tells
// a client nothing of where the pointer is.
TEST_F(PointerKdeTest, ScreensAreTheOutputsAndThePointerIsWhereItWasPut) {
    auto helper = startHelper();
    EXPECT_EQ(ask(*helper, {{"cmd", "screens"}})["screens"],
              json::array({json{{"x", 0}, {"y", 0}, {"width", 1280}, {"height", 800},
                                {"scale", 1}, {"primary", true}}}));
    perform(*helper, {{"cmd", "move"}, {"x", 321}, {"y", 123}});
    EXPECT_EQ(ask(*helper, {{"cmd", "pointer"}}), (json{{"ok", true}, {"x", 321}, {"y", 123}}));
    EXPECT_EQ(helper->finish(), 0);
}

struct KeyCase {
    const char* keys;
    json key;
};

class KeysKdeTest : public KdeTest {
public:
    using KdeTest::askProbe;
    using KdeTest::perform;
};

void expectKeys(KeysKdeTest& test, support::ChildProcess& helper, support::ChildProcess& probe,
                std::initializer_list<KeyCase> cases) {
    for (const KeyCase& c : cases) {
        test.perform(helper, {{"cmd", "key"}, {"keys", c.keys}});
        json keys = only(test.askProbe(probe, "events"), "key");
        keys.erase(std::remove_if(keys.begin(), keys.end(), isModifierKey), keys.end());
        EXPECT_EQ(keys, json::array({c.key})) << c.keys;
    }
}

TEST_F(KeysKdeTest, CombinationArrivesAsItsKeyWithItsModifiers) {
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*probe));
    expectKeys(*this, *helper, *probe,
               {
                   {"ctrl+shift+t", {"key", "T", {"shift", "ctrl"}}},
                   {"ctrl+a", {"key", "a", {"ctrl"}}},
                   {"alt+fn+;", {"key", "semicolon", {"alt"}}},
                   {"shift+=", {"key", "plus", {"shift"}}},
                   {"return", {"key", "Return", json::array()}},
                   {"forwarddelete", {"key", "Delete", json::array()}},
                   {"f12", {"key", "F12", json::array()}},
                   {"left", {"key", "Left", json::array()}},
                   {"b", {"key", "b", json::array()}},
               });
    EXPECT_EQ(helper->finish(), 0);
}

// On a German layout Z and Y change places: "ctrl+z" is the key that types z there, the one a US
// keyboard has Y on.
class GermanKeysKdeTest : public KeysKdeTest {
protected:
    support::KdeSession::Options sessionOptions() const override { return {true, "de"}; }
};

TEST_F(GermanKeysKdeTest, CombinationNamesTheCharacterOnTheUsersLayout) {
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*probe));
    expectKeys(*this, *helper, *probe,
               {
                   {"ctrl+z", {"key", "z", {"ctrl"}}},
                   {"y", {"key", "y", json::array()}},
                   {"shift+y", {"key", "Y", {"shift"}}},
               });
    EXPECT_EQ(helper->finish(), 0);
}

// Without the desktop entry KWin lists no fake input to the helper, which then has nothing to
// post through: it says so rather than posting to nobody.
class UngrantedKdeTest : public KdeTest {
protected:
    support::KdeSession::Options sessionOptions() const override { return {false, "us"}; }
};

TEST_F(UngrantedKdeTest, WithoutTheDesktopEntryTheHelperIsNotTrusted) {
    auto helper = startHelper();
    EXPECT_EQ(ask(*helper, {{"cmd", "perms"}}), (json{{"ok", true}, {"accessibility", false}}));
    EXPECT_EQ(helper->finish(), 0);
}

}  // namespace
