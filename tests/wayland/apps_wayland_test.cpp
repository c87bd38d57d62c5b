// The application commands on a Wayland compositor: the running applications from the
// compositor's toplevel windows with their owners from sway, the active one, activation,
// launching a desktop entry, the hit test over two windows, trust, and the secure focus on the
// accessibility bus.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "scratch_folder.h"
#include "start_again.h"
#include "wait_until.h"
#include "wayland_fixture.h"

namespace {

using nlohmann::json;

class AppsWaylandTest : public WaylandTest {
protected:
    void SetUp() override {
        WaylandTest::SetUp();
        if (IsSkipped()) return;
        // Desktop entries of the test's own, and none of the system's.
        std::filesystem::create_directories(data_ / "home/applications");
        std::filesystem::create_directories(data_ / "system");
        entry("org.example.First", "First Probe", "org.example.First");
        entry("org.example.Launched", "Launched Probe", "org.example.Launched");
        entries_ = {{"XDG_DATA_HOME", (data_ / "home").string()},
                    {"XDG_DATA_DIRS", (data_ / "system").string()}};
    }

    void entry(const std::string& id, const std::string& name, const std::string& appId) {
        std::ofstream(data_ / "home/applications" / (id + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=/usr/bin/python3 "
            << WAYLAND_PROBE_PATH << " " << appId << " stays\n";
    }

    json app(support::ChildProcess& helper, const json& request) {
        return ask(helper, request)["app"];
    }

    support::ScratchFolder data_;
    support::EnvironmentChanges entries_;
};

TEST_F(AppsWaylandTest, ListsActivatesAndHitTestsTheWindowsOwners) {
    auto first = startProbe("org.example.First");
    auto second = startProbe("org.example.Second");
    auto helper = startHelper(entries_);
    // sway tiles the two side by side, the newer one focused.
    const json firstApp = {{"name", "First Probe"},
                           {"bundleId", "org.example.First"},
                           {"pid", first->pid()},
                           {"active", false}};
    const json secondApp = {
        {"name", "org.example.Second"}, {"bundleId", ""}, {"pid", second->pid()}, {"active", true}};
    EXPECT_EQ(ask(*helper, {{"cmd", "apps"}}),
              (json{{"ok", true}, {"apps", {firstApp, secondApp}}}));
    EXPECT_EQ(app(*helper, {{"cmd", "frontmost"}}), secondApp);
    EXPECT_EQ(ask(*helper, {{"cmd", "perms"}}), (json{{"ok", true}, {"accessibility", true}}));

    const struct {
        double x, y;
        json want;
    } points[] = {
        {320, 400, firstApp},
        {960, 400, secondApp},
        {639, 0, firstApp},
        {640, 799, secondApp},
        // Where there is no window the hit test fails, and the answer is the frontmost.
        {1280, 400, secondApp},
        {-1, 400, secondApp},
    };
    for (const auto& p : points) {
        EXPECT_EQ(app(*helper, {{"cmd", "appAt"}, {"x", p.x}, {"y", p.y}}), p.want)
            << p.x << "," << p.y;
    }

    // A running application is activated: its window becomes the active one.
    EXPECT_EQ(ask(*helper, {{"cmd", "open"}, {"name", "first probe"}})["app"]["pid"], first->pid());
    EXPECT_TRUE(support::waitUntil([&] { return askProbe(*first, "active") == true; }));
    json nowFirst = firstApp;
    nowFirst["active"] = true;
    EXPECT_EQ(app(*helper, {{"cmd", "frontmost"}}), nowFirst);
    EXPECT_EQ(askProbe(*second, "active"), false);
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(AppsWaylandTest, OpenLaunchesADesktopEntryWhoseWindowComesUp) {
    auto helper = startHelper(entries_);
    EXPECT_EQ(ask(*helper, {{"cmd", "open"}, {"name", "org.example.Launched"}}),
              (json{{"ok", true},
                    {"app", {{"name", "Launched Probe"}, {"bundleId", "org.example.Launched"}}}}));
    json launched;
    EXPECT_TRUE(support::waitUntil([&] {
        launched = app(*helper, {{"cmd", "frontmost"}});
        return launched.value("bundleId", "") == "org.example.Launched";
    }));
    EXPECT_EQ(launched["name"], "Launched Probe");
    EXPECT_EQ(launched["active"], true);
    // Now it runs, "open" finds it running instead of launching it again.
    EXPECT_EQ(app(*helper, {{"cmd", "open"}, {"name", "launched probe"}})["pid"], launched["pid"]);
    if (launched["pid"].is_number() && launched["pid"] > 0)
        kill(launched["pid"].get<int>(), SIGTERM);
    EXPECT_EQ(helper->finish(), 0);
}

// How long a probe may take to join the accessibility bus: its bus and registry start on demand,
// which takes seconds on a loaded machine.
constexpr std::chrono::seconds joinsTheBus{30};

// A session bus of the test's own, for the probes and the helper started while it is set: the
// accessibility bus starts on it.
class SessionBus {
public:
    // The accessibility bus launcher puts its socket in the runtime folder, or in the home
    // folder's cache: each test's bus gets folders of its own under `folder`, or the buses of
    // tests running side by side would take each other's place.
    explicit SessionBus(const std::filesystem::path& folder) {
        support::startAgainUntilUp("the session bus", [&] {
            bus_ = std::make_unique<support::ChildProcess>(
                std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                         "--print-address=1"},
                privateFolders(folder));
            const std::optional<std::string> address = bus_->readLine();
            if (!address) return false;
            setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
            return true;
        });
    }
    ~SessionBus() { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    bool running() const { return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

private:
    static support::EnvironmentChanges privateFolders(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder / "runtime");
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        return {{"XDG_RUNTIME_DIR", (folder / "runtime").string()}, {"HOME", folder.string()}};
    }

    std::unique_ptr<support::ChildProcess> bus_;
};

TEST_F(AppsWaylandTest, WithoutSwayTheOwnersComeFromTheAccessibilityBus) {
    SessionBus bus{data_ / "bus"};
    ASSERT_TRUE(bus.running());
    auto probe = startProbe("org.example.First", true);
    support::EnvironmentChanges withoutSway = entries_;
    withoutSway["SWAYSOCK"] = std::nullopt;
    auto helper = startHelper(withoutSway);
    const json want = {{"ok", true},
                       {"apps",
                        {{{"name", "First Probe"},
                          {"bundleId", "org.example.First"},
                          {"pid", probe->pid()},
                          {"active", true}}}}};
    // The probe joins the bus on its own time.
    EXPECT_TRUE(support::waitUntil(
        [&] {
            return ask(*helper, {{"cmd", "apps"}}) == want;
        },
        joinsTheBus));
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(AppsWaylandTest, SecureFocusFollowsAPasswordEntryOnTheAccessibilityBus) {
    SessionBus bus{data_ / "bus"};
    ASSERT_TRUE(bus.running());
    auto probe = startProbe("org.example.Secret", true);
    // What the helper saw of the bus, for a failure to show.
    const std::string trace = (data_ / "trace").string();
    auto helper = startHelper({{"INPUT_HELPER_TRACE", trace}});
    ASSERT_TRUE(waitForFocus(*probe));
    const json secure = {{"ok", true}, {"secure", true}};
    const json notSecure = {{"ok", true}, {"secure", false}};

    // The probe joins the bus on its own time, and tells it of a focus change on its own time
    // too; the answer follows the focus.
    for (const auto& [entry, want] : {std::pair{"password", secure},
                                      {"plain", notSecure},
                                      {"password", secure},
                                      {"plain", notSecure}}) {
        EXPECT_EQ(askProbe(*probe, std::string("focus ") + entry), "ok");
        EXPECT_TRUE(support::waitUntil(
            [&, &want = want] {
                return ask(*helper, {{"cmd", "secureFocus"}}) == want;
            },
            joinsTheBus))
            << entry << "\n"
            << support::runToEnd({"/usr/bin/tail", "-4", trace}, "").out;
    }
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(AppsWaylandTest, ALostCompositorLeavesNothingRunningAndEveryCommandAnswered) {
    auto probe = startProbe("org.example.First");
    auto helper = startHelper(entries_);
    EXPECT_EQ(app(*helper, {{"cmd", "frontmost"}})["pid"], probe->pid());

    session_.reset();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ask(*helper, {{"cmd", "apps"}}), (json{{"ok", true}, {"apps", json::array()}}));
        EXPECT_EQ(app(*helper, {{"cmd", "frontmost"}}), json::object());
        EXPECT_EQ(app(*helper, {{"cmd", "appAt"}, {"x", 100}, {"y", 100}}), json::object());
        EXPECT_EQ(ask(*helper, {{"cmd", "perms"}}), (json{{"ok", true}, {"accessibility", false}}));
        perform(*helper, {{"cmd", "click"}, {"x", 100}, {"y", 100}});
        // Nothing reached anyone: the text is not reported typed.
        EXPECT_EQ(ask(*helper, {{"cmd", "type"}, {"text", "gone \u65e5"}}),
                  (json{{"ok", false}, {"error", "text could not be typed"}}));
        perform(*helper, {{"cmd", "key"}, {"keys", "ctrl+a"}});
    }
    EXPECT_EQ(helper->finish(), 0);
}

}  // namespace
