#include "input/typing.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "expect.h"
#include "platform/text.h"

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
        if (c.units) want.push_back("deliverPosted");  // nothing to wait for otherwise
        EXPECT_EQ(fake.log, want) << c.units << " units";
    }
}

// A chunk never ends on the first half of a surrogate pair: it holds 15 units then, and the
// pair starts the next chunk. Everything else is cut at 16.
TEST_F(TypingTest, KeepsEverySurrogatePairInOneChunk) {
    const std::string grin = "\U0001F600";  // two units
    const std::string bmp15 = "абвгдежзий\n\tклм";
    std::string eightGrins;
    for (int i = 0; i < 8; ++i) eightGrins += grin;
    struct Case {
        std::string text;
        std::vector<std::size_t> chunks;
    };
    const Case cases[] = {
        {bmp15 + grin, {15, 2}},
        {bmp15 + "н" + grin, {16, 2}},
        {bmp15 + grin + "н", {15, 3}},
        {eightGrins, {16}},
        {"a" + eightGrins, {15, 2}},
        {bmp15 + grin + bmp15 + grin, {15, 16, 3}},
        {bmp15 + "н" + bmp15 + grin, {16, 15, 2}},
        {grin, {2}},
    };
    for (const Case& c : cases) {
        resetFake();
        typeText(c.text);
        const std::u16string units = platform::utf16FromUtf8(c.text);
        Log want;
        std::size_t at = 0;
        for (const std::size_t n : c.chunks) {
            append(want, chunk(units.substr(at, n)));
            at += n;
        }
        want.push_back("deliverPosted");
        EXPECT_EQ(at, units.size()) << c.text;
        EXPECT_EQ(fake.log, want) << c.text;
    }
}

// Between two chunks the helper asks whether the reader of its replies is still there; once it
// has gone, no further chunk is typed.
TEST_F(TypingTest, StopsBetweenChunksOnceTheParentHasGone) {
    struct Case {
        std::size_t units;
        int goneAtCheck;  // 0: never
        std::size_t chunksTyped;
        int checks;
        bool waitsForDelivery;  // only a text typed to its end waits for it to arrive
    };
    const Case cases[] = {
        {48, 0, 3, 2, true}, {48, 1, 1, 1, false}, {48, 2, 2, 2, false},
        {16, 1, 1, 0, true}, {17, 1, 1, 1, false}, {0, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        resetFake();
        fake.readerGoneAtCheck = c.goneAtCheck;
        const std::u16string units = std::u16string(c.units, u'x');
        typeText(std::string(c.units, 'x'));
        Log want;
        for (std::size_t i = 0; i < c.chunksTyped; ++i) {
            append(want, chunk(units.substr(i * 16, 16)));
        }
        if (c.waitsForDelivery) want.push_back("deliverPosted");
        EXPECT_EQ(fake.log, want) << c.units << " units, gone at check " << c.goneAtCheck;
        EXPECT_EQ(fake.readerChecks, c.checks) << c.units << " units";
    }
}

TEST_F(TypingTest, EventsThatCannotBeCreatedStillTakeThePause) {
    fake.failCreation = true;
    typeText("hi");
    EXPECT_EQ(fake.log, (Log{"key 0 down", "key 0 up", "sleep 8000", "deliverPosted"}));
}

TEST_F(TypingTest, AnswersWhetherTheSystemTookEveryEvent) {
    for (const bool delivers : {true, false}) {
        resetFake();
        fake.delivers = delivers;
        EXPECT_EQ(typeText("hi"), delivers);
        EXPECT_EQ(fake.log.back(), "deliverPosted");
    }
}

}  // namespace

}  // namespace input
