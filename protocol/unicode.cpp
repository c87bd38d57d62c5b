/*
 * Lower-cases and decomposes UTF-8 text by converting it to ICU's UTF-16 strings and back.
 */
#include "protocol/unicode.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace {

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

std::string lowerCase(std::string_view text) {
    icu::UnicodeString units = fromUtf8(text);
    // The root locale gives the default mapping, with no language's special rules.
    units.toLower(icu::Locale::getRoot());
    return toUtf8(units);
}

std::string canonicalForm(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it is not deleted.
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // If ICU cannot load its data or normalize, the text comes back as it was, so equal inputs
    // still compare equal.
    if (U_FAILURE(status)) return std::string{text};
    const icu::UnicodeString normalized = nfd->normalize(fromUtf8(text), status);
    if (U_FAILURE(status)) return std::string{text};
    return toUtf8(normalized);
}
