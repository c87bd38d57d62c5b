// What the servers that post buttons as evdev codes and keys one keysym at a time keep alike: the
// code of each button, the buttons held down, and the modifiers a combination puts down.
#pragma once

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/display/display_server.h"
#include "platform/events.h"

namespace platform::display {

constexpr uint32_t evdevButton(MouseButton button) {
    return button == MouseButton::right    ? BTN_RIGHT
           : button == MouseButton::center ? BTN_MIDDLE
                                           : BTN_LEFT;
}

// Keeps `held` to the buttons down, each once, so that the helper's end releases exactly those
// and a second press or an unmatched release changes nothing there.
inline void noteButton(std::vector<uint32_t>& held, uint32_t code, bool down) {
    const auto found = std::find(held.begin(), held.end(), code);
    if (down && found == held.end()) held.push_back(code);
    if (!down && found != held.end()) held.erase(found);
}

// Puts down, in order, the modifiers of a combination that are not held already, and answers the
// keys it put down: only those go up with the combination, so a modifier the client holds stays
// held. `holds(keysym)` tells whether a key is down; `press(keysym)` sends it down and tells
// whether the layout had a key for it.
template <typename Holds, typename Press>
std::vector<uint32_t> pressModifiers(std::span<const Modifier> modifiers, Holds holds,
                                     Press press) {
    std::vector<uint32_t> pressed;
    for (const Modifier modifier : modifiers) {
        const uint32_t key = modifierKeysym(modifier);
        if (holds(key)) continue;
        if (press(key)) pressed.push_back(key);
    }
    return pressed;
}

}  // namespace platform::display
