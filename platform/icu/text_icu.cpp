// The text operations through ICU, with the root locale wherever a locale could change a result.
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>

#include "platform/text.h"
#include "text/utf8.h"

namespace platform {

namespace {

// Ill-formed bytes do not fail: ICU puts U+FFFD in their place, so text that was not valid UTF-8
// does not come back unchanged through toUtf8.
icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

// The result may differ in length from the input: U+0130, two bytes, becomes "i" and U+0307, three
// bytes.
std::string lowerCase(std::string_view text) {
    icu::UnicodeString units = fromUtf8(text);
    // The root locale gives the default mapping, with no language's special rules.
    units.toLower(icu::Locale::getRoot());
    return toUtf8(units);
}

std::string canonicalForm(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it is not deleted here.
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return std::string{text};
    const icu::UnicodeString normalized = nfd->normalize(fromUtf8(text), status);
    if (U_FAILURE(status)) return std::string{text};
    return toUtf8(normalized);
}

std::vector<std::string> graphemeClusters(std::string_view text) {
    std::vector<std::string> clusters;
    // Made once: building the iterator costs more than splitting a combination with it.
    static const std::unique_ptr<icu::BreakIterator> characters = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made{
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)};
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    // A failed creation is kept for the process's life, and each later call then answers with no
    // clusters, as for empty text.
    if (!characters) return clusters;
    const icu::UnicodeString units = fromUtf8(text);
    // The iterator outlives the call but reads `units` in place, so the string must stay unchanged
    // through the loop.
    characters->setText(units);
    // Boundaries are UTF-16 offsets: "e", U+0301, "x" gives 0, 2, 3, hence two clusters.
    for (int32_t start = characters->first(), end = characters->next();
         end != icu::BreakIterator::DONE; start = end, end = characters->next()) {
        clusters.push_back(toUtf8(units.tempSubStringBetween(start, end)));
    }
    return clusters;
}

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string utf16;
    for (const std::string_view slice : text::utf8Slices(text)) {
        const icu::UnicodeString part = fromUtf8(slice);
        // The explicit length keeps embedded U+0000 and needs no terminator in ICU's buffer.
        utf16.append(reinterpret_cast<const char16_t*>(part.getBuffer()),
                     static_cast<std::size_t>(part.length()));
    }
    return utf16;
}

}  // namespace platform
