#include "platform/wayland/input_method_wayland.h"

#include <gtest/gtest.h>

namespace platform::wayland {
namespace {

// A commit after keys waits for the keys' text before the cursor; a text input that tells no
// text is not waited for.
TEST(InputMethod, ShowsTheKeysTextBeforeItsCursor) {
    const struct {
        const char* what;
        bool told;
        std::string before;
        std::string typed;
        bool want;
    } cases[] = {
        {"tells nothing", false, "", "abc", true},
        {"the keys last", true, "user text abc", "abc", true},
        {"one key still to come", true, "user text ab", "abc", false},
        {"empty so far", true, "", "\u00e9", false},
        {"shorter than the keys", true, "c", "abc", false},
        {"multi-byte, whole", true, "x\u65e5\u672c", "\u65e5\u672c", true},
        {"multi-byte, half", true, "x\u65e5", "\u65e5\u672c", false},
    };
    for (const auto& c : cases) {
        InputMethod method;
        method.toldSurrounding = c.told;
        method.beforeCursor = c.before;
        EXPECT_EQ(showsBeforeCursor(method, c.typed), c.want) << c.what;
    }
}

// Commits go out only while a text input is active and the seat's input method is the helper's.
TEST(InputMethod, ReadyOnlyWhileActiveAndAvailable) {
    InputMethod method;
    EXPECT_FALSE(readyForText(method));
    method.active = true;
    EXPECT_TRUE(readyForText(method));
    method.unavailable = true;
    EXPECT_FALSE(readyForText(method));
}

}  // namespace
}  // namespace platform::wayland
