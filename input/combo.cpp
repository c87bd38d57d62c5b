#include <cstdint>
#include <optional>
#include <vector>

#include "input/keys.h"
#include "input/modifiers.h"
#include "input/post.h"
#include "platform/events.h"
#include "platform/sleep.h"
#include "platform/text.h"

namespace input {

namespace {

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
