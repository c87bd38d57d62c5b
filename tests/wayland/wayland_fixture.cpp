/*
 * Gives each test its own sway session and starts the helper, the GTK probe and the rival input
 * method with that session's client environment, so SetUp must have filled session_ before any of
 * them starts. The processes belong to the caller. Requests and replies are single JSON lines, and
 * the waits poll those replies or a trace file until they show the expected state.
 */
#include "wayland_fixture.h"

#include <fstream>
#include <sstream>

#include "start_again.h"
#include "wait_until.h"

using nlohmann::json;

void WaylandTest::SetUp() {
    if (!support::SwaySession::available()) GTEST_SKIP() << "sway is not installed";
    session_ = std::make_unique<support::SwaySession>();
    ASSERT_TRUE(session_->running());
}

// Runs after a skipped SetUp too, when session_ is still null and reset does nothing.
void WaylandTest::TearDown() { session_.reset(); }

std::unique_ptr<support::ChildProcess> WaylandTest::startHelper(
    const support::EnvironmentChanges& extra) {
    support::EnvironmentChanges environment = session_->clientEnvironment();
    // Assigning through the index lets the caller's value replace the session's for the same name.
    for (const auto& [name, value] : extra) environment[name] = value;
    auto helper =
        std::make_unique<support::ChildProcess>(std::vector<std::string>{HELPER_PATH}, environment);
    EXPECT_TRUE(helper->started());
    EXPECT_EQ(helper->ask(R"({"id":1,"cmd":"ping"})"), R"({"id":1,"ok":true,"version":1})");
    return helper;
}

json WaylandTest::ask(support::ChildProcess& helper, json request) {
    request["id"] = 9;
    const auto reply = helper.ask(request.dump());
    // A null here makes the comparison in perform fail instead of throwing.
    if (!reply) return nullptr;
    json answer = json::parse(*reply);
    EXPECT_EQ(answer["id"], 9) << request.dump();
    answer.erase("id");
    return answer;
}

void WaylandTest::perform(support::ChildProcess& helper, const json& request) {
    EXPECT_EQ(ask(helper, request), (json{{"ok", true}})) << request.dump();
}

std::unique_ptr<support::ChildProcess> WaylandTest::startProbe(const std::string& appId,
                                                               bool onBus) {
    support::EnvironmentChanges environment = session_->clientEnvironment();
    // Off the bus, GTK's accessibility bridge must not go looking for one: a bus it started
    // would be one the helper finds.
    if (!onBus) environment["NO_AT_BRIDGE"] = "1";
    std::unique_ptr<support::ChildProcess> probe;
    const bool up = support::startAgainUntilUp("the GTK probe " + appId, [&] {
        // Each attempt replaces the probe of the one before. The quotes in the expected line
        // belong to it, as the probe writes JSON.
        probe = std::make_unique<support::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", WAYLAND_PROBE_PATH, appId}, environment);
        return probe->readLine() == R"("ready")";
    });
    EXPECT_TRUE(up) << appId << " never said it was ready";
    return probe;
}

json WaylandTest::askProbe(support::ChildProcess& probe, const std::string& command) {
    const auto line = probe.ask(command);
    if (!line) return nullptr;
    return json::parse(*line);
}

bool WaylandTest::waitForFocus(support::ChildProcess& probe) {
    return support::waitUntil([&] { return askProbe(probe, "active") == true; });
}

bool WaylandTest::waitForExactPlaces(support::ChildProcess& helper, support::ChildProcess& probe) {
    int x = 1;
    // The first move goes to (2, 3), the next to (3, 3), and so on until the newest event reports
    // the same point. A press is ruled out because its second element is the button, not x.
    return support::waitUntil([&] {
        // A point of its own each time, so that every move moves the pointer.
        ++x;
        perform(helper, {{"cmd", "move"}, {"x", x}, {"y", 3}});
        const json events = askProbe(probe, "events");
        return events.is_array() && !events.empty() && events.back()[0] != "press" &&
               events.back()[1] == x && events.back()[2] == 3;
    });
}

std::unique_ptr<support::ChildProcess> WaylandTest::startInputMethod() {
    auto method = std::make_unique<support::ChildProcess>(
        std::vector<std::string>{INPUT_METHOD_PROBE_PATH}, session_->clientEnvironment());
    EXPECT_TRUE(method->started());
    return method;
}

bool WaylandTest::traced(const std::string& trace, const std::string& line) {
    // A file that does not exist yet reads as empty text, so polling may begin before the helper
    // has written anything.
    std::ifstream file{trace};
    std::stringstream text;
    text << file.rdbuf();
    return text.str().find(line) != std::string::npos;
}

bool WaylandTest::waitForInputMethodGivenBack(const std::string& trace) {
    // The whole trace is searched, so a line from an earlier handing back also satisfies this
    // wait.
    return support::waitUntil([&] { return traced(trace, "wayland input method: given back"); });
}
