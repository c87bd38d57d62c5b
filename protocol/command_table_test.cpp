#include <gtest/gtest.h>

#include "answer_line.h"
#include "fake.h"

namespace protocol {

using json = nlohmann::json;

namespace {

// Each of the fifteen commands answers with its own keys, none of them "unknown command".
TEST(CommandTable, EveryCommandAnswersWithItsKeys) {
    struct Case {
        const char* cmd;
        std::vector<std::string> keys;  // besides "id" and "ok"
    };
    const Case cases[] = {
        {"ping", {"version"}},
        {"perms", {"accessibility"}},
        {"promptAccessibility", {"accessibility"}},
        {"frontmost", {"app"}},
        {"appAt", {"app"}},
        {"secureFocus", {"secure"}},
        {"apps", {"apps"}},
        {"resolve", {"app", "found"}},
        {"open", {"app"}},
        {"move", {}},
        {"click", {}},
        {"drag", {}},
        {"scroll", {}},
        {"type", {}},
        {"key", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        resetFake();
        // Something for "open" to launch and "key" to press.
        fake.workspace.folders = {{"/Applications", {"Safari.app"}}};
        const json reply = json::parse(support::replyTo(
            json{{"id", 1}, {"cmd", c.cmd}, {"name", "Safari"}, {"keys", "cmd+c"}}.dump()));
        EXPECT_EQ(reply.at("ok"), true);
        std::vector<std::string> keys;
        for (const auto& [key, value] : reply.items()) {
            if (key != "id" && key != "ok") keys.push_back(key);
        }
        EXPECT_EQ(keys, c.keys);
    }
}

}  // namespace

}  // namespace protocol
