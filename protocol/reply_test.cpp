/*
 * Checks the exact text that serializeReply gives for a JSON value, and the values for which it
 * gives nothing. Whole objects are compared with fixed strings, real numbers are both parsed back
 * and compared with fixed spellings, and a very deep array tests that nesting does not use up the
 * stack. The tests share no state.
 */
#include "protocol/reply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "answer_line.h"

namespace protocol {

using json = nlohmann::json;
using support::serializeReply;

namespace {

TEST(SerializeReply, WritesCompactJsonWithTheSolidusEscaped) {
    struct Case {
        json value;
        const char* want;
    };
    // The wanted keys stand in alphabetical order, as nlohmann::json sorts an object's keys. The
    // lowest 64-bit integer is written as a subtraction because its digits alone overflow a long
    // long.
    const Case cases[] = {
        {{{"id", 7}, {"ok", true}, {"version", 1}}, R"({"id":7,"ok":true,"version":1})"},
        {{{"id", "a/b"}}, R"({"id":"a\/b"})"},
        {{{"id", "line\nfeed\t\"q\" \\ \x01"}}, R"({"id":"line\nfeed\t\"q\" \\ \u0001"})"},
        {{{"id", "Grüße 😀"}}, "{\"id\":\"Grüße 😀\"}"},
        {{{"id", nullptr}, {"ok", false}}, R"({"id":null,"ok":false})"},
        {{{"id", json::array({1, json::object(), json::array()})}}, R"({"id":[1,{},[]]})"},
        {{{"id", -9223372036854775807LL - 1}}, R"({"id":-9223372036854775808})"},
        {{{"id", 18446744073709551615ULL}}, R"({"id":18446744073709551615})"},
        {json::object(), "{}"},
    };
    for (const Case& c : cases) EXPECT_EQ(serializeReply(c.value), c.want) << c.want;
}

TEST(SerializeReply, RealNumbersReadBackAsTheSameDouble) {
    // The list includes both ends of the double range: 5e-324 is the smallest positive value and
    // 1.7976931348623157e308 the largest finite one.
    for (const double value : {0.1, 250.75, -1e-300, 1.7976931348623157e308, 5e-324, 1.0, 1e21}) {
        const auto text = serializeReply(json(value));
        ASSERT_TRUE(text) << value;
        EXPECT_EQ(json::parse(*text).get<double>(), value) << *text;
    }
}

// An echoed real number in the shortest form that reads back as the same double, with a point or
// an exponent so that it stays a real number.
TEST(SerializeReply, WritesRealNumbersInTheirShortestForm) {
    struct Case {
        double value;
        const char* want;
    };
    // The table holds the switch to an exponent between 1e14 and 1e15. Negative zero equals zero
    // as a double, so only the text can show that its sign was kept.
    const Case cases[] = {
        {2.5, "2.5"},
        {1.0, "1.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {1e21, "1e+21"},
        {1e-5, "1e-05"},
        {0.001, "0.001"},
        {100.0, "100.0"},
        {1e15, "1e+15"},
        {1e14, "100000000000000.0"},
        {-2.5e-3, "-0.0025"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) EXPECT_EQ(serializeReply(json(c.value)), c.want) << c.want;
}

TEST(SerializeReply, RefusesWhatJsonCannotCarry) {
    EXPECT_FALSE(serializeReply({{"id", std::numeric_limits<double>::infinity()}}));
    EXPECT_FALSE(serializeReply({{"id", std::nan("")}}));
    EXPECT_FALSE(serializeReply({{"name", "bad \xff byte"}}));
    EXPECT_FALSE(serializeReply({{"bad \xc3", 1}}));
}

TEST(SerializeReply, WritesAMillionLevelsWithoutRecursion) {
    json deep = json::array();
    for (int i = 0; i < 1'000'000; ++i) deep = json::array({std::move(deep)});
    const auto text = serializeReply(deep);
    ASSERT_TRUE(text);
    // The innermost array and the million around it have two brackets each: 2 × 1,000,001 =
    // 2,000,002.
    EXPECT_EQ(text->size(), 2'000'002u);
    EXPECT_EQ(text->substr(0, 3), "[[[");
}

}  // namespace

}  // namespace protocol
