/*
 * Pins down slicing, repair, UTF-16 conversion and validation with tables of raw bytes and
 * expected results. A stray FF, an encoded surrogate and a value above U+10FFFF appear in the last
 * three tables alike, holding those functions to one judgement: invalid, or one U+FFFD per byte.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Slices, CutOnlyBeforeTheStartOfACharacter) {
    using Slices = std::vector<std::string_view>;
    struct Case {
        std::string_view text;
        Slices want;
    };
    // With a limit of 4, the third row's first cut would fall on 9F, inside the emoji, and backs
    // up one byte to F0. In the last row it backs up the full three bytes, leaving a slice of one
    // and then the four that fit.
    const Case cases[] = {
        {"", {}},
        {"abcdef", {"abcd", "ef"}},
        {"a\xc3\xa9\xf0\x9f\x98\x80"
         "b",
         {"a\xc3\xa9", "\xf0\x9f\x98\x80", "b"}},                // a é 😀 b
        {"\x80\x80\x80\x80\x80", {"\x80", "\x80\x80\x80\x80"}},  // not UTF-8: still progresses
    };
    for (const Case& c : cases) EXPECT_EQ(text::utf8Slices(c.text, 4), c.want) << c.text;
}

TEST(ValidUtf8, InvalidBytesBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in, want;
    };
    // Literals are split before "b" because it would otherwise be read as another hex digit of the
    // escape. F4 90 80 80 gives four replacements: F4 rejects its second byte, and the other three
    // then stand alone as stray continuation bytes.
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC3", r},
        {"\xC0\xAF", r + r},          // overlong
        {"\xED\xA0\x80", r + r + r},  // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},
        {"\xE2\x82", r + r},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(text::validUtf8(c.in), c.want) << c.in;
}

TEST(Utf16Of, DecodesEveryLengthAndRepairsAsValidUtf8) {
    struct Case {
        std::string in;
        std::u16string want;
    };
    // Rows two to four take the edges of each sequence length, such as U+0080 and U+07FF for two
    // bytes. U+10000 and U+10FFFF also test the ends of the surrogate range, D800 DC00 and DBFF
    // DFFF.
    const Case cases[] = {
        {"", u""},
        {"\x7F\xC2\x80\xDF\xBF", u"\u007F\u0080\u07FF"},
        {"\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
        // A byte-order mark is text like any other, at the start as elsewhere.
        {"\xEF\xBB\xBF"
         "a\xEF\xBB\xBF",
         u"\uFEFFa\uFEFF"},
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},  // cut short
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(text::utf16Of(c.in), c.want) << c.in;
}

TEST(IsValidUtf8, AcceptsWellFormedTextOnly) {
    struct Case {
        std::string_view bytes;
        bool valid;
    };
    // EF BF BF is U+FFFF, a noncharacter but well formed, so it is accepted.
    const Case cases[] = {
        {"", true},
        {"plain /\\ \"", true},
        {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBF", true},
        {std::string_view("a\0b", 3), true},
        {"a\xFF", false},
        {"\xC3", false},              // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(text::isValidUtf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
