// Events on X11: posting performs what an event records with XTest on the display that stands
// as the source.
#include "platform/x11/input/events_x11.h"

#include <X11/keysym.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "platform/posix/sleep_posix.h"
#include "platform/x11/input/cleanup_x11.h"
#include "platform/x11/input/display_x11.h"
#include "platform/x11/input/held_x11.h"
#include "platform/x11/input/pointer_x11.h"
#include "platform/x11/input/spare_idle_x11.h"
#include "platform/x11/input/unicode_typing_x11.h"
#include "platform/xkb/us_keysyms_xkb.h"

namespace platform::x11 {

using session::EventRecord;

namespace {

// Flags in the order their modifier keys go down.
constexpr std::pair<uint64_t, KeySym> modifierKeys[] = {
    {eventFlag::command, XK_Super_L},
    {eventFlag::control, XK_Control_L},
    {eventFlag::alternate, XK_Alt_L},
    {eventFlag::shift, XK_Shift_L},
};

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
    const SpareClock::time_point pressable = pressableAt(source.keymap, *spare);
    if (SpareClock::now() < pressable) std::this_thread::sleep_until(pressable);
    return Stroke{spare->keycode, false};
}

void pressWithModifiers(EventSource& source, const EventRecord& event, KeySym keysym) {
    const std::optional<Stroke> stroke = keyStroke(source, keysym);
    if (!stroke) return;
    std::vector<KeyCode> pressed;
    auto press = [&](KeySym modifier) {
        const std::optional<KeyCode> keycode = modifierKeycode(source, modifier);
        if (!keycode || holds(source, *keycode)) return;
        pressKey(source, *keycode);
        pressed.push_back(*keycode);
    };
    for (const auto& [flag, modifier] : modifierKeys) {
        if (event.flags & flag) press(modifier);
    }
    if (stroke->shift) press(XK_Shift_L);
    pressKey(source, stroke->keycode);
    notePressed(source.spares, stroke->keycode, 0);
    source.combos.push_back({event.keyCode, stroke->keycode, std::move(pressed)});
}

void releaseWithModifiers(EventSource& source, const EventRecord& event) {
    for (auto combo = source.combos.rbegin(); combo != source.combos.rend(); ++combo) {
        if (combo->code != event.keyCode) continue;
        releaseKey(source, combo->key);
        notePressed(source.spares, combo->key, 0);
        for (auto modifier = combo->modifiers.rbegin(); modifier != combo->modifiers.rend();
             ++modifier) {
            releaseKey(source, *modifier);
        }
        source.combos.erase(std::next(combo).base());
        return;
    }
}

void postKey(EventSource& source, const EventRecord& event) {
    if (event.carriesText) {
        // The characters are typed on key-down; the key-up that carries them again adds nothing.
        if (event.keyDown) typeUnits(source, event.text.data(), event.text.size());
        return;
    }
    followNewKeymap(source.display, source.keymap, source.spares);
    if (event.keyDown) {
        const KeySym keysym = xkb::usKeysym(event.keyCode);
        if (keysym != NoSymbol) pressWithModifiers(source, event, keysym);
    } else {
        releaseWithModifiers(source, event);
    }
    XSync(source.display, False);
    restoreWhenIdle(source);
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

void postEvent(const EventRecord& event) {
    const std::lock_guard<std::timed_mutex> lock{displayLock()};
    EventSource& source = *static_cast<EventSource*>(event.source);
    if (source.lost) return;
    if (!event.repeatsText()) source.postStarted = posix::MonotonicClock::now();
    switch (event.kind) {
        case EventRecord::Kind::mouse:
            return postMouse(source, event.mouseType, event.button, event.at);
        case EventRecord::Kind::scroll:
            return postScroll(source, event.verticalLines, event.horizontalLines);
        case EventRecord::Kind::key:
            return postKey(source, event);
    }
}

}  // namespace platform::x11
