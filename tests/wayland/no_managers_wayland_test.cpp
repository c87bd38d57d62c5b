// A Wayland session whose compositor offers neither virtual device: the helper cannot reach its
// applications, so it is not trusted, even with an X server (XWayland's part) answering; and
// every command is still answered.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "scratch_folder.h"
#include "x_server.h"

namespace {

using nlohmann::json;

// Starts one compositor process that serves both passes, then a fresh helper for each pass, and
// sends it the same requests one at a time with ids counted up from 1. A reply must carry the id
// of its request, so a late or doubled answer shows up at the next one. The two permission
// commands are compared as whole replies; for the others "ok" may be either value, since only the
// id is checked.
TEST(NoManagersWaylandTest, PermsIsFalseAndEveryCommandIsAnswered) {
    support::ScratchFolder folder;
    const std::string socket = (folder / "wayland-bare").string();
    support::ChildProcess compositor{{BARE_COMPOSITOR_PATH, socket}};
    // Holds the helper back until the compositor has announced itself on its output.
    ASSERT_EQ(compositor.readLine(), "ready");
    for (const bool withX : {false, true}) {
        SCOPED_TRACE(withX ? "with an X server" : "without an X server");
        // Declared before the helper so that it is destroyed after it. It stays null, and DISPLAY
        // stays nullopt, when the second pass finds no X server available.
        std::unique_ptr<support::XServer> x;
        support::EnvironmentChanges environment = {
            {"WAYLAND_DISPLAY", socket}, {"DISPLAY", std::nullopt}, {"SWAYSOCK", std::nullopt}};
        if (withX && support::XServer::available()) {
            x = std::make_unique<support::XServer>();
            ASSERT_TRUE(x->running());
            environment["DISPLAY"] = x->display();
        }
        support::ChildProcess helper{{HELPER_PATH}, environment};
        const json requests[] = {
            {{"cmd", "ping"}},
            {{"cmd", "perms"}},
            {{"cmd", "promptAccessibility"}},
            {{"cmd", "secureFocus"}},
            {{"cmd", "apps"}},
            {{"cmd", "frontmost"}},
            {{"cmd", "appAt"}, {"x", 10}, {"y", 10}},
            {{"cmd", "resolve"}, {"name", "nothing by this name"}},
            {{"cmd", "open"}, {"name", "nothing by this name"}},
            {{"cmd", "move"}, {"x", 10}, {"y", 10}},
            {{"cmd", "click"}, {"x", 10}, {"y", 10}},
            {{"cmd", "drag"}, {"x", 10}, {"y", 10}, {"toX", 20}, {"toY", 20}},
            {{"cmd", "scroll"}, {"x", 10}, {"y", 10}, {"dy", 1}},
            {{"cmd", "type"}, {"text", "abc"}},
            {{"cmd", "key"}, {"keys", "cmd+a"}},
        };
        int id = 0;
        for (json request : requests) {
            request["id"] = ++id;
            const std::optional<std::string> reply = helper.ask(request.dump());
            // Fatal, because the next line dereferences the reply.
            ASSERT_TRUE(reply) << request.dump();
            EXPECT_EQ(json::parse(*reply)["id"], id) << request.dump();
            if (request["cmd"] == "perms" || request["cmd"] == "promptAccessibility") {
                EXPECT_EQ(json::parse(*reply),
                          (json{{"id", id}, {"ok", true}, {"accessibility", false}}));
            }
        }
        EXPECT_EQ(helper.finish(), 0);
    }
}

}  // namespace
