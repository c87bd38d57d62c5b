// The text operations on Windows through the system's own Unicode tables: LCMapStringEx for
// lower case, NormalizeString for the canonical form. Clusters are in clusters_windows.cpp.
//
// Availability: LCMapStringEx and NormalizeString need Windows Vista; MultiByteToWideChar and
// WideCharToMultiByte date from Windows 2000 and earlier.
#include <windows.h>
// The rest of the system's headers need windows.h before them.
#include <winnls.h>

#include <string>

#include "platform/text.h"
#include "platform/windows/strings_windows.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are copied as they are");

namespace platform {

namespace {

using windows::utf8FromWide;
using windows::wideFromUtf8;

constexpr wchar_t capitalSigma = L'\u03A3';
constexpr wchar_t smallSigma = L'\u03C3';
constexpr wchar_t finalSigma = L'\u03C2';
constexpr wchar_t capitalIWithDot = L'\u0130';

bool isLetter(wchar_t unit) {
    WORD type = 0;
    return GetStringTypeW(CT_CTYPE1, &unit, 1, &type) && (type & C1_ALPHA);
}

bool isCaseIgnorable(wchar_t unit) {
    WORD type = 0;
    // A precomposed letter is reported with the marks it decomposes to, and is no mark itself.
    return GetStringTypeW(CT_CTYPE3, &unit, 1, &type) && !(type & C3_ALPHA) &&
           (type & (C3_NONSPACING | C3_DIACRITIC));
}

// Whether the sigma at `at` ends a word: a letter before it and none after it, looking past
// combining marks both ways, as Unicode's final-sigma context reads.
bool endsWord(const std::wstring& text, std::size_t at) {
    std::size_t before = at;
    while (before > 0 && isCaseIgnorable(text[before - 1])) --before;
    if (before == 0 || !isLetter(text[before - 1])) return false;
    std::size_t after = at + 1;
    while (after < text.size() && isCaseIgnorable(text[after])) ++after;
    return after == text.size() || !isLetter(text[after]);
}

}  // namespace

// The invariant locale's linguistic mapping is the same for every user. It maps one unit to one
// unit, so the two rules of Unicode's default mapping that need more are applied here: a capital
// I with a dot keeps the dot as a combining mark, and a capital sigma that ends a word becomes
// the final form.
std::string lowerCase(std::string_view text) {
    const std::wstring wide = wideFromUtf8(text);
    if (wide.empty()) return {};
    std::wstring lowered(wide.size(), L'\0');
    const int size = static_cast<int>(wide.size());
    const int mapped =
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, wide.data(),
                      size, lowered.data(), size, nullptr, nullptr, 0);
    if (mapped != size) return utf8FromWide(wide);
    std::wstring out;
    out.reserve(lowered.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == capitalIWithDot) {
            out += L"i\u0307";
        } else if (wide[i] == capitalSigma) {
            out += endsWord(wide, i) ? finalSigma : smallSigma;
        } else {
            out += lowered[i];
        }
    }
    return utf8FromWide(out);
}

std::string canonicalForm(std::string_view text) {
    const std::wstring wide = wideFromUtf8(text);
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    // The first call estimates; a decomposition that needs more room says so and is run again.
    int room = NormalizeString(NormalizationD, wide.data(), size, nullptr, 0);
    for (int attempt = 0; attempt < 4 && room > 0; ++attempt) {
        std::wstring out(static_cast<std::size_t>(room), L'\0');
        const int written = NormalizeString(NormalizationD, wide.data(), size, out.data(), room);
        if (written > 0) {
            out.resize(static_cast<std::size_t>(written));
            return utf8FromWide(out);
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        room *= 2;
    }
    return utf8FromWide(wide);
}

std::u16string utf16FromUtf8(std::string_view text) {
    const std::wstring wide = wideFromUtf8(text);
    return {wide.begin(), wide.end()};
}

}  // namespace platform
