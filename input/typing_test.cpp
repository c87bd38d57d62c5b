#include "input/typing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "expect.h"

namespace input {

namespace {

class TypingTest : public testing::Test {
protected:
    void SetUp() override { resetFake(); }
    void TearDown() override { EXPECT_EQ(fake.liveEvents, 0); }
};

std::string unicodeLine(const std::u16string& units) {
    std::string line = "unicode";
    char unit[8];
    for (const char16_t u : units) {
        std::snprintf(unit, sizeof unit, " %04x", static_cast<unsigned>(u));
        line += unit;
    }
    return line;
}

// One chunk: key-down and key-up of key 0, both carrying the units, then the pause.
Log chunk(const std::u16string& units) {
    return {"key 0 down", unicodeLine(units), "post",    "key 0 up", unicodeLine(units),
            "post",       "sleep 8000",       "release", "release"};
}

TEST_F(TypingTest, CutsIntoChunksOfSixteenUnits) {
    struct Case {
        std::size_t units;
        std::vector<std::size_t> chunks;
    };
    const Case cases[] = {
        {0, {}},       {1, {1}},       {16, {16}},
        {17, {16, 1}}, {32, {16, 16}}, {160, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16}},
    };
    for (const Case& c : cases) {
        resetFake();
        std::string text;
        std::u16string units;
        for (std::size_t i = 0; i < c.units; ++i) {
            text += static_cast<char>('a' + i % 26);
            units += static_cast<char16_t>('a' + i % 26);
        }
        typeText(text);
        Log want;
        std::size_t at = 0;
        for (const std::size_t n : c.chunks) {
            append(want, chunk(units.substr(at, n)));
            at += n;
        }
        want.push_back("deliverPosted");
        EXPECT_EQ(fake.log, want) << c.units << " units";
    }
}

TEST_F(TypingTest, SplitsASurrogatePairByCountAlone) {
    // 15 BMP characters (Cyrillic, a line feed, a tab), then U+1F600.
    typeText("абвгдежзий\n\tклм😀");
    Log want = chunk(u"абвгдежзий\n\tклм\xd83d");
    append(want, chunk(u"\xde00"));
    want.push_back("deliverPosted");
    EXPECT_EQ(fake.log, want);
}

TEST_F(TypingTest, EventsThatCannotBeCreatedStillTakeThePause) {
    fake.failCreation = true;
    typeText("hi");
    EXPECT_EQ(fake.log, (Log{"key 0 down", "key 0 up", "sleep 8000", "deliverPosted"}));
}

// What the system could not deliver makes the answer false, once every chunk has been sent.
TEST_F(TypingTest, AnswersWhetherTheSystemTookEverything) {
    for (const bool lost : {false, true}) {
        resetFake();
        fake.lostEvents = lost;
        EXPECT_EQ(typeText("abc"), !lost);
        EXPECT_EQ(fake.log.back(), "deliverPosted");
        EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "deliverPosted"), 1);
    }
}

}  // namespace

}  // namespace input
