/*
 * Turns text such as "shift+cmd" into flag bits, and flag bits into key events. One table serves
 * both: a text is cut into pieces, each piece is looked up by name and its bit merged into the
 * result, while holdModifiers walks the same table to press or release the matching keys, using
 * the shared event source.
 */
#include "input/modifiers.h"

#include <array>

#include "input/post.h"
#include "platform/events.h"
#include "platform/text.h"

namespace input {

namespace {

struct Modifier {
    const char* name;
    uint64_t flag;
    uint16_t keyCode;  // the left-hand key, in the first platform's codes
};

constexpr std::array<Modifier, 5> modifiers{{
    {"cmd", platform::eventFlag::command, 55},
    {"ctrl", platform::eventFlag::control, 59},
    {"alt", platform::eventFlag::alternate, 58},
    {"shift", platform::eventFlag::shift, 56},
    {"fn", platform::eventFlag::secondaryFn, 63},
}};

}  // namespace

std::vector<std::string> splitPieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const std::string& character : platform::graphemeClusters(text)) {
        if (character == "+") {
            if (!piece.empty()) pieces.push_back(platform::canonicalForm(piece));
            piece.clear();
        } else {
            piece += character;
        }
    }
    if (!piece.empty()) pieces.push_back(platform::canonicalForm(piece));
    return pieces;
}

std::optional<uint64_t> modifierFlagOf(const std::string& name) {
    for (const Modifier& m : modifiers) {
        if (name == m.name) return m.flag;
    }
    return std::nullopt;
}

std::optional<uint64_t> modifierFlags(const std::string& text) {
    if (text.size() > platform::longestText) return std::nullopt;
    uint64_t flags = 0;
    for (const std::string& piece : splitPieces(text)) {
        const std::optional<uint64_t> flag = modifierFlagOf(piece);
        if (!flag) return std::nullopt;
        // Merging with "or" makes a repeated name count once: "cmd+cmd" gives the same flags as
        // "cmd".
        flags |= *flag;
    }
    return flags;
}

// The table's order decides, not the text's: "shift+cmd" presses cmd, then shift, and releases
// shift, then cmd.
void holdModifiers(uint64_t flags, bool down) {
    uint64_t held = down ? 0 : flags;
    const auto step = [&](const Modifier& m) {
        if (!(flags & m.flag)) return;
        // Updated before the event is created, so the keys that follow carry the right flags even
        // when this key's event cannot be made.
        held = down ? held | m.flag : held & ~m.flag;
        platform::EventPtr event{platform::createKeyboardEvent(source, m.keyCode, down)};
        if (!event) return;
        platform::setFlags(event.get(), held);
        post(event.get());
    };
    if (down) {
        for (const Modifier& m : modifiers) step(m);
    } else {
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) step(*m);
    }
}

}  // namespace input
