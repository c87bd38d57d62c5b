// What "screens", "pointer", modified and middle clicks give on a Wayland compositor: outputs in
// logical pixels with their scale, the helper's own last pointer place, and modifiers as a GTK
// window sees them during a click.
#include "wait_until.h"
#include "wayland_fixture.h"

namespace {

using nlohmann::json;

class ScreensWaylandTest : public WaylandTest {};

json screen(double x, double y, double width, double height, double scale, bool primary) {
    return {{"x", x},           {"y", y},         {"width", width},
            {"height", height}, {"scale", scale}, {"primary", primary}};
}

TEST_F(ScreensWaylandTest, OutputsInLogicalPixelsWithTheirScale) {
    // A second output beside the first, scaled by one and a half.
    session_ = std::make_unique<support::SwaySession>(
        "output HEADLESS-2 resolution 1200x900 position 1280 0 scale 1.5\n");
    ASSERT_TRUE(session_->running());
    const support::Run created =
        support::runToEnd({"/usr/bin/swaymsg", "-s", session_->swaySocket(), "create_output"}, "");
    ASSERT_EQ(created.status, 0) << created.out;
    auto helper = startHelper();
    json screens;
    // The new output reaches the helper's connection once sway has placed it.
    EXPECT_TRUE(support::waitUntil([&] {
        screens = ask(*helper, {{"cmd", "screens"}})["screens"];
        return screens.size() == 2 && screens[1]["x"] == 1280;
    })) << screens.dump();
    EXPECT_EQ(screens, json::array({screen(0, 0, 1280, 800, 1, true),
                                    screen(1280, 0, 800, 600, 1.5, false)}));
}

TEST_F(ScreensWaylandTest, PointerIsWhereTheHelperLastPutIt) {
    auto helper = startHelper();
    EXPECT_EQ(ask(*helper, {{"cmd", "pointer"}}), (json{{"ok", true}, {"x", 0}, {"y", 0}}));
    perform(*helper, {{"cmd", "move"}, {"x", 321}, {"y", 123}});
    EXPECT_EQ(ask(*helper, {{"cmd", "pointer"}}), (json{{"ok", true}, {"x", 321}, {"y", 123}}));
}

TEST_F(ScreensWaylandTest, ModifiedAndMiddleClicksAsGtkSeesThem) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(waitForExactPlaces(*helper, *probe));
    askProbe(*probe, "events");
    perform(*helper, {{"cmd", "click"}, {"x", 40}, {"y", 30}, {"modifiers", "shift+ctrl"}});
    perform(*helper, {{"cmd", "click"}, {"x", 40}, {"y", 30}, {"button", "middle"}});
    json presses = json::array();
    for (const json& event : askProbe(*probe, "events")) {
        if (event[0] == "press" || event[0] == "held") presses.push_back(event);
    }
    EXPECT_EQ(presses, json::parse(R"([["press",1,1,40,30],["held",["shift","ctrl"]],)"
                                   R"(["press",2,1,40,30]])"));
}

}  // namespace
