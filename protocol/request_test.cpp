/*
 * Checks the decoding of a request line and the reading of its fields from the decoded tree. Lines
 * go through parseRequest first, then num and the integer conversions are tried on single values,
 * and last textField and numberField on one object with values of the wrong kinds. Each test
 * builds its own input.
 */
#include "protocol/request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace protocol {

using json = nlohmann::json;

namespace {

TEST(ParseRequest, DropsEverythingButOneObject) {
    // The NUL case gives its length, 14 characters and the NUL, because a string built from the
    // bare literal would end before the NUL and be a valid request.
    const std::string dropped[] = {
        "",
        "   ",
        "{",
        "nonsense",
        "[{\"cmd\":\"ping\"}]",
        "7",
        "\"ping\"",
        "true",
        "null",
        "{\"cmd\":\"ping\"}{\"cmd\":\"ping\"}",
        "{\"cmd\":\"ping\"} x",
        "{\"cmd\":\"p\xffing\"}",  // not UTF-8
        "{\"cmd\":\"\\ud800\"}",   // a lone surrogate escape
        "{\"cmd\":\"ping\",}",
        std::string("{\"cmd\":\"ping\"}\0", 15),
        "{\"id\":1e400}",  // beyond any double
    };
    for (const std::string& line : dropped) EXPECT_FALSE(parseRequest(line)) << line;
    EXPECT_TRUE(parseRequest("  {\"cmd\":\"ping\"}\t "));
    EXPECT_TRUE(parseRequest("{}"));
}

TEST(ParseRequest, SurvivesAMillionLevelsOfNesting) {
    const std::string deep =
        "{\"id\":" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
    const auto request = parseRequest(deep);
    ASSERT_TRUE(request);
    EXPECT_TRUE((*request)["id"].is_array());
    // This one fails at its second brace, since a key must follow the first.
    EXPECT_FALSE(parseRequest(std::string(1'000'000, '{')));
}

TEST(ParseRequest, TheLastOfARepeatedKeyCounts) {
    const auto request = parseRequest(R"({"cmd":"ping","cmd":"move"})");
    ASSERT_TRUE(request);
    EXPECT_EQ((*request)["cmd"], "move");
}

TEST(Num, ReadsNumbersAndBooleansOnly) {
    struct Case {
        const char* value;
        std::optional<double> want;
    };
    // 2^53 + 1 lies halfway between two doubles and goes to the even one, 2^53. The largest signed
    // and unsigned 64-bit integers likewise round up to 2^63 and 2^64.
    const Case cases[] = {
        {"250.75", 250.75},
        {"-3", -3.0},
        {"9007199254740993", 9007199254740992.0},  // 2^53 + 1 rounds to even
        {"9223372036854775807", 9223372036854775808.0},
        {"18446744073709551615", 18446744073709551616.0},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"true", 1.0},
        {"false", 0.0},
        {"\"12\"", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const Case& c : cases) {
        const json value = json::parse(c.value);
        EXPECT_EQ(num(&value), c.want) << c.value;
    }
    // Null is what field gives for a key the request lacks, so num has to accept it.
    EXPECT_EQ(num(nullptr), std::nullopt);
}

TEST(IntegerConversions, TruncateTowardZeroAndSaturate) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        double value;
        int64_t want64;
        int32_t want32;
    };
    // Truncation comes before the range check: 2147483647.5 becomes 2147483647 and still fits 32
    // bits, while 2147483648.0 saturates there and stays exact in 64 bits.
    const Case cases[] = {
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {-0.5, 0, 0},
        {3.99, 3, 3},
        {2147483647.5, 2147483647, INT32_MAX},
        {-2147483648.9, -2147483648, INT32_MIN},
        {2147483648.0, 2147483648, INT32_MAX},
        {-2147483649.0, -2147483649, INT32_MIN},
        {9223372036854775807.0, INT64_MAX, INT32_MAX},  // 2^63: one past the range
        {-9223372036854775808.0, INT64_MIN, INT32_MIN},
        {1e300, INT64_MAX, INT32_MAX},
        {-1e300, INT64_MIN, INT32_MIN},
        {inf, INT64_MAX, INT32_MAX},
        {-inf, INT64_MIN, INT32_MIN},
        {nan, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toInt64(c.value), c.want64) << c.value;
        EXPECT_EQ(toInt32(c.value), c.want32) << c.value;
    }
}

TEST(Fields, WrongKindsTakeTheDefault) {
    // An empty string is still a string, so "keys" gives "" and not the fallback. The text "12" is
    // not read as a number, and "dx" is absent, so both give the default.
    const json request =
        json::parse(R"({"button":7,"text":null,"keys":"","name":["x"],"x":"12","count":2.9})");
    EXPECT_EQ(textField(request, "button", "left"), "left");
    EXPECT_EQ(textField(request, "text"), "");
    EXPECT_EQ(textField(request, "keys", "fallback"), "");
    EXPECT_EQ(textField(request, "name"), "");
    EXPECT_EQ(numberField(request, "x", 0.0), 0.0);
    EXPECT_EQ(numberField(request, "count", 1.0), 2.9);
    EXPECT_EQ(numberField(request, "dx", 0.0), 0.0);
}

}  // namespace

}  // namespace protocol
