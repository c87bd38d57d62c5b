// What "screens" and "pointer" answer on an X server: the monitors RandR describes and the
// pointer wherever any client put it.
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on

namespace {

using nlohmann::json;

class ScreensX11Test : public X11Test {
protected:
    json ask(support::ChildProcess& helper, const char* cmd) {
        const auto line = helper.ask(json{{"id", 4}, {"cmd", cmd}}.dump());
        return line ? json::parse(*line) : json();
    }
    void setMonitor(const std::string& name, const std::string& geometry) {
        const support::Run run =
            support::runToEnd({"/usr/bin/xrandr", "--setmonitor", name, geometry, "none"}, "",
                              support::onDisplay(server_->display()));
        ASSERT_EQ(run.status, 0) << "xrandr --setmonitor " << name;
    }
};

json screen(double x, double y, double width, double height, bool primary) {
    return {{"x", x},           {"y", y},     {"width", width},
            {"height", height}, {"scale", 1}, {"primary", primary}};
}

TEST_F(ScreensX11Test, TheWholeScreenWithoutMonitorsOfItsOwn) {
    auto helper = startHelper();
    EXPECT_EQ(ask(*helper, "screens")["screens"], json::array({screen(0, 0, 1280, 1024, true)}));
}

TEST_F(ScreensX11Test, MonitorsSideBySideThePrimaryFirst) {
    setMonitor("left", "640/170x1024/270+0+0");
    setMonitor("*right", "640/170x1024/270+640+0");  // "*" makes it the primary one
    auto helper = startHelper();
    EXPECT_EQ(ask(*helper, "screens")["screens"],
              json::array({screen(640, 0, 640, 1024, true), screen(0, 0, 640, 1024, false)}));
}

TEST_F(ScreensX11Test, PointerIsWhereverAnyClientPutIt) {
    auto helper = startHelper();
    perform(*helper, {{"cmd", "move"}, {"x", 300.4}, {"y", 200}});
    const json here = ask(*helper, "pointer");
    EXPECT_EQ(here, (json{{"id", 4}, {"ok", true}, {"x", 300}, {"y", 200}}));
    XWarpPointer(display_, 0, DefaultRootWindow(display_), 0, 0, 0, 0, 17, 1000);
    XSync(display_, False);
    const json there = ask(*helper, "pointer");
    EXPECT_EQ(there["x"], 17);
    EXPECT_EQ(there["y"], 1000);
}

}  // namespace
