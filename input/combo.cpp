#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "input/event_ptr.h"
#include "input/keys.h"
#include "input/post.h"
#include "protocol/unicode.h"

namespace {

constexpr uint32_t pressHold = 20000;

// Splits at every "+" that stands as a character of its own: a "+" carrying a combining mark
// is part of a larger character, not a separator. Empty pieces are dropped.
std::vector<icu::UnicodeString> splitPieces(const icu::UnicodeString& text) {
    std::vector<icu::UnicodeString> pieces;
    // Made once: building the iterator costs more than splitting a combination with it.
    static const std::unique_ptr<icu::BreakIterator> characters = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made{
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)};
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!characters) return pieces;
    characters->setText(text);
    icu::UnicodeString piece;
    for (int32_t start = characters->first(), end = characters->next();
         end != icu::BreakIterator::DONE; start = end, end = characters->next()) {
        const icu::UnicodeString character = text.tempSubStringBetween(start, end);
        if (character == u"+") {
            if (!piece.isEmpty()) pieces.push_back(piece);
            piece.remove();
        } else {
            piece += character;
        }
    }
    if (!piece.isEmpty()) pieces.push_back(piece);
    return pieces;
}

// Names are matched under canonical equivalence, so a piece is compared in its decomposed form.
// Every name is ASCII and so already in that form.
std::string canonicalName(const icu::UnicodeString& piece) {
    std::string text;
    piece.toUTF8String(text);
    return canonicalForm(text);
}

std::optional<uint64_t> modifierFlagOf(const std::string& name) {
    if (name == "cmd") return modifierFlag::command;
    if (name == "ctrl") return modifierFlag::control;
    if (name == "alt") return modifierFlag::alternate;
    if (name == "shift") return modifierFlag::shift;
    if (name == "fn") return modifierFlag::secondaryFn;
    return std::nullopt;
}

EventPtr sendKey(uint16_t code, bool keyDown, uint64_t flags) {
    EventPtr event{platform::createKeyboardEvent(source, code, keyDown)};
    if (event) {
        platform::setFlags(event.get(), flags);
        post(event.get());
    }
    return event;
}

}  // namespace

bool pressCombo(const std::string& combination) {
    // Beyond what ICU can hold at once; read as a shorter text it could press the wrong key.
    if (combination.size() > INT32_MAX) return false;
    const std::vector<icu::UnicodeString> pieces =
        splitPieces(icu::UnicodeString::fromUTF8(combination));
    if (pieces.empty()) return false;

    const auto key = KEYCODES.find(canonicalName(pieces.back()));
    if (key == KEYCODES.end()) return false;

    uint64_t flags = 0;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::optional<uint64_t> flag = modifierFlagOf(canonicalName(pieces[i]));
        if (!flag) return false;
        flags |= *flag;
    }

    const EventPtr down = sendKey(key->second, true, flags);
    platform::sleepMicroseconds(pressHold);
    const EventPtr up = sendKey(key->second, false, flags);
    return true;
}
