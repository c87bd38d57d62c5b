// The texts the typing tests send on every backend: every script the keymaps hold and do not,
// surrogate pairs cut between two chunks, combining marks, and control characters.
#pragma once

#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace support {

// The 16th unit of the emoji line is the emoji's high surrogate, so the pair is cut between two
// chunks; the Cyrillic line has more distinct letters than there are spare keycodes on X11.
// A BMP character as UTF-8.
inline std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// 300 distinct CJK ideographs, every seventh from the block's start.
inline std::string distinctCjk() {
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 300 * 7; c += 7) text += utf8(c);
    return text;
}

struct TypingText {
    const char* name;
    std::string text;
};

inline const TypingText typingTexts[] = {
    {"ascii", "Hello, World! 0123456789 ~`@#$%^&*()_+-={}[]|\\:;\"'<>?,./"},
    {"latin-1",
     "d\u00e9j\u00e0 vu \u00d1 \u00df \u00ff \u00bf\u00a1 \u00ab\u00bb \u00b5\u00a0\u00e6"},
    {"cyrillic",
     "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442"
     "\u0438\u0445 \u043c\u044f\u0433\u043a\u0438\u0445 \u0444\u0440\u0430\u043d"
     "\u0446\u0443\u0437\u0441\u043a\u0438\u0445 \u0431\u0443\u043b\u043e\u043a, "
     "\u0434\u0430 \u0432\u044b\u043f\u0435\u0439 \u0447\u0430\u044e"},
    {"cjk", "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8 \u4e2d\u6587 \ud55c\uad6d\uc5b4"},
    {"emoji", "abcdefghijklmno\U0001F600 ok \U0001F44D\U0001F3FD\U0001F1EB\U0001F1F7"},
    {"combining", "e\u0301 a\u0308 n\u0303 \u0939\u093f\u0928\u094d\u0926\u0940"},
    {"controls", "one\ttwo\nthree\n\tfour"},
};

// The text of that name from the table above.
inline const TypingText& typingText(std::string_view name) {
    for (const TypingText& text : typingTexts) {
        if (text.name == name) return text;
    }
    throw std::out_of_range("no typing text named " + std::string(name));
}

// 500 characters of several scripts, emoji and ASCII in turn, as a browser test types them.
inline std::string mixedText() {
    const std::string parts[] = {
        "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 ",
        "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8 ",
        "\U0001F600\U0001F44D\U0001F3FD ",
        "\u00c5\u00c4\u00d6 \u00e5\u00e4\u00f6 \u00e9\u00f1 ",
        "\uad6d\uc5b4 \u4e2d\u6587 ",
        "Hello, world! ",
        "\u0394\u03b5\u03bb\u03c4\u03b1 \u05e9\u05dc\u05d5\u05dd ",
    };
    std::string text;
    std::size_t characters = 0;
    for (int round = 0; characters < 500; ++round) {
        const std::string& part = parts[round % std::size(parts)];
        for (std::size_t i = 0; i < part.size() && characters < 500; ++characters) {
            std::size_t length = 1;
            while (i + length < part.size() && (part[i + length] & 0xC0) == 0x80) ++length;
            text += part.substr(i, length);
            i += length;
        }
    }
    return text;
}

}  // namespace support
