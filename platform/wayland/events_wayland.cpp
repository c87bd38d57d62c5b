// Events on Wayland: posting performs what an event records through the virtual keyboard and
// pointer.
#include "platform/wayland/events_wayland.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/posix/sleep_posix.h"
#include "platform/wayland/source_wayland.h"
#include "platform/xkb/us_keysyms_xkb.h"

namespace platform::wayland {

namespace {

using session::EventRecord;

struct ModifierKey {
    uint64_t flag;
    xkb_keysym_t keysym;
    xkb_mod_mask_t ModifierMasks::*mask;
};
// In the order their keys go down. Fn has no modifier here.
constexpr ModifierKey modifierKeys[] = {
    {eventFlag::command, XKB_KEY_Super_L, &ModifierMasks::super},
    {eventFlag::control, XKB_KEY_Control_L, &ModifierMasks::control},
    {eventFlag::alternate, XKB_KEY_Alt_L, &ModifierMasks::alt},
    {eventFlag::shift, XKB_KEY_Shift_L, &ModifierMasks::shift},
};

void pressCombo(Source& source, const EventRecord& event) {
    Keyboard& keyboard = *source.keyboard;
    const std::optional<Stroke> stroke = strokeFor(keyboard.keymap, xkb::usKeysym(event.keyCode));
    if (!stroke) return;
    HeldCombo combo{event.keyCode, stroke->keycode, {}, keyboard.modifiers};
    xkb_mod_mask_t modifiers = keyboard.modifiers;
    for (const ModifierKey& modifier : modifierKeys) {
        if (!(event.flags & modifier.flag)) continue;
        modifiers |= keyboard.keymap.masks.*modifier.mask;
        const std::optional<Stroke> key = strokeFor(keyboard.keymap, modifier.keysym);
        if (!key) continue;
        if (std::find(keyboard.held.begin(), keyboard.held.end(), key->keycode) !=
            keyboard.held.end()) {
            continue;
        }
        pressKey(keyboard, key->keycode);
        combo.modifierKeys.push_back(key->keycode);
    }
    setModifiers(keyboard, modifiers);
    pressKey(keyboard, stroke->keycode);
    source.combos.push_back(std::move(combo));
}

void releaseCombo(Source& source, const EventRecord& event) {
    Keyboard& keyboard = *source.keyboard;
    for (auto combo = source.combos.rbegin(); combo != source.combos.rend(); ++combo) {
        if (combo->code != event.keyCode) continue;
        releaseKey(keyboard, combo->key);
        for (auto key = combo->modifierKeys.rbegin(); key != combo->modifierKeys.rend(); ++key) {
            releaseKey(keyboard, *key);
        }
        setModifiers(keyboard, combo->modifiersBefore);
        source.combos.erase(std::next(combo).base());
        return;
    }
}

// Answers whether the compositor has a new keymap to take in.
bool postKey(Source& source, const EventRecord& event) {
    // The characters are typed on key-down; the key-up that carries them again adds nothing.
    if (event.carriesText) return typeUnits(source, event.text.data(), event.text.size());
    if (event.keyDown) {
        pressCombo(source, event);
    } else {
        releaseCombo(source, event);
    }
    return false;
}

void postMouse(Source& source, const EventRecord& event) {
    Pointer& pointer = *source.pointer;
    const uint32_t button = event.button == MouseButton::right    ? BTN_RIGHT
                            : event.button == MouseButton::center ? BTN_MIDDLE
                                                                  : BTN_LEFT;
    switch (event.mouseType) {
        case MouseType::moved:
        case MouseType::leftDragged:
        case MouseType::rightDragged:
        case MouseType::otherDragged:
            return movePointer(*source.connection, pointer, event.at);
        case MouseType::leftDown:
        case MouseType::rightDown:
        case MouseType::otherDown:
            // A press at a point happens there: the pointer goes there first if it is not.
            if (pointer.placed != event.at) movePointer(*source.connection, pointer, event.at);
            return pressButton(pointer, button);
        case MouseType::leftUp:
        case MouseType::rightUp:
        case MouseType::otherUp:
            if (pointer.placed != event.at) movePointer(*source.connection, pointer, event.at);
            return releaseButton(pointer, button);
    }
}

}  // namespace

Source* openedSource() {
    static Source* const opened = []() -> Source* {
        if (!offersVirtualDevices()) return nullptr;
        Connection& c = *connection();
        Keyboard* keyboard = createKeyboard(c);
        if (!keyboard) return nullptr;
        auto* source = new Source;
        source->connection = &c;
        source->keyboard = keyboard;
        source->pointer = createPointer(c);
        roundtrip(c);
        source->devicesSettled = posix::MonotonicClock::now() + devicesSettle;
        cleanUpAtEnd(*source);
        return source;
    }();
    return opened;
}

EventSource* createEventSource() { return openedSource(); }

void postEvent(const EventRecord& event) {
    const std::lock_guard<std::timed_mutex> lock{connectionLock()};
    Source& source = *static_cast<Source*>(event.source);
    if (source.connection->lost || event.repeatsText()) return;
    // With no keyboard or pointer on the seat before the helper's, each client asks for its own
    // when they appear, and gets no events until it has one: the first key after start-up was
    // seen lost.
    if (posix::MonotonicClock::now() < source.devicesSettled) {
        std::this_thread::sleep_until(source.devicesSettled);
    }
    source.postStarted = posix::MonotonicClock::now();
    bool newKeymap = false;
    switch (event.kind) {
        case EventRecord::Kind::mouse:
            postMouse(source, event);
            break;
        case EventRecord::Kind::scroll:
            scrollWheels(*source.pointer, event.verticalLines, event.horizontalLines);
            break;
        case EventRecord::Kind::key:
            newKeymap = postKey(source, event);
            break;
    }
    // Once the compositor answers, it has handled the events and sent on what they make to the
    // clients: the helper replies, or pauses, only after they are on their way. Two kinds go
    // without that wait, in order behind what came before: the keys after a new keymap, which
    // takes sway some 15 ms to compile and hand on, longer than the pause after a chunk; and the
    // steps of a drag, which sway answers late while it draws the moving pointer, and whose
    // release at the end waits for them all.
    const bool dragStep =
        event.kind == EventRecord::Kind::mouse && (event.mouseType == MouseType::leftDragged ||
                                                   event.mouseType == MouseType::otherDragged);
    if (newKeymap || dragStep) {
        flush(*source.connection);
    } else {
        roundtrip(*source.connection);
    }
}

// A pause counts from the start of posting the event before it, as on X11.
void sleepMicroseconds(uint32_t microseconds) {
    std::optional<posix::MonotonicClock::time_point> none;
    Source* source = openedSource();
    posix::pauseAfterPosting(source ? source->postStarted : none, microseconds);
}

}  // namespace platform::wayland
