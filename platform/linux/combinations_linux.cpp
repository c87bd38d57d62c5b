#include "platform/linux/combinations_linux.h"

#include <iterator>
#include <utility>
#include <vector>

#include "platform/xkb/us_keysyms_xkb.h"

namespace platform::linuxos {

namespace {

// Flags in the order their modifier keys go down. Fn has no key here.
constexpr std::pair<uint64_t, display::Modifier> modifierFlags[] = {
    {eventFlag::command, display::Modifier::super},
    {eventFlag::control, display::Modifier::control},
    {eventFlag::alternate, display::Modifier::alt},
    {eventFlag::shift, display::Modifier::shift},
};

struct HeldCombination {
    EventSource* source = nullptr;
    uint16_t keyCode = 0;  // the event's virtual key code
    display::PressedKeys keys;
};

// Combinations pressed and not yet let go of, in pressing order. Events are posted from the
// request thread alone.
std::vector<HeldCombination> held;

}  // namespace

void pressCombination(display::DisplayServer& server, EventSource& source, uint16_t keyCode,
                      uint64_t flags) {
    std::vector<display::Modifier> modifiers;
    for (const auto& [flag, modifier] : modifierFlags) {
        if (flags & flag) modifiers.push_back(modifier);
    }
    std::optional<display::PressedKeys> keys =
        server.pressKeys(source, xkb::usKeysym(keyCode), modifiers);
    if (keys) held.push_back({&source, keyCode, std::move(*keys)});
}

void releaseCombination(display::DisplayServer& server, EventSource& source, uint16_t keyCode) {
    for (auto combination = held.rbegin(); combination != held.rend(); ++combination) {
        if (combination->source != &source || combination->keyCode != keyCode) continue;
        server.releaseKeys(source, combination->keys);
        held.erase(std::next(combination).base());
        return;
    }
}

}  // namespace platform::linuxos
