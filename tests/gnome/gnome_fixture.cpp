#include "gnome_fixture.h"

#include "start_again.h"
#include "wait_until.h"

using nlohmann::json;

void GnomeTest::SetUp() {
    if (!support::GnomeSession::available()) GTEST_SKIP() << "gnome-shell is not installed";
    session_ = std::make_unique<support::GnomeSession>();
    ASSERT_TRUE(session_->running());
}

void GnomeTest::TearDown() { session_.reset(); }

std::unique_ptr<support::ChildProcess> GnomeTest::startHelper() { return startHelper({}); }

std::unique_ptr<support::ChildProcess> GnomeTest::startHelper(
    const support::EnvironmentChanges& changes) {
    support::EnvironmentChanges environment = session_->clientEnvironment();
    for (const auto& [name, value] : changes) environment[name] = value;
    auto helper =
        std::make_unique<support::ChildProcess>(std::vector<std::string>{HELPER_PATH}, environment);
    EXPECT_TRUE(helper->started());
    EXPECT_EQ(helper->ask(R"({"id":1,"cmd":"ping"})"), R"({"id":1,"ok":true,"version":1})");
    return helper;
}

json GnomeTest::ask(support::ChildProcess& helper, json request) {
    request["id"] = 9;
    const auto reply = helper.ask(request.dump());
    if (!reply) return nullptr;
    json answer = json::parse(*reply);
    EXPECT_EQ(answer["id"], 9) << request.dump();
    answer.erase("id");
    return answer;
}

void GnomeTest::perform(support::ChildProcess& helper, const json& request) {
    EXPECT_EQ(ask(helper, request), (json{{"ok", true}})) << request.dump();
}

std::unique_ptr<support::ChildProcess> GnomeTest::startProbe(const std::string& appId, bool onBus,
                                                             const std::string& program) {
    support::EnvironmentChanges environment = session_->clientEnvironment();
    if (!onBus) environment["NO_AT_BRIDGE"] = "1";
    std::unique_ptr<support::ChildProcess> probe;
    const bool up = support::startAgainUntilUp("the probe " + appId, [&] {
        probe = std::make_unique<support::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", program, appId}, environment);
        return probe->readLine() == R"("ready")";
    });
    EXPECT_TRUE(up) << appId << " never said it was ready";
    return probe;
}

json GnomeTest::askProbe(support::ChildProcess& probe, const std::string& command) {
    const auto line = probe.ask(command);
    if (!line) return nullptr;
    return json::parse(*line);
}

bool GnomeTest::focusProbe(support::ChildProcess& helper, support::ChildProcess& probe,
                           bool events) {
    // GNOME Shell starts in its overview, which Escape leaves; and a window mapped since the last
    // input gets the focus only once a key comes (seen: a probe stayed inactive until then), as
    // when the user starts typing.
    perform(helper, {{"cmd", "key"}, {"keys", "escape"}});
    const bool focused = support::waitUntil([&] { return askProbe(probe, "active") == true; });
    // The Escape is the test's own doing.
    if (events) askProbe(probe, "events");
    return focused;
}

bool GnomeTest::findProbe(support::ChildProcess& helper, support::ChildProcess& probe) {
    askProbe(probe, "events");
    // The shell places a new window itself: a sweep along each row of the screen tells the row
    // the window's pointer area lies on, a move to each point of it the first point in the area.
    for (int y = 40; y < 800; y += 40) {
        for (int x = 20; x < 1280; x += 40) perform(helper, {{"cmd", "move"}, {"x", x}, {"y", y}});
        const json swept = askProbe(probe, "events");
        if (!swept.is_array()) return false;
        if (swept.empty()) continue;
        for (int x = 20; x < 1280; x += 40) {
            perform(helper, {{"cmd", "move"}, {"x", x}, {"y", y}});
            const json events = askProbe(probe, "events");
            if (!events.is_array() || events.empty()) continue;
            const json& last = events.back();
            if (last[0] != "motion" && last[0] != "enter") continue;
            originX_ = x - double(last[1]);
            originY_ = y - double(last[2]);
            return true;
        }
    }
    return false;
}
