#include <gtest/gtest.h>

#import <Foundation/Foundation.h>

#include <optional>
#include <string>

#include "platform/accessibility.h"
#include "platform/macos/casts_mac.h"

namespace {

// Hands a Foundation object over as an owned accessibility value, as a Copy call would.
platform::AccessibilityPtr owned(id object) {
    return platform::AccessibilityPtr{platform::accessibilityObject(CFBridgingRetain(object))};
}

TEST(MacAccess, OnlyTextValuesReadAsText) {
    struct Case {
        const char* what;
        id value;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"a role", @"AXSecureTextField", "AXSecureTextField"},
        {"the empty text", @"", ""},
        {"text beyond ASCII", @"Mot de passe \u00e9\U0001F511", "Mot de passe \u00e9\U0001F511"},
        {"a number", @7, std::nullopt},
        {"a list", @[ @"AXSecureTextField" ], std::nullopt},
    };
    for (const Case& c : cases) {
        const platform::AccessibilityPtr value = owned(c.value);
        EXPECT_EQ(platform::textValue(value.get()), c.want) << c.what;
    }
    EXPECT_EQ(platform::textValue(nullptr), std::nullopt);
}

// Without the user's trust the reads fail; with it they may succeed. Either way a failed read
// hands back nothing to release, and a successful one an object the caller owns.
TEST(MacAccess, SystemWideReadsHandBackWhatTheyOwn) {
    const platform::AccessibilityPtr systemWide{platform::createSystemWideElement()};
    ASSERT_NE(systemWide, nullptr);

    platform::AccessibilityObject* raw = nullptr;
    const int focusStatus =
        platform::copyAttributeValue(systemWide.get(), "AXFocusedUIElement", &raw);
    const platform::AccessibilityPtr focused{raw};
    if (focusStatus != platform::axSuccess) EXPECT_EQ(focused, nullptr);

    raw = nullptr;
    const int hitStatus = platform::copyElementAtPosition(systemWide.get(), 0, 0, &raw);
    const platform::AccessibilityPtr hit{raw};
    if (hitStatus != platform::axSuccess) EXPECT_EQ(hit, nullptr);
    if (hit) {
        int32_t pid = 0;
        platform::elementPid(hit.get(), &pid);
        EXPECT_GT(pid, 0);
    }
}

}  // namespace
