// Grapheme clusters on Windows. Windows 10 from version 1903 carries ICU as icu.dll, whose
// character break iterator gives Unicode's extended grapheme clusters; it is loaded from the
// system folder when it is there. Where it is not (older Windows, Wine), the clusters come from
// the rules of Unicode's segmentation written out here over the character types the system
// reports (GetStringTypeW) and the few ranges those types do not tell apart: CR LF, controls,
// marks and joiners extending what they follow, prepended signs, Hangul syllables, regional
// indicator pairs and emoji joined by a zero-width joiner.
//
// Availability: GetStringTypeW, LoadLibraryExW and GetProcAddress date from Windows 2000 or
// earlier; LOAD_LIBRARY_SEARCH_SYSTEM32 needs Windows 8 (or Windows 7 with KB2533623).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/windows/strings_windows.h"

namespace platform {

namespace {

// The four functions of ICU's C interface used here, as icu.dll exports them (unversioned).
struct IcuBreaks {
    using Open = void* (*)(int type, const char* locale, const wchar_t* text, int32_t length,
                           int* status);
    using Step = int32_t (*)(void* iterator);
    using Close = void (*)(void* iterator);
    Open open = nullptr;
    Step first = nullptr;
    Step next = nullptr;
    Close close = nullptr;
};

constexpr int characterBreaks = 0;  // UBRK_CHARACTER
constexpr int32_t done = -1;        // UBRK_DONE

// Looked up once; the library stays loaded for the life of the process.
const IcuBreaks* systemIcu() {
    static const IcuBreaks* icu = []() -> const IcuBreaks* {
        HMODULE library = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library) return nullptr;
        static IcuBreaks found;
        found.open = reinterpret_cast<IcuBreaks::Open>(
            reinterpret_cast<void*>(GetProcAddress(library, "ubrk_open")));
        found.first = reinterpret_cast<IcuBreaks::Step>(
            reinterpret_cast<void*>(GetProcAddress(library, "ubrk_first")));
        found.next = reinterpret_cast<IcuBreaks::Step>(
            reinterpret_cast<void*>(GetProcAddress(library, "ubrk_next")));
        found.close = reinterpret_cast<IcuBreaks::Close>(
            reinterpret_cast<void*>(GetProcAddress(library, "ubrk_close")));
        if (!found.open || !found.first || !found.next || !found.close) return nullptr;
        return &found;
    }();
    return icu;
}

// Break offsets in units, from 0 to the text's end; nothing when ICU refuses the text.
std::vector<std::size_t> icuBreaks(const IcuBreaks& icu, const std::wstring& text) {
    int status = 0;
    void* iterator =
        icu.open(characterBreaks, "", text.data(), static_cast<int32_t>(text.size()), &status);
    if (!iterator || status > 0) return {};
    std::vector<std::size_t> breaks;
    for (int32_t at = icu.first(iterator); at != done; at = icu.next(iterator)) {
        breaks.push_back(static_cast<std::size_t>(at));
    }
    icu.close(iterator);
    return breaks;
}

enum class Kind {
    other,
    cr,
    lf,
    control,
    extend,
    zwj,
    spacingMark,
    prepend,
    regional,
    hangulL,
    hangulV,
    hangulT,
    hangulLV,
    hangulLVT,
    pictographic
};

bool between(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

Kind kindOf(char32_t c) {
    if (c == U'\r') return Kind::cr;
    if (c == U'\n') return Kind::lf;
    if (c == 0x200D) return Kind::zwj;
    if (c == 0x200C || between(c, 0xFE00, 0xFE0F) || between(c, 0x1F3FB, 0x1F3FF) ||
        between(c, 0xE0020, 0xE007F) || between(c, 0xE0100, 0xE01EF) ||
        between(c, 0x20D0, 0x20FF)) {
        return Kind::extend;
    }
    if (c < 0x20 || between(c, 0x7F, 0x9F) || c == 0x2028 || c == 0x2029) return Kind::control;
    if (between(c, 0x0600, 0x0605) || c == 0x06DD || c == 0x070F || between(c, 0x0890, 0x0891) ||
        c == 0x08E2 || c == 0x110BD || c == 0x110CD) {
        return Kind::prepend;
    }
    if (between(c, 0x1F1E6, 0x1F1FF)) return Kind::regional;
    if (between(c, 0x1100, 0x115F) || between(c, 0xA960, 0xA97C)) return Kind::hangulL;
    if (between(c, 0x1160, 0x11A7) || between(c, 0xD7B0, 0xD7C6)) return Kind::hangulV;
    if (between(c, 0x11A8, 0x11FF) || between(c, 0xD7CB, 0xD7FB)) return Kind::hangulT;
    if (between(c, 0xAC00, 0xD7A3))
        return (c - 0xAC00) % 28 == 0 ? Kind::hangulLV : Kind::hangulLVT;
    if (between(c, 0x1F000, 0x1FAFF) || between(c, 0x2600, 0x27BF) || c == 0x00A9 || c == 0x00AE ||
        c == 0x203C || c == 0x2049 || c == 0x2122) {
        return Kind::pictographic;
    }
    if (c < 0x10000) {
        const wchar_t unit = static_cast<wchar_t>(c);
        WORD type3 = 0;
        // A precomposed letter is reported with the marks it decomposes to; only a mark that
        // is no letter itself extends what comes before it.
        if (GetStringTypeW(CT_CTYPE3, &unit, 1, &type3) && !(type3 & C3_ALPHA)) {
            if (type3 & C3_NONSPACING) return Kind::extend;
            if (type3 & C3_VOWELMARK) return Kind::spacingMark;
        }
        // Devanagari to Malayalam: the signs after the letters are marks that take no space
        // of their own or sit beside the letter; the system may not class them.
        if (between(c, 0x0900, 0x0D7F)) {
            const char32_t inBlock = c & 0x7F;
            if (between(inBlock, 0x00, 0x03) || between(inBlock, 0x3A, 0x4F) ||
                between(inBlock, 0x51, 0x57) || between(inBlock, 0x62, 0x63)) {
                if (inBlock != 0x3D && inBlock != 0x50) return Kind::spacingMark;
            }
        }
    }
    return Kind::other;
}

// Whether the rules keep `next` with what came before it.
bool joins(Kind previous, Kind next, bool afterPictographicAndZwj, int regionalRun) {
    if (previous == Kind::cr && next == Kind::lf) return true;
    if (previous == Kind::cr || previous == Kind::lf || previous == Kind::control) return false;
    if (next == Kind::cr || next == Kind::lf || next == Kind::control) return false;
    if (previous == Kind::hangulL && (next == Kind::hangulL || next == Kind::hangulV ||
                                      next == Kind::hangulLV || next == Kind::hangulLVT)) {
        return true;
    }
    if ((previous == Kind::hangulLV || previous == Kind::hangulV) &&
        (next == Kind::hangulV || next == Kind::hangulT)) {
        return true;
    }
    if ((previous == Kind::hangulLVT || previous == Kind::hangulT) && next == Kind::hangulT) {
        return true;
    }
    if (next == Kind::extend || next == Kind::zwj || next == Kind::spacingMark) return true;
    if (previous == Kind::prepend) return true;
    if (afterPictographicAndZwj && next == Kind::pictographic) return true;
    if (previous == Kind::regional && next == Kind::regional) return regionalRun % 2 == 1;
    return false;
}

std::vector<std::size_t> ruleBreaks(const std::wstring& text) {
    std::vector<std::size_t> breaks{0};
    Kind previous = Kind::control;
    bool pictographicRun = false;  // a pictograph, then any extenders
    bool afterPictographicAndZwj = false;
    int regionalRun = 0;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = text[at];
        std::size_t length = 1;
        if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
            text[at + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            length = 2;
        }
        const Kind kind = kindOf(c);
        if (at > 0 && !joins(previous, kind, afterPictographicAndZwj, regionalRun)) {
            breaks.push_back(at);
        }
        afterPictographicAndZwj = pictographicRun && kind == Kind::zwj;
        if (kind == Kind::pictographic) {
            pictographicRun = true;
        } else if (kind != Kind::extend) {
            pictographicRun = false;
        }
        regionalRun = kind == Kind::regional ? regionalRun + 1 : 0;
        previous = kind;
        at += length;
    }
    if (text.size() > 0) breaks.push_back(text.size());
    return breaks;
}

}  // namespace

std::vector<std::string> graphemeClusters(std::string_view text) {
    const std::wstring wide = windows::wideFromUtf8(text);
    std::vector<std::string> clusters;
    if (wide.empty()) return clusters;
    const IcuBreaks* icu = systemIcu();
    std::vector<std::size_t> breaks = icu ? icuBreaks(*icu, wide) : std::vector<std::size_t>{};
    if (breaks.size() < 2) breaks = ruleBreaks(wide);
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        if (breaks[i + 1] <= breaks[i]) continue;
        clusters.push_back(windows::utf8FromWide(
            std::wstring_view{wide}.substr(breaks[i], breaks[i + 1] - breaks[i])));
    }
    return clusters;
}

}  // namespace platform
