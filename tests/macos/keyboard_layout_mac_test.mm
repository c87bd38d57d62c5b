#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/keyboard_layout.h"

namespace {

// Whatever layout this Mac has chosen, each letter and digit is typed by a key of its own among
// the character keys (codes up to 50, without Return, Tab and Space), found on that layout or on
// the ASCII-capable one paired with it; that each is the right key on a French layout is the
// smoke test's to see, pressing cmd+a there.
TEST(MacKeyboardLayout, EveryLetterAndDigitHasACharacterKeyOfItsOwn) {
    std::map<uint16_t, std::string> typedBy;
    for (const char* characters : {"abcdefghijklmnopqrstuvwxyz", "0123456789"}) {
        for (const char* c = characters; *c; ++c) {
            const std::string character(1, *c);
            const std::optional<uint16_t> code = platform::keyCodeTyping(character);
            ASSERT_TRUE(code.has_value()) << character;
            EXPECT_LE(*code, 50) << character;
            for (const uint16_t named : {36, 48, 49}) EXPECT_NE(*code, named) << character;
            const auto [at, isNew] = typedBy.emplace(*code, character);
            EXPECT_TRUE(isNew) << character << " and " << at->second << " share key " << *code;
        }
    }
}

TEST(MacKeyboardLayout, ACharacterNoKeyTypesHasNone) {
    EXPECT_EQ(platform::keyCodeTyping("\u4e00"), std::nullopt);
}

}  // namespace
