/*
 * Checks where utf8Slices cuts text when a slice may hold four bytes.
 */
#include "protocol/utf8_slices.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Slices, CutOnlyBeforeTheStartOfACharacter) {
    using Slices = std::vector<std::string_view>;
    struct Case {
        std::string_view text;
        Slices want;
    };
    // In the third text a cut at four bytes would split the emoji, so it moves back to three. Five
    // continuation bytes back up only to one.
    const Case cases[] = {
        {"", {}},
        {"abcdef", {"abcd", "ef"}},
        {"a\xc3\xa9\xf0\x9f\x98\x80"
         "b",
         {"a\xc3\xa9", "\xf0\x9f\x98\x80", "b"}},                // a é 😀 b
        {"\x80\x80\x80\x80\x80", {"\x80", "\x80\x80\x80\x80"}},  // not UTF-8: still progresses
    };
    for (const Case& c : cases) EXPECT_EQ(utf8Slices(c.text, 4), c.want) << c.text;
}

}  // namespace
