// Events on X11: what the server is asked to post, performed with XTest on the display that
// stands as the source.
#include "platform/x11/input/events_x11.h"

#include <X11/keysym.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/posix/sleep_posix.h"
#include "platform/x11/input/cleanup_x11.h"
#include "platform/x11/input/held_x11.h"
#include "platform/x11/input/spare_idle_x11.h"

namespace platform::x11 {

namespace {

bool holds(const EventSource& source, KeyCode keycode) {
    return std::find(source.heldKeys.begin(), source.heldKeys.end(), keycode) !=
           source.heldKeys.end();
}

std::optional<KeyCode> modifierKeycode(const EventSource& source, KeySym keysym) {
    const std::optional<Stroke> stroke = strokeFor(source.keymap, keysym);
    if (!stroke) return std::nullopt;
    return stroke->keycode;
}

// The key's stroke on the current keymap, or a spare of its own bound to its keysym, which the
// modifiers of the combination cannot change, once the binding has settled.
std::optional<Stroke> keyStroke(EventSource& source, KeySym keysym) {
    const std::optional<Stroke> stroke = strokeFor(source.keymap, keysym);
    if (stroke && !isSpare(source.spares, stroke->keycode)) return stroke;
    const std::optional<SpareStroke> spare =
        wholeSpareFor(source.display, source.keymap, source.spares, keysym, source.heldKeys);
    if (!spare) return std::nullopt;
    waitUntilPressable(source.display, source.keymap, source.spares, *spare);
    return Stroke{spare->keycode, false};
}

std::optional<display::PressedKeys> pressWithModifiers(
    EventSource& source, KeySym keysym, std::span<const display::Modifier> modifiers) {
    const std::optional<Stroke> stroke = keyStroke(source, keysym);
    if (!stroke) return std::nullopt;
    display::PressedKeys pressed;
    auto press = [&](KeySym modifier) {
        const std::optional<KeyCode> keycode = modifierKeycode(source, modifier);
        // A modifier's own key pressed as the key of the combination goes down once.
        if (!keycode || *keycode == stroke->keycode || holds(source, *keycode)) return;
        pressKey(source, *keycode);
        pressed.modifierKeys.push_back(*keycode);
    };
    for (const display::Modifier modifier : modifiers) press(display::modifierKeysym(modifier));
    if (stroke->shift) press(XK_Shift_L);
    pressKey(source, stroke->keycode);
    notePressed(source.spares, stroke->keycode, 0);
    pressed.key = stroke->keycode;
    return pressed;
}

}  // namespace

platform::EventSource* createEventSource() {
    EventSource* source = openEventSource();
    if (source) prepareSource(*source);
    return source;
}

bool deliverPosted() {
    EventSource* source = openedEventSource();
    if (!source) return true;  // nothing was posted
    const std::lock_guard<std::timed_mutex> lock{displayLock()};
    if (!source->lost) XSync(source->display, False);
    const bool delivered = !source->lost && !source->dropped;
    source->dropped = false;
    return delivered;
}

Posting::Posting(platform::EventSource& handle) : lock{displayLock()} {
    auto& own = static_cast<EventSource&>(handle);
    if (own.lost) return;
    own.postStarted = posix::MonotonicClock::now();
    source = &own;
}

std::optional<display::PressedKeys> pressCombination(EventSource& source, KeySym keysym,
                                                     std::span<const display::Modifier> modifiers) {
    followNewKeymap(source.display, source.keymap, source.spares);
    std::optional<display::PressedKeys> pressed;
    if (keysym != NoSymbol) pressed = pressWithModifiers(source, keysym, modifiers);
    XSync(source.display, False);
    restoreWhenIdle(source);
    return pressed;
}

void releaseCombination(EventSource& source, const display::PressedKeys& keys) {
    followNewKeymap(source.display, source.keymap, source.spares);
    const auto key = static_cast<KeyCode>(keys.key);
    releaseKey(source, key);
    notePressed(source.spares, key, 0);
    for (auto modifier = keys.modifierKeys.rbegin(); modifier != keys.modifierKeys.rend();
         ++modifier) {
        releaseKey(source, static_cast<KeyCode>(*modifier));
    }
    XSync(source.display, False);
    restoreWhenIdle(source);
}

}  // namespace platform::x11
