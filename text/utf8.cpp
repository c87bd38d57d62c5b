/*
 * Checks, repairs and converts byte strings by stepping through them with sequenceLength, which
 * gives the size of the character at a position or 0 if none is well formed there. On 0,
 * isValidUtf8 gives up, while validUtf8 and utf16Of emit one U+FFFD, skip one byte and try again,
 * so both repair the same places. utf8Slices validates nothing and looks only for continuation
 * bytes near a cut.
 */
#include "text/utf8.h"

namespace text {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence starting at `at`, or 0.
std::size_t sequenceLength(std::string_view s, std::size_t at) {
    // Plain char may be signed, in which case bytes from 0x80 up would compare as negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // 0xC0 and 0xC1 could only begin overlong forms and 0x80 to 0xBF are continuation bytes, so
    // these leads fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // A smaller second byte would give a value under U+10000, which fits in three bytes.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Must precede the checks below, which read the bytes after the lead.
    if (at + length > s.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        // ASCII runs are the common case and need no decoding.
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = sequenceLength(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string validUtf8(std::string_view bytes) {
    std::string out;
    // Only a first estimate: a replaced byte becomes three, so the string may outgrow it.
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, at);
        if (length == 0) {
            out += replacement;
            // Skipping just one byte keeps a good character after a broken lead: C3 41 gives
            // U+FFFD and then "A".
            ++at;
        } else {
            out.append(bytes, at, length);
            at += length;
        }
    }
    return out;
}

std::u16string utf16Of(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, at);
        if (length == 0) {
            units.push_back(u'\uFFFD');
            ++at;
            continue;
        }
        const auto byte = [&](std::size_t i) {
            // The mask keeps the six payload bits and also drops any sign extension from char.
            return static_cast<char32_t>(bytes[at + i]) & 0x3F;
        };
        const char32_t lead = static_cast<unsigned char>(bytes[at]);
        char32_t point = 0;
        switch (length) {
            case 1:
                point = lead;
                break;
            case 2:
                // For C3 A9 this is (0x03 << 6) | 0x29 = 0xE9.
                point = ((lead & 0x1F) << 6) | byte(1);
                break;
            case 3:
                point = ((lead & 0x0F) << 12) | (byte(1) << 6) | byte(2);
                break;
            default:
                point = ((lead & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
                break;
        }
        if (point < 0x10000) {
            units.push_back(static_cast<char16_t>(point));
        } else {
            // U+1F600 leaves 0xF600, whose upper ten bits are 0x3D and lower ten 0x200, giving
            // D83D DE00.
            point -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        }
        at += length;
    }
    return units;
}

std::vector<std::string_view> utf8Slices(std::string_view text, std::size_t most) {
    std::vector<std::string_view> slices;
    while (!text.empty()) {
        std::size_t n = text.size() <= most ? text.size() : most;
        // Back up over at most three continuation bytes; more than that is not UTF-8 anyway.
        for (int i = 0; i < 3 && n < text.size() && n > 1 &&
                        (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80;
             ++i) {
            --n;
        }
        slices.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return slices;
}

}  // namespace text
