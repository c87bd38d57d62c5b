// Events on Wayland: what the server is asked to post, performed through the virtual keyboard
// and pointer.
#include "platform/wayland/events_wayland.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/posix/sleep_posix.h"
#include "platform/trace.h"
#include "platform/wayland/source_wayland.h"

namespace platform::wayland {

namespace {

// Fn has no modifier here.
xkb_mod_mask_t maskOf(const ModifierMasks& masks, display::Modifier modifier) {
    switch (modifier) {
        case display::Modifier::super:
            return masks.super;
        case display::Modifier::control:
            return masks.control;
        case display::Modifier::alt:
            return masks.alt;
        case display::Modifier::shift:
            return masks.shift;
    }
    return 0;
}

// Once the compositor answers, it has handled the events and sent on what they make to the
// clients: the helper replies, or pauses, only after they are on their way. Two kinds go
// without that wait, in order behind what came before: the keys after a new keymap, which takes
// sway some 15 ms to compile and hand on, longer than the pause after a chunk; and the steps of
// a drag, which sway answers late while it draws the moving pointer. The round trip that ends
// every command (deliverPosted) waits for them all.
enum class Then { answer, flush };

// Holds the connection through one event call, posts nothing once the compositor is gone, and
// marks when the posting began. `post` answers whether to wait for the compositor's answer.
template <typename Post>
void posting(platform::EventSource& handle, Post post) {
    const std::lock_guard<std::timed_mutex> lock{connectionLock()};
    Source& source = static_cast<Source&>(handle);
    // A command that gave up on an unanswered round trip posts nothing more of itself.
    if (source.connection->lost || source.stalled) return;
    // With no keyboard or pointer on the seat before the helper's, each client asks for its own
    // when they appear, and gets no events until it has one: the first key after start-up was
    // seen lost.
    if (posix::MonotonicClock::now() < source.devicesSettled) {
        std::this_thread::sleep_until(source.devicesSettled);
    }
    source.postStarted = posix::MonotonicClock::now();
    if (post(source) == Then::flush) {
        flush(*source.connection);
    } else {
        deliver(source);
    }
}

std::optional<display::PressedKeys> pressWithModifiers(
    Source& source, uint32_t keysym, std::span<const display::Modifier> modifiers) {
    Keyboard& keyboard = *source.keyboard;
    const std::optional<Stroke> stroke = strokeFor(keyboard.keymap, keysym);
    if (!stroke) return std::nullopt;
    source.keyedSinceCommit.clear();
    display::PressedKeys pressed{stroke->keycode, {}, keyboard.modifiers};
    xkb_mod_mask_t mask = keyboard.modifiers;
    for (const display::Modifier modifier : modifiers) {
        mask |= maskOf(keyboard.keymap.masks, modifier);
        const std::optional<Stroke> key =
            strokeFor(keyboard.keymap, display::modifierKeysym(modifier));
        // A modifier's own key pressed as the key of the combination goes down once.
        if (!key || key->keycode == stroke->keycode) continue;
        if (std::find(keyboard.held.begin(), keyboard.held.end(), key->keycode) !=
            keyboard.held.end()) {
            continue;
        }
        pressKey(keyboard, key->keycode);
        pressed.modifierKeys.push_back(key->keycode);
    }
    setModifiers(keyboard, mask);
    pressKey(keyboard, stroke->keycode);
    return pressed;
}

// A press or release at a point happens there: the pointer goes there first if it is not.
void moveIfElsewhere(Source& source, Point at) {
    if (source.pointer->placed != at) movePointer(*source.connection, *source.pointer, at);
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
        // Made once for the life of the helper: the compositor tells it from then on whether
        // the focused window has a text input to commit to.
        source->inputMethod = createInputMethod(c);
        roundtrip(c);
        readWhileIdle(c);
        source->devicesSettled = posix::MonotonicClock::now() + devicesSettle;
        cleanUpAtEnd(*source);
        return source;
    }();
    return opened;
}

platform::EventSource* createEventSource() { return openedSource(); }

bool deliver(Source& source) {
    if (source.stalled) return false;
    const uint64_t presses = source.keyboard->presses;
    if (roundtrip(*source.connection)) {
        source.keyboard->delivered = presses;
        if (source.inputMethod) commitsTaken(*source.inputMethod);
        return true;
    }
    // Stopped or gone, the compositor may take the rest late or never: the command gives up, and
    // nothing it pressed stays down meanwhile.
    source.stalled = true;
    if (!source.connection->lost) releaseEverything(source);
    return false;
}

bool deliverPosted() {
    const std::lock_guard<std::timed_mutex> lock{connectionLock()};
    Source* source = openedSource();
    if (!source) return false;
    bool delivered = deliver(*source) && !source->lostText;
    if (source->inputMethod && !commitsKept(*source->inputMethod)) {
        if (tracing()) trace("wayland typing: the text input went away during a commit");
        delivered = false;
    }
    source->stalled = false;
    source->lostText = false;
    source->keyedInCommand = false;
    return delivered;
}

void postMotion(platform::EventSource& handle, Point at, bool dragging) {
    posting(handle, [&](Source& source) {
        movePointer(*source.connection, *source.pointer, at);
        return dragging ? Then::flush : Then::answer;
    });
}

void postButton(platform::EventSource& handle, MouseButton button, bool down, Point at) {
    posting(handle, [&](Source& source) {
        moveIfElsewhere(source, at);
        const uint32_t code = button == MouseButton::right    ? BTN_RIGHT
                              : button == MouseButton::center ? BTN_MIDDLE
                                                              : BTN_LEFT;
        if (down) {
            pressButton(*source.pointer, code);
        } else {
            releaseButton(*source.pointer, code);
        }
        return Then::answer;
    });
}

void postScroll(platform::EventSource& handle, int32_t vertical, int32_t horizontal) {
    posting(handle, [&](Source& source) {
        scrollWheels(*source.pointer, vertical, horizontal);
        return Then::answer;
    });
}

std::optional<display::PressedKeys> pressCombination(platform::EventSource& handle, uint32_t keysym,
                                                     std::span<const display::Modifier> modifiers) {
    std::optional<display::PressedKeys> pressed;
    posting(handle, [&](Source& source) {
        pressed = pressWithModifiers(source, keysym, modifiers);
        return Then::answer;
    });
    return pressed;
}

void releaseCombination(platform::EventSource& handle, const display::PressedKeys& keys) {
    posting(handle, [&](Source& source) {
        Keyboard& keyboard = *source.keyboard;
        releaseKey(keyboard, keys.key);
        for (auto key = keys.modifierKeys.rbegin(); key != keys.modifierKeys.rend(); ++key) {
            releaseKey(keyboard, *key);
        }
        setModifiers(keyboard, keys.modifiersBefore);
        return Then::answer;
    });
}

void typeText(platform::EventSource& handle, std::u16string_view units) {
    posting(handle, [&](Source& source) {
        const bool newKeymap = typeUnits(source, units.data(), units.size());
        return newKeymap ? Then::flush : Then::answer;
    });
}

std::optional<posix::MonotonicClock::time_point> takePostStarted() {
    Source* source = openedSource();
    if (!source) return std::nullopt;
    return std::exchange(source->postStarted, std::nullopt);
}

}  // namespace platform::wayland
