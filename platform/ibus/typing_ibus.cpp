#include "platform/ibus/typing_ibus.h"

#include <optional>
#include <thread>
#include <utility>

#include "platform/ibus/text_ibus.h"
#include "platform/trace.h"

namespace platform::ibus {

namespace {

constexpr uint32_t keysymReturn = 0xff0d;
constexpr uint32_t keysymTab = 0xff09;
constexpr uint32_t keysymBackSpace = 0xff08;
constexpr uint32_t keysymEscape = 0xff1b;
constexpr uint32_t keysymDelete = 0xffff;
constexpr uint32_t keysymShift = 0xffe1;

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The keys that edit rather than write: their characters are no text to commit.
std::optional<uint32_t> editingKeysym(char32_t point) {
    switch (point) {
        case U'\b':
            return keysymBackSpace;
        case 0x1B:
            return keysymEscape;
        case 0x7F:
            return keysymDelete;
    }
    return std::nullopt;
}

// The keysym of a character the layout types, as the US layout has it: printable ASCII, and the
// keys of line feed, tab and the editing keys.
std::optional<uint32_t> layoutKeysym(char32_t point) {
    if (point >= 0x20 && point < 0x7F) return point;
    if (point == U'\n' || point == U'\r') return keysymReturn;
    if (point == U'\t') return keysymTab;
    return editingKeysym(point);
}

// Control characters with no key of their own are dropped, as on the other servers.
bool isDropped(char32_t point) {
    if (layoutKeysym(point)) return false;
    return point < 0x20 || (point >= 0x80 && point < 0xA0);
}

void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// With the engine standing in, keys pass it on their way: each key is waited for there before
// the next commit, which would otherwise overtake it. Only the editing keys go so: a line feed or
// a tab is a character of the text like any other, and committed.
void pressPiece(const TextPiece& piece, bool committing, const KeyPoster& keys,
                std::chrono::milliseconds landing, std::string_view server) {
    if (committing && !piece.keysyms.empty()) waitForCommitLanded();
    for (const uint32_t keysym : piece.keysyms) {
        const bool shift =
            !committing && keys.losesLevelShift && needsShift(keysym) && !keys.held(keysymShift);
        const uint64_t seen = committing ? keysSeen() : 0;
        if (shift) keys.post(keysymShift, true);
        keys.post(keysym, true);
        keys.post(keysym, false);
        if (shift) keys.post(keysymShift, false);
        if (committing && !waitForKeysSeen(seen + 2)) {
            if (tracing()) trace(std::string(server) + " a key did not pass the helper's engine");
        }
    }
    // The compositor sends a key on from its main loop after the engine let it pass, where a
    // commit that left later may still overtake it.
    if (committing && !piece.keysyms.empty()) std::this_thread::sleep_for(landing);
}

}  // namespace

std::u32string codePoints(char16_t& pendingHigh, std::u16string_view units) {
    std::u32string points;
    for (const char16_t unit : units) {
        const char16_t high = std::exchange(pendingHigh, 0);
        if (isHigh(unit)) {
            pendingHigh = unit;
        } else if (isLow(unit)) {
            if (high)
                points.push_back(0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

std::vector<TextPiece> textPieces(std::u32string_view points, bool committing) {
    std::vector<TextPiece> pieces;
    const auto keyPiece = [&]() -> TextPiece& {
        if (pieces.empty() || !pieces.back().text.empty()) pieces.emplace_back();
        return pieces.back();
    };
    for (const char32_t point : points) {
        if (isDropped(point)) continue;
        const std::optional<uint32_t> keysym = layoutKeysym(point);
        if (keysym && (!committing || editingKeysym(point))) {
            keyPiece().keysyms.push_back(*keysym);
        } else if (!committing) {
            keyPiece().lost = true;
        } else {
            if (pieces.empty() || !pieces.back().keysyms.empty() || pieces.back().lost)
                pieces.emplace_back();
            appendUtf8(pieces.back().text, point);
        }
    }
    return pieces;
}

TextToType textToType(std::u32string_view points) {
    TextToType text;
    text.committing = standIn();
    text.pieces = textPieces(points, text.committing);
    return text;
}

bool needsShift(uint32_t keysym) {
    if (keysym >= 'A' && keysym <= 'Z') return true;
    if (keysym >= 0x7F) return false;
    return std::string_view("~!@#$%^&*()_+{}|:\"<>?").find(static_cast<char>(keysym)) !=
           std::string_view::npos;
}

bool typePieces(const std::vector<TextPiece>& pieces, bool committing, const KeyPoster& keys,
                std::chrono::milliseconds landing, std::string_view server) {
    bool whole = true;
    for (const TextPiece& piece : pieces) {
        if (piece.lost) {
            whole = false;
            if (tracing())
                trace(std::string(server) + " a text outside the layout with no IBus to commit it");
        }
        pressPiece(piece, committing, keys, landing, server);
        if (!piece.text.empty() && !commitText(piece.text)) {
            whole = false;
            if (tracing()) trace(std::string(server) + " a text could not be committed");
        }
    }
    return whole;
}

}  // namespace platform::ibus
