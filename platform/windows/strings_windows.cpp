// Conversions through MultiByteToWideChar and WideCharToMultiByte. The text is repaired first
// with the program's own rule, so that every system replaces the same bytes; the system's own
// replacement then never comes into play.
#include "platform/windows/strings_windows.h"

#include <windows.h>

#include <limits>

#include "text/utf8.h"

namespace platform::windows {

namespace {

// The calls count in int; longer texts go through in pieces cut at a character's start.
constexpr std::size_t piece = std::numeric_limits<int>::max() / 4;

void appendWide(std::string_view text, std::wstring& out) {
    if (text.empty()) return;
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (units <= 0) return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(units));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data() + at, units);
}

}  // namespace

std::wstring wideFromUtf8(std::string_view text) {
    std::string repaired;
    if (!text::isValidUtf8(text)) {
        repaired = text::validUtf8(text);
        text = repaired;
    }
    std::wstring out;
    while (text.size() > piece) {
        std::size_t cut = piece;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        appendWide(text.substr(0, cut), out);
        text.remove_prefix(cut);
    }
    appendWide(text, out);
    return out;
}

std::string utf8FromWide(std::wstring_view text) {
    std::string out;
    while (!text.empty()) {
        std::size_t count = std::min(text.size(), piece);
        // Never between the two halves of a pair.
        if (count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] < 0xDC00) --count;
        const int units = static_cast<int>(count);
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
        if (size > 0) {
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(size));
            WideCharToMultiByte(CP_UTF8, 0, text.data(), units, out.data() + at, size, nullptr,
                                nullptr);
        }
        text.remove_prefix(count);
    }
    return out;
}

}  // namespace platform::windows
