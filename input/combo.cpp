#include <cstdint>
#include <optional>
#include <vector>

#include "input/keys.h"
#include "input/post.h"
#include "platform/events.h"
#include "platform/sleep.h"
#include "platform/text.h"

namespace input {

namespace {

// Splits at every "+" that stands as a character of its own: a "+" carrying a combining mark
// is part of a larger character, not a separator. Empty pieces are dropped. Names are matched
// under canonical equivalence, so each piece comes in its decomposed form; every name is ASCII
// and so already in that form.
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
    if (name == "cmd") return platform::eventFlag::command;
    if (name == "ctrl") return platform::eventFlag::control;
    if (name == "alt") return platform::eventFlag::alternate;
    if (name == "shift") return platform::eventFlag::shift;
    if (name == "fn") return platform::eventFlag::secondaryFn;
    return std::nullopt;
}

platform::EventPtr sendKey(uint16_t code, bool keyDown, uint64_t flags) {
    platform::EventPtr event{platform::createKeyboardEvent(source, code, keyDown)};
    if (event) {
        platform::setFlags(event.get(), flags);
        post(event.get());
    }
    return event;
}

}  // namespace

bool pressCombo(const std::string& combination) {
    // Read as a shorter text it could press the wrong key.
    if (combination.size() > platform::longestText) return false;
    const std::vector<std::string> pieces = splitPieces(combination);
    if (pieces.empty()) return false;

    const auto key = KEYCODES.find(pieces.back());
    if (key == KEYCODES.end()) return false;

    uint64_t flags = 0;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::optional<uint64_t> flag = modifierFlagOf(pieces[i]);
        if (!flag) return false;
        flags |= *flag;
    }

    const platform::EventPtr down = sendKey(key->second, true, flags);
    platform::sleepMicroseconds(pressHold);
    const platform::EventPtr up = sendKey(key->second, false, flags);
    platform::deliverPosted();
    return true;
}

}  // namespace input
