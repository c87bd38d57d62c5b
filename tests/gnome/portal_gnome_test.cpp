// The desktop portal's road on GNOME Shell: the helper on a session bus where mutter's own
// interface is not, only xdg-desktop-portal with a test backend that asks as the user's dialog
// would (and counts each time it asks), then drives the shell's remote-desktop session. Nothing
// is asked before "promptAccessibility"; input arrives in a GTK window once the user approved;
// a refused dialog leaves the helper untrusted. The portal here (interface version 1) keeps no
// consent between sessions, so each run asks once; where the portal keeps it (version 2, stood
// in for by the test's script, as this system's portal is older) the restore token it gives is
// kept for the user alone and starts the next run's session without asking. Where mutter's own
// interface is on the bus but refuses, the portal serves as well.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gnome_fixture.h"
#include "scratch_folder.h"
#include "start_again.h"
#include "wait_until.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json only(const json& events, const std::string& kind) {
    json kept = json::array();
    for (const json& event : events) {
        if (event[0] == kind) kept.push_back(event);
    }
    return kept;
}

class PortalGnomeTest : public GnomeTest {
protected:
    void SetUp() override {
        if (access("/usr/libexec/xdg-desktop-portal", X_OK) != 0) {
            GTEST_SKIP() << "xdg-desktop-portal is not installed";
        }
        GnomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        int attempt = 0;
        const bool up = support::startAgainUntilUp("the portal", [&] {
            portal_ = std::make_unique<support::ChildProcess>(
                portalCommand(folder_ / ("portal-" + std::to_string(++attempt))),
                session_->clientEnvironment());
            const auto line = portal_->readLine();
            if (!line) return false;
            const json ready = json::parse(*line);
            if (!ready["bus"].is_string()) return false;
            bus_ = ready["bus"];
            return true;
        });
        ASSERT_TRUE(up);
    }
    void TearDown() override {
        if (portal_) portal_->finish();
        portal_.reset();
        GnomeTest::TearDown();
    }

    // The helper where only the portal is on the bus, with a state folder of the test's.
    std::unique_ptr<support::ChildProcess> startPortalHelper() {
        return startHelper(
            {{"DBUS_SESSION_BUS_ADDRESS", bus_}, {"XDG_STATE_HOME", (folder_ / "state").string()}});
    }
    json askPortal(const std::string& command) {
        const auto line = portal_->ask(command);
        return line ? json::parse(*line) : json(nullptr);
    }
    json trusted(support::ChildProcess& helper, const char* cmd) {
        return ask(helper, {{"cmd", cmd}})["accessibility"];
    }
    json at(double x, double y) const { return {{"x", originX_ + x}, {"y", originY_ + y}}; }

    std::vector<std::string> portalCommand(const fs::path& folder) const {
        std::vector<std::string> argv = {"/usr/bin/python3", PORTAL_BACKEND, folder.string()};
        if (standIn_) argv.push_back("--version-2");
        if (mutterRefuses_) argv.push_back("--mutter-refuses");
        return argv;
    }
    fs::path tokenPath() const { return folder_ / "state/input-helper/portal-restore-token"; }
    std::string keptToken() const {
        std::ifstream in(tokenPath());
        std::string token;
        std::getline(in, token);
        return token;
    }

    support::ScratchFolder folder_;
    std::unique_ptr<support::ChildProcess> portal_;
    std::string bus_;
    bool standIn_ = false;
    bool mutterRefuses_ = false;
};

TEST_F(PortalGnomeTest, AsksOnceAtThePromptThenInputArrivesInAGtkWindow) {
    auto probe = startProbe("org.example.PortalProbe");
    auto helper = startPortalHelper();

    // Before the prompt nothing asks the user, and nothing of a text arrives.
    EXPECT_EQ(trusted(*helper, "perms"), false);
    EXPECT_EQ(ask(*helper, {{"cmd", "type"}, {"text", "lost"}}),
              (json{{"ok", false}, {"error", "text could not be typed"}}));
    EXPECT_EQ(askPortal("asks"), 0);

    EXPECT_EQ(trusted(*helper, "promptAccessibility"), true);
    EXPECT_EQ(askPortal("asks"), 1);
    // Keyboard and pointer, and every monitor for the pointer's places; no persistence asked of
    // a portal that refuses it for remote desktops.
    const json options = askPortal("options");
    EXPECT_EQ(options["SelectDevices"]["types"], 3);
    EXPECT_FALSE(options["SelectDevices"].contains("persist_mode")) << options.dump();
    EXPECT_EQ(options["SelectSources"]["types"], 1);
    EXPECT_EQ(options["SelectSources"]["multiple"], true);
    EXPECT_EQ(trusted(*helper, "perms"), true);
    EXPECT_EQ(trusted(*helper, "promptAccessibility"), true);
    EXPECT_EQ(askPortal("asks"), 1);

    ASSERT_TRUE(focusProbe(*helper, *probe));
    ASSERT_TRUE(findProbe(*helper, *probe));
    for (const auto& [x, y] : {std::pair{200.0, 150.0}, {210.5, 170.5}}) {
        json move = at(x, y);
        move["cmd"] = "move";
        perform(*helper, move);
        const json motions = only(askProbe(*probe, "events"), "motion");
        ASSERT_FALSE(motions.empty()) << x << "," << y;
        EXPECT_EQ(motions.back(), (json{"motion", x, y}));
    }
    json click = at(100, 40);
    click["cmd"] = "click";
    click["count"] = 2;
    perform(*helper, click);
    json events = askProbe(*probe, "events");
    EXPECT_EQ(only(events, "press"), (json{{"press", 1, 1, 100.0, 40.0},
                                           {"press", 1, 1, 100.0, 40.0},
                                           {"press", 1, 2, 100.0, 40.0}}));
    EXPECT_EQ(only(events, "release").size(), 2u);

    json drag = at(100, 100);
    drag["cmd"] = "drag";
    drag["x2"] = originX_ + 280;
    drag["y2"] = originY_ + 200;
    perform(*helper, drag);
    events = askProbe(*probe, "events");
    EXPECT_EQ(only(events, "press"), (json{{"press", 1, 1, 100.0, 100.0}}));
    EXPECT_EQ(only(events, "release"), (json{{"release", 1, 280.0, 200.0}}));

    perform(*helper, {{"cmd", "scroll"}, {"x", originX_ + 100}, {"y", originY_ + 100}, {"dy", 1}});
    EXPECT_FALSE(only(askProbe(*probe, "events"), "scroll").empty());

    perform(*helper, {{"cmd", "key"}, {"keys", "ctrl+shift+t"}});
    json keys = only(askProbe(*probe, "events"), "key");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), (json{"key", "T", {"shift", "ctrl"}}));

    // Outside the layout too: the helper's engine on the shell's IBus commits what no key types.
    askProbe(*probe, "text");
    const std::string text = "Portal: Привет, 你好 🙂!";
    perform(*helper, {{"cmd", "type"}, {"text", text}});
    EXPECT_EQ(askProbe(*probe, "text"), text);
    EXPECT_EQ(helper->finish(), 0);

    // The next run's session is asked for anew: this portal keeps no consent, and the helper
    // keeps no token for it.
    auto next = startPortalHelper();
    EXPECT_EQ(trusted(*next, "perms"), false);
    EXPECT_EQ(askPortal("asks"), 1);
    EXPECT_EQ(trusted(*next, "promptAccessibility"), true);
    EXPECT_EQ(askPortal("asks"), 2);
    EXPECT_FALSE(fs::exists(tokenPath()));
    EXPECT_EQ(next->finish(), 0);
}

TEST_F(PortalGnomeTest, ARefusedDialogLeavesTheHelperUntrustedUntilApproved) {
    auto probe = startProbe("org.example.PortalProbe");
    auto helper = startPortalHelper();
    EXPECT_EQ(askPortal("refuse"), true);
    EXPECT_EQ(trusted(*helper, "promptAccessibility"), false);
    EXPECT_EQ(askPortal("asks"), 1);
    // Refused is refused: the events ask no one again, and nothing of them arrives.
    EXPECT_EQ(trusted(*helper, "perms"), false);
    EXPECT_EQ(ask(*helper, {{"cmd", "type"}, {"text", "x"}}),
              (json{{"ok", false}, {"error", "text could not be typed"}}));
    perform(*helper, {{"cmd", "key"}, {"keys", "escape"}});
    EXPECT_EQ(askPortal("asks"), 1);
    EXPECT_EQ(askProbe(*probe, "active"), false);

    // The user changes their mind at the next prompt.
    EXPECT_EQ(askPortal("approve"), true);
    EXPECT_EQ(trusted(*helper, "promptAccessibility"), true);
    EXPECT_EQ(askPortal("asks"), 2);
    ASSERT_TRUE(focusProbe(*helper, *probe));
    askProbe(*probe, "text");
    perform(*helper, {{"cmd", "type"}, {"text", "ok да"}});
    EXPECT_EQ(askProbe(*probe, "text"), "ok да");
    EXPECT_EQ(helper->finish(), 0);
}

// A helper killed in the middle of a drag cannot release the button itself: the portal closes
// the session of a client that left, and mutter releases what that session held.
TEST_F(PortalGnomeTest, AKilledHelpersSessionEndsWithNothingHeld) {
    auto probe = startProbe("org.example.PortalProbe");
    auto helper = startPortalHelper();
    EXPECT_EQ(trusted(*helper, "promptAccessibility"), true);
    ASSERT_TRUE(focusProbe(*helper, *probe));
    ASSERT_TRUE(findProbe(*helper, *probe));
    json drag = at(100, 100);
    drag["cmd"] = "drag";
    drag["id"] = 2;
    drag["x2"] = originX_ + 280;
    drag["y2"] = originY_ + 200;
    helper->writeLine(drag.dump());
    // Past the press, inside the 240 ms of steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const int status = helper->kill(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    json events = json::array();
    support::waitUntil([&] {
        const json more = askProbe(*probe, "events");
        if (more.is_array()) events.insert(events.end(), more.begin(), more.end());
        return !only(events, "release").empty();
    });
    EXPECT_EQ(only(events, "press").size(), 1u) << events.dump();
    EXPECT_EQ(only(events, "release").size(), 1u) << events.dump();
}

// mutter's own interface on the bus, refusing the helper a session: the portal's road serves,
// and the helper is trusted once the user grants it, though mutter and its compositor's missing
// virtual devices each turned it away first.
class RefusingMutterGnomeTest : public PortalGnomeTest {
protected:
    RefusingMutterGnomeTest() { mutterRefuses_ = true; }
};

TEST_F(RefusingMutterGnomeTest, ThePortalServesWhereMutterRefuses) {
    auto probe = startProbe("org.example.PortalProbe");
    auto helper = startPortalHelper();
    EXPECT_EQ(trusted(*helper, "perms"), false);
    EXPECT_EQ(askPortal("asks"), 0);
    EXPECT_EQ(trusted(*helper, "promptAccessibility"), true);
    EXPECT_EQ(askPortal("asks"), 1);
    EXPECT_EQ(trusted(*helper, "perms"), true);
    ASSERT_TRUE(focusProbe(*helper, *probe));
    askProbe(*probe, "text");
    perform(*helper, {{"cmd", "type"}, {"text", "refused, 然后"}});
    EXPECT_EQ(askProbe(*probe, "text"), "refused, 然后");
    EXPECT_EQ(helper->finish(), 0);
}

// The portal's version 2: consent kept between runs by the restore token.
class PortalTokenGnomeTest : public PortalGnomeTest {
protected:
    PortalTokenGnomeTest() { standIn_ = true; }
    // Types into the probe and answers what arrived.
    json typed(support::ChildProcess& helper, support::ChildProcess& probe,
               const std::string& text) {
        askProbe(probe, "text");
        perform(helper, {{"cmd", "type"}, {"text", text}});
        return askProbe(probe, "text");
    }
};

TEST_F(PortalTokenGnomeTest, TheKeptTokenStartsTheNextRunWithoutAsking) {
    auto probe = startProbe("org.example.PortalProbe");
    auto first = startPortalHelper();
    EXPECT_EQ(trusted(*first, "perms"), false);
    EXPECT_EQ(askPortal("asks"), 0);
    EXPECT_EQ(trusted(*first, "promptAccessibility"), true);
    EXPECT_EQ(askPortal("asks"), 1);
    EXPECT_EQ(askPortal("options")["SelectDevices"]["persist_mode"], 2);
    EXPECT_FALSE(askPortal("options")["SelectDevices"].contains("restore_token"));
    json tokens = askPortal("tokens");
    ASSERT_EQ(tokens["handed"].size(), 1u);
    EXPECT_EQ(keptToken(), tokens["handed"][0]);
    struct stat status {};
    ASSERT_EQ(stat(tokenPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_TRUE(focusProbe(*first, *probe));
    EXPECT_EQ(typed(*first, *probe, "first Ж"), "first Ж");
    EXPECT_EQ(first->finish(), 0);

    // The next run: trusted at once, asked nothing, its session started by the kept token, whose
    // successor replaces it.
    auto second = startPortalHelper();
    EXPECT_EQ(trusted(*second, "perms"), true);
    EXPECT_EQ(askPortal("asks"), 1);
    EXPECT_EQ(askPortal("options")["SelectDevices"]["restore_token"], tokens["handed"][0]);
    tokens = askPortal("tokens");
    ASSERT_EQ(tokens["handed"].size(), 2u);
    EXPECT_EQ(keptToken(), tokens["handed"][1]);
    // The shell leaves no window active once the last run's session ended.
    ASSERT_TRUE(focusProbe(*second, *probe));
    EXPECT_EQ(typed(*second, *probe, "second ж"), "second ж");
    EXPECT_EQ(second->finish(), 0);

    // A run whose first request is an event (the key that focuses the probe) starts its session
    // by the token as well.
    auto third = startPortalHelper();
    ASSERT_TRUE(focusProbe(*third, *probe));
    EXPECT_EQ(typed(*third, *probe, "third"), "third");
    EXPECT_EQ(askPortal("asks"), 1);
    EXPECT_EQ(third->finish(), 0);
}

// A token the portal no longer knows (revoked, or from another portal) starts no session by
// itself: the portal asks the user anew, and the token of that answer replaces it; one the user
// then refuses is dropped, and nothing asks again until the prompt.
TEST_F(PortalTokenGnomeTest, AStaleTokenIsAskedAnewAndDroppedWhenRefused) {
    auto probe = startProbe("org.example.PortalProbe");
    fs::create_directories(tokenPath().parent_path());
    std::ofstream(tokenPath()) << "0000-revoked\n";

    auto first = startPortalHelper();
    EXPECT_EQ(trusted(*first, "perms"), true);
    EXPECT_EQ(askPortal("asks"), 1);
    EXPECT_EQ(askPortal("options")["SelectDevices"]["restore_token"], "0000-revoked");
    const json tokens = askPortal("tokens");
    ASSERT_EQ(tokens["handed"].size(), 1u);
    EXPECT_EQ(keptToken(), tokens["handed"][0]);
    EXPECT_EQ(first->finish(), 0);

    std::ofstream(tokenPath()) << "0000-revoked\n";
    EXPECT_EQ(askPortal("refuse"), true);
    auto second = startPortalHelper();
    EXPECT_EQ(trusted(*second, "perms"), false);
    EXPECT_EQ(askPortal("asks"), 2);
    EXPECT_FALSE(fs::exists(tokenPath()));
    EXPECT_EQ(trusted(*second, "perms"), false);
    EXPECT_EQ(ask(*second, {{"cmd", "type"}, {"text", "x"}}),
              (json{{"ok", false}, {"error", "text could not be typed"}}));
    EXPECT_EQ(askPortal("asks"), 2);
    EXPECT_EQ(second->finish(), 0);
}

}  // namespace
