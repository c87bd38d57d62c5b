// The text operations as every backend must answer them: one table, run by the Linux build
// through ICU and by the macOS build through CoreFoundation. Where CoreFoundation's clusters part
// from Unicode's extended grapheme clusters, a row says what macOS gives.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Clusters = std::vector<std::string_view>;

struct Case {
    std::string_view text;
    std::string_view lower;
    std::string_view canonical;
    Clusters clusters;
    std::u16string_view utf16;
    Clusters clustersOnMac = {};  // when empty, the same as `clusters`
};

// Texts are spelled with escapes wherever a glyph would hide what the row is about.
const Case cases[] = {
    // Lower-casing: the default mapping with its context rule for a final sigma, and no locale.
    {.text = "INBOX",
     .lower = "inbox",
     .canonical = "INBOX",
     .clusters = {"I", "N", "B", "O", "X"},
     .utf16 = u"INBOX"},
    {.text = "ΑΣ", .lower = "ας", .canonical = "ΑΣ", .clusters = {"Α", "Σ"}, .utf16 = u"ΑΣ"},
    {.text = "ΣΑΣ",
     .lower = "σας",
     .canonical = "ΣΑΣ",
     .clusters = {"Σ", "Α", "Σ"},
     .utf16 = u"ΣΑΣ"},
    // Dotted capital I keeps its dot as a combining mark: no Turkish rule applies.
    {.text = "\u0130",
     .lower = "i\u0307",
     .canonical = "I\u0307",
     .clusters = {"\u0130"},
     .utf16 = u"\u0130"},
    // Lower-casing is not case folding: sharp s stays one letter, and the capital becomes it.
    {.text = "\u00DF",
     .lower = "\u00DF",
     .canonical = "\u00DF",
     .clusters = {"\u00DF"},
     .utf16 = u"\u00DF"},
    {.text = "\u1E9E",
     .lower = "\u00DF",
     .canonical = "\u1E9E",
     .clusters = {"\u1E9E"},
     .utf16 = u"\u1E9E"},
    // A letter above the Basic Multilingual Plane: Deseret capital long I.
    {.text = "\U00010400",
     .lower = "\U00010428",
     .canonical = "\U00010400",
     .clusters = {"\U00010400"},
     .utf16 = u"\U00010400"},
    // Canonical form: precomposed letters come apart; the two key names with canonical twins.
    {.text = "\u00C9t\u00E9",
     .lower = "\u00E9t\u00E9",
     .canonical = "E\u0301te\u0301",
     .clusters = {"\u00C9", "t", "\u00E9"},
     .utf16 = u"\u00C9t\u00E9"},
    {.text = "\u037E",
     .lower = "\u037E",
     .canonical = ";",
     .clusters = {"\u037E"},
     .utf16 = u"\u037E"},
    {.text = "\u1FEF",
     .lower = "\u1FEF",
     .canonical = "`",
     .clusters = {"\u1FEF"},
     .utf16 = u"\u1FEF"},
    // A "+" that a mark, a spacing mark or a joiner extends is no separator.
    {.text = "+\u0301",
     .lower = "+\u0301",
     .canonical = "+\u0301",
     .clusters = {"+\u0301"},
     .utf16 = u"+\u0301"},
    {.text = "+\u0903",
     .lower = "+\u0903",
     .canonical = "+\u0903",
     .clusters = {"+\u0903"},
     .utf16 = u"+\u0903"},
    {.text = "+\u200D",
     .lower = "+\u200D",
     .canonical = "+\u200D",
     .clusters = {"+\u200D"},
     .utf16 = u"+\u200D"},
    // A prepended sign takes the "+" after it. CoreFoundation's composed character sequences are
    // made of a base and what follows it, so macOS keeps them apart.
    {.text = "\u0600+",
     .lower = "\u0600+",
     .canonical = "\u0600+",
     .clusters = {"\u0600+"},
     .utf16 = u"\u0600+",
     .clustersOnMac = {"\u0600", "+"}},
    // Hangul: conjoining jamo make one syllable, and a precomposed syllable decomposes to them.
    {.text = "\u1112\u1161\u11AB",
     .lower = "\u1112\u1161\u11AB",
     .canonical = "\u1112\u1161\u11AB",
     .clusters = {"\u1112\u1161\u11AB"},
     .utf16 = u"\u1112\u1161\u11AB"},
    {.text = "\uD55C",
     .lower = "\uD55C",
     .canonical = "\u1112\u1161\u11AB",
     .clusters = {"\uD55C"},
     .utf16 = u"\uD55C"},
    // Emoji: a ZWJ sequence (woman, ZWJ, laptop) is one character; flags pair their indicators.
    {.text = "\U0001F469\u200D\U0001F4BB",
     .lower = "\U0001F469\u200D\U0001F4BB",
     .canonical = "\U0001F469\u200D\U0001F4BB",
     .clusters = {"\U0001F469\u200D\U0001F4BB"},
     .utf16 = u"\U0001F469\u200D\U0001F4BB"},
    {.text = "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
     .lower = "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
     .canonical = "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
     .clusters = {"\U0001F1EB\U0001F1F7", "\U0001F1E9\U0001F1EA"},
     .utf16 = u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"},
    // CR LF is one character; each alone is one too. CoreFoundation keeps the two apart.
    {.text = "a\r\nb\n\r",
     .lower = "a\r\nb\n\r",
     .canonical = "a\r\nb\n\r",
     .clusters = {"a", "\r\n", "b", "\n", "\r"},
     .utf16 = u"a\r\nb\n\r",
     .clustersOnMac = {"a", "\r", "\n", "b", "\n", "\r"}},
    // A byte-order mark at the start is a character like any other, kept by every operation.
    {.text = "\uFEFFA\uFEFF",
     .lower = "\uFEFFa\uFEFF",
     .canonical = "\uFEFFA\uFEFF",
     .clusters = {"\uFEFF", "A", "\uFEFF"},
     .utf16 = u"\uFEFFA\uFEFF"},
    // A byte that is not UTF-8 becomes U+FFFD everywhere; the empty text gives nothing.
    {.text = "A\xFF",
     .lower = "a\uFFFD",
     .canonical = "A\uFFFD",
     .clusters = {"A", "\uFFFD"},
     .utf16 = u"A\uFFFD"},
    {.text = "", .lower = "", .canonical = "", .clusters = {}, .utf16 = u""},
};

std::vector<std::string> expectedClusters(const Case& c) {
#ifdef __APPLE__
    const Clusters& want = c.clustersOnMac.empty() ? c.clusters : c.clustersOnMac;
#else
    const Clusters& want = c.clusters;
#endif
    return {want.begin(), want.end()};
}

TEST(TextService, AnswersEveryCaseOfTheSharedTable) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string{c.text}));
        EXPECT_EQ(platform::lowerCase(c.text), c.lower);
        EXPECT_EQ(platform::canonicalForm(c.text), c.canonical);
        EXPECT_EQ(platform::graphemeClusters(c.text), expectedClusters(c));
        EXPECT_EQ(platform::utf16FromUtf8(c.text), c.utf16);
    }
}

}  // namespace
