/*
 * Runs the helper and the probes as child processes and talks to both by sending one line and
 * reading one back: JSON requests go to the helper, bare command words to a probe, and both answer
 * in JSON. A test starts the two, after which findProbe works out where the probe's window lies
 * and keeps it in originX_ and originY_. The header's at() and request() add that origin to window
 * coordinates, so they aim correctly only once findProbe has returned true.
 */
#include "desktop_fixture.h"

#include "start_again.h"

using nlohmann::json;

namespace probe_events {

json only(const json& events, const std::string& kind) {
    json kept = json::array();
    for (const json& event : events) {
        if (event[0] == kind) kept.push_back(event);
    }
    return kept;
}

json arrival(const json& events) {
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if ((*event)[0] == "enter" || (*event)[0] == "motion") return {(*event)[1], (*event)[2]};
    }
    return nullptr;
}

// Matches the left-hand keys only, so Shift_R, for one, counts as an ordinary key. The event's
// second element must be a string, or the conversion throws.
bool isModifierKey(const json& event) {
    const std::string name = event[1];
    for (const char* modifier : {"Shift_L", "Control_L", "Alt_L", "Super_L"}) {
        if (name == modifier) return true;
    }
    return false;
}

}  // namespace probe_events

std::unique_ptr<support::ChildProcess> DesktopTest::startHelper() { return startHelper({}); }

std::unique_ptr<support::ChildProcess> DesktopTest::startHelper(
    const support::EnvironmentChanges& changes) {
    support::EnvironmentChanges environment = clientEnvironment();
    // Applied last, so a change replaces the client environment's value of the same name.
    for (const auto& [name, value] : changes) environment[name] = value;
    auto helper =
        std::make_unique<support::ChildProcess>(std::vector<std::string>{HELPER_PATH}, environment);
    EXPECT_TRUE(helper->started());
    // Compares the whole reply line as text, so the order of its members and the version matter
    // too. A mismatch fails the test but still returns the helper.
    EXPECT_EQ(helper->ask(R"({"id":1,"cmd":"ping"})"), R"({"id":1,"ok":true,"version":1})");
    return helper;
}

json DesktopTest::ask(support::ChildProcess& helper, json request) {
    // The request is a copy, so the caller's stays without an id. One fixed number will do because
    // each reply is read before the next request goes out.
    request["id"] = 9;
    const auto reply = helper.ask(request.dump());
    // Without a reply the answer is null, which perform then reports as a mismatch with the
    // request's text.
    if (!reply) return nullptr;
    json answer = json::parse(*reply);
    EXPECT_EQ(answer["id"], 9) << request.dump();
    answer.erase("id");
    return answer;
}

void DesktopTest::perform(support::ChildProcess& helper, const json& request) {
    EXPECT_EQ(ask(helper, request), (json{{"ok", true}})) << request.dump();
}

std::unique_ptr<support::ChildProcess> DesktopTest::startProbe(const std::string& appId, bool onBus,
                                                               const std::string& program,
                                                               support::EnvironmentChanges more) {
    support::EnvironmentChanges environment = clientEnvironment();
    if (!onBus) environment["NO_AT_BRIDGE"] = "1";
    for (const auto& [name, value] : more) environment[name] = value;
    std::unique_ptr<support::ChildProcess> probe;
    // Each attempt replaces the probe of the one before. The quotes belong to the expected line,
    // which is a JSON string.
    const bool up = support::startAgainUntilUp("the probe " + appId, [&] {
        probe = std::make_unique<support::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", program, appId}, environment);
        return probe->readLine() == R"("ready")";
    });
    EXPECT_TRUE(up) << appId << " never said it was ready";
    return probe;
}

json DesktopTest::askProbe(support::ChildProcess& probe, const std::string& command) {
    const auto line = probe.ask(command);
    if (!line) return nullptr;
    return json::parse(*line);
}

json DesktopTest::pageText(support::ChildProcess& helper, support::ChildProcess& probe) {
    perform(helper, {{"cmd", "key"}, {"keys", "f9"}});
    return askProbe(probe, "text");
}

bool DesktopTest::findProbe(support::ChildProcess& helper, support::ChildProcess& probe) {
    // Drops what was recorded earlier, so that the first row's answer tells of that row alone.
    askProbe(probe, "events");
    // A sweep along each row of the screen tells the row the window's pointer area lies on, a
    // move to each point of it the first point in the area.
    for (int y = 40; y < 800; y += 40) {
        for (int x = 20; x < 1280; x += 40) perform(helper, {{"cmd", "move"}, {"x", x}, {"y", y}});
        const json swept = askProbe(probe, "events");
        if (!swept.is_array()) return false;
        if (swept.empty()) continue;
        // The sweep's events don't tell which move caused them, so the row is walked again with a
        // question after each move.
        for (int x = 20; x < 1280; x += 40) {
            perform(helper, {{"cmd", "move"}, {"x", x}, {"y", y}});
            const json events = askProbe(probe, "events");
            if (!events.is_array() || events.empty()) continue;
            const json& last = events.back();
            if (last[0] != "motion" && last[0] != "enter") continue;
            // If a move to x 420 is reported at 15.5 in the window, the origin is 404.5.
            originX_ = x - double(last[1]);
            originY_ = y - double(last[2]);
            return true;
        }
    }
    return false;
}
