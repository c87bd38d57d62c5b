/*
 * Checks which texts count as decimal numbers, which double each one becomes, and that a locale
 * with a decimal comma changes neither. The grammar and rounding tests run tables of cases, and
 * the range test a list of texts to refuse. The locale tests switch a setting that outlives them,
 * so they store the results, put the old locale back and only then compare. They skip where no
 * candidate locale is installed.
 */
#include "text/decimal.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#if __has_include(<xlocale.h>)
#include <xlocale.h>
#endif

namespace {

TEST(DecimalNumber, TakesTheDecimalFormsAlone) {
    struct Case {
        std::string_view text;
        bool decimal;
    };
    // The last row states its length, since a view made from the bare literal would end before the
    // NUL and test a plain "1".
    const Case cases[] = {
        {"0", true},
        {"-0", true},
        {"007", true},
        {"1.5", true},
        {".5", true},
        {"5.", true},
        {"-.5", true},
        {"1e5", true},
        {"1E+5", true},
        {"2.5e-3", true},
        {"1.e2", true},
        {"", false},
        {"-", false},
        {".", false},
        {"-.", false},
        {"+1", false},
        {" 1", false},
        {"1 ", false},
        {"1e", false},
        {"1e+", false},
        {"e5", false},
        {".e5", false},
        {"0x10", false},
        {"0x1p3", false},
        {"inf", false},
        {"-infinity", false},
        {"nan", false},
        {"1..2", false},
        {"1.2.3", false},
        {"--1", false},
        {"1,5", false},
        {"1e5.5", false},
        {"\xd9\xa1", false},  // ARABIC-INDIC DIGIT ONE
        {std::string_view("1\0", 2), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::isDecimalNumber(c.text), c.decimal) << c.text;
        // The accepted rows are all zero or well inside the normal range, so decimalValue has no
        // reason of its own to refuse one and must agree with the grammar.
        EXPECT_EQ(text::decimalValue(c.text).has_value(), c.decimal) << c.text;
    }
}

TEST(DecimalValue, RoundsToTheNearestDouble) {
    // The full expansion of the double nearest 0.1, so it must read back as that same double. At
    // 57 characters it still fits decimalValue's 64-byte buffer, while aboveHalf, at 88, goes
    // through the std::string copy.
    const std::string exactTenth = "0.1000000000000000055511151231257827021181583404541015625";
    // Just above the halfway point between two doubles, which only the last digit shows.
    const std::string aboveHalf = "9007199254740993." + std::string(70, '0') + "1";
    struct Case {
        std::string text;
        double want;
    };
    // From 2^53 on, doubles are 2 apart, so 9007199254740993 lies midway between ...992 and
    // ...994. The bare tie goes down to the even neighbour; the trailing 1 in aboveHalf must tip
    // it up to ...994. The last two rows are the largest double and the smallest normal one, both
    // still accepted.
    const Case cases[] = {
        {"0.1", 0.1},
        {"-2.5E-3", -0.0025},
        {"250.75", 250.75},
        {"1e21", 1e21},
        {"9007199254740993", 9007199254740992.0},  // halfway: to even
        {aboveHalf, 9007199254740994.0},
        {exactTenth, 0.1},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = text::decimalValue(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, c.want) << c.text;
    }
    const std::optional<double> negativeZero = text::decimalValue("-0.0");
    ASSERT_TRUE(negativeZero);
    // -0.0 equals 0, so only signbit shows that the minus survived.
    EXPECT_TRUE(*negativeZero == 0 && std::signbit(*negativeZero));
}

TEST(DecimalValue, RefusesWhatADoubleCannotHold) {
    // 5e-324 and -2.2e-308 do exist as subnormal doubles, but lie below DBL_MIN, about 2.225e-308,
    // and are refused for that; 1e-400 would round to zero.
    for (const char* text : {"1e309", "-1e400", "1e-400", "1e999999999999", "5e-324", "-2.2e-308"}) {
        EXPECT_FALSE(text::decimalValue(text)) << text;
    }
}

// A locale whose decimal point is a comma, chosen for the whole process or for this thread,
// must not change what a number reads as.
#if defined(_WIN32)
// Windows' C runtime names its locales otherwise and has no uselocale: the process's locale here.
TEST(DecimalValue, KeepsItsPointInEveryLocale) {
    // A null name only queries. The answer is copied because a later setlocale may overwrite the
    // string it points to.
    const std::string global = std::setlocale(LC_NUMERIC, nullptr);
    const char* commaLocale = nullptr;
    for (const char* name : {"de-DE", "fr-FR", "German_Germany.1252"}) {
        // A successful call has already switched the process, so the loop stops at the first name
        // that works.
        if (std::setlocale(LC_NUMERIC, name)) {
            commaLocale = name;
            break;
        }
    }
    if (!commaLocale) GTEST_SKIP() << "no locale with a decimal comma here";
    const std::optional<double> inProcess = text::decimalValue("2.25");
    const std::optional<double> commaInProcess = text::decimalValue("2,25");
    std::setlocale(LC_NUMERIC, global.c_str());
    EXPECT_EQ(inProcess, 2.25) << commaLocale;
    EXPECT_EQ(commaInProcess, std::nullopt) << commaLocale;
}
#else
TEST(DecimalValue, KeepsItsPointInEveryLocale) {
    const char* commaLocale = nullptr;
    locale_t comma = static_cast<locale_t>(0);
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8", "de_DE"}) {
        comma = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
        commaLocale = name;
        if (comma != static_cast<locale_t>(0)) break;
    }
    if (comma == static_cast<locale_t>(0)) GTEST_SKIP() << "no locale with a decimal comma here";

    // Affects the calling thread alone. The old handle has to be back in place before freelocale,
    // as a locale still in use must not be freed.
    const locale_t before = uselocale(comma);
    const std::optional<double> onThread = text::decimalValue("1.5");
    const std::optional<double> commaOnThread = text::decimalValue("1,5");
    uselocale(before);
    freelocale(comma);
    EXPECT_EQ(onThread, 1.5) << commaLocale;
    EXPECT_EQ(commaOnThread, std::nullopt) << commaLocale;

    const std::string global = std::setlocale(LC_NUMERIC, nullptr);
    // Comes after the thread's own locale is undone, since that would take precedence and hide the
    // process-wide one. If this fails, the locale is unchanged and needs no restoring.
    ASSERT_NE(std::setlocale(LC_NUMERIC, commaLocale), nullptr);
    const std::optional<double> inProcess = text::decimalValue("2.25");
    std::setlocale(LC_NUMERIC, global.c_str());
    EXPECT_EQ(inProcess, 2.25) << commaLocale;
}
#endif

}  // namespace
