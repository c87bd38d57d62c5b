#include <cstdint>
#include <optional>
#include <vector>

#include "input/keys.h"
#include "input/modifiers.h"
#include "input/post.h"
#include "platform/events.h"
#include "platform/keyboard_layout.h"
#include "platform/sleep.h"
#include "platform/text.h"

namespace input {

namespace {

// A key named by the character it types is the key that types it on the layout in use: the
// table's code is where it sits on the US layout, and there another layout may have another
// character ("cmd+a" at the US position of "a" is Command-Q on a French keyboard, which quits
// the application). A system that finds no key for it, or finds the table's key through its
// keymap itself, takes the table's code. Named keys (return, the arrows, f1 ...) sit at the same
// place on every layout and keep their codes.
uint16_t keyCodeOf(const std::string& name, uint16_t tableCode) {
    const bool isCharacter = name.size() == 1;  // every character of the table is ASCII
    if (!isCharacter) return tableCode;
    return platform::keyCodeTyping(name).value_or(tableCode);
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

    const uint16_t code = keyCodeOf(key->first, key->second);
    const platform::EventPtr down = sendKey(code, true, flags);
    platform::sleepMicroseconds(pressHold);
    const platform::EventPtr up = sendKey(code, false, flags);
    // The reply comes once the keys have arrived; a combination lost on the way keeps it.
    platform::deliverPosted();
    return true;
}

}  // namespace input
