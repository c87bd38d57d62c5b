// Event operations on X11: an event records what the input rules set on it, and posting
// performs it with XTest on the display that stands as the source.
#include "platform/x11/input/events_x11.h"

#include <X11/keysym.h>

#include <algorithm>
#include <string>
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

struct PostedEvent : platform::Event {
    enum class Kind { mouse, scroll, key } kind = Kind::mouse;
    EventSource* source = nullptr;
    MouseType mouseType = MouseType::moved;
    MouseButton button = MouseButton::left;
    Point at;
    int32_t verticalLines = 0;
    int32_t horizontalLines = 0;
    uint16_t keyCode = 0;
    bool keyDown = false;
    uint64_t flags = 0;
    bool carriesText = false;
    std::u16string text;
};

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
        wholeSpareFor(source.display, source.spares, keysym, source.heldKeys);
    if (!spare) return std::nullopt;
    if (SpareClock::now() < spare->settled) std::this_thread::sleep_until(spare->settled);
    return Stroke{spare->keycode, false};
}

void pressWithModifiers(EventSource& source, const PostedEvent& event, KeySym keysym) {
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

void releaseWithModifiers(EventSource& source, const PostedEvent& event) {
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

void postKey(EventSource& source, const PostedEvent& event) {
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

PostedEvent* newEvent(platform::EventSource* opaque, PostedEvent::Kind kind) {
    if (!opaque) return nullptr;
    auto* event = new PostedEvent;
    event->kind = kind;
    event->source = static_cast<EventSource*>(opaque);
    return event;
}

PostedEvent* own(platform::Event* event) { return static_cast<PostedEvent*>(event); }

}  // namespace

platform::EventSource* createEventSource() {
    EventSource* source = openEventSource();
    if (source) prepareSource(*source);
    return source;
}

platform::Event* createMouseEvent(platform::EventSource* source, MouseType type, Point at,
                                  MouseButton button) {
    PostedEvent* event = newEvent(source, PostedEvent::Kind::mouse);
    if (event) {
        event->mouseType = type;
        event->button = button;
        event->at = at;
    }
    return event;
}

platform::Event* createScrollEvent(platform::EventSource* source, int32_t wheel1, int32_t wheel2) {
    PostedEvent* event = newEvent(source, PostedEvent::Kind::scroll);
    if (event) {
        event->verticalLines = wheel1;
        event->horizontalLines = wheel2;
    }
    return event;
}

platform::Event* createKeyboardEvent(platform::EventSource* source, uint16_t keyCode,
                                     bool keyDown) {
    PostedEvent* event = newEvent(source, PostedEvent::Kind::key);
    if (event) {
        event->keyCode = keyCode;
        event->keyDown = keyDown;
    }
    return event;
}

void setUnicodeString(platform::Event* event, const char16_t* units, std::size_t count) {
    if (!event) return;
    own(event)->carriesText = true;
    own(event)->text.assign(units, count);
}

void setFlags(platform::Event* event, uint64_t flags) {
    if (event) own(event)->flags = flags;
}

void postEvent(platform::Event* opaque) {
    if (!opaque) return;
    const PostedEvent* event = own(opaque);
    const std::lock_guard<std::timed_mutex> lock{displayLock()};
    EventSource& source = *event->source;
    if (source.lost) return;
    // The key-up that carries a string again sends nothing, and must not move the start of the
    // pause that follows the typing.
    if (!(event->kind == PostedEvent::Kind::key && event->carriesText && !event->keyDown)) {
        source.postStarted = posix::MonotonicClock::now();
    }
    switch (event->kind) {
        case PostedEvent::Kind::mouse:
            return postMouse(source, event->mouseType, event->button, event->at);
        case PostedEvent::Kind::scroll:
            return postScroll(source, event->verticalLines, event->horizontalLines);
        case PostedEvent::Kind::key:
            return postKey(source, *event);
    }
}

void releaseEvent(platform::Event* event) { delete own(event); }

}  // namespace platform::x11
