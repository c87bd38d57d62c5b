#include "platform/kde/events_kde.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "fake-input-client-protocol.h"
#include "platform/display/held_input.h"
#include "platform/ibus/text_ibus.h"
#include "platform/ibus/typing_ibus.h"
#include "platform/posix/termination_posix.h"
#include "platform/trace.h"

namespace platform::kde {

namespace {

// A wheel notch as libinput reports a mouse's: 15 degrees, which KWin hands on as one step.
constexpr double notchValue = 15;
// How long KWin gets to send on a key that passed the helper's engine.
constexpr std::chrono::milliseconds keyLanding{10};

// The modifiers' keys where the layout has none of its own for them: the US keyboard's.
uint32_t usModifierCode(uint32_t keysym) {
    switch (keysym) {
        case XKB_KEY_Shift_L:
            return KEY_LEFTSHIFT;
        case XKB_KEY_Control_L:
            return KEY_LEFTCTRL;
        case XKB_KEY_Alt_L:
            return KEY_LEFTALT;
        case XKB_KEY_Super_L:
            return KEY_LEFTMETA;
        case XKB_KEY_ISO_Level3_Shift:
            return KEY_RIGHTALT;
    }
    return 0;
}

std::optional<KeyStroke> strokeOfKeysym(const Source& source, uint32_t keysym) {
    std::optional<KeyStroke> stroke =
        strokeFor(source.keymap->keymap, source.keymap->layout, keysym);
    if (!stroke) {
        if (const uint32_t code = usModifierCode(keysym)) stroke = KeyStroke{code, {}};
    }
    return stroke;
}

void sendKey(Source& source, uint32_t code, bool down) {
    org_kde_kwin_fake_input_keyboard_key(
        source.connection->fakeInput, code,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

bool holds(const Source& source, uint32_t keysym) {
    return std::any_of(source.heldKeys.begin(), source.heldKeys.end(),
                       [keysym](const auto& held) { return held.first == keysym; });
}

// A key by keysym, with the level's modifiers around it: those not held already go down first
// and up after. False when the layout has no key for it.
bool pressKeysym(Source& source, uint32_t keysym) {
    std::optional<KeyStroke> stroke = strokeOfKeysym(source, keysym);
    if (!stroke) return false;
    std::vector<xkb_keysym_t> pressedLevel;
    for (const xkb_keysym_t level : stroke->levelKeysyms) {
        if (holds(source, level)) continue;
        const std::optional<KeyStroke> modifier = strokeOfKeysym(source, level);
        if (!modifier) return false;
        sendKey(source, modifier->evdevCode, true);
        pressedLevel.push_back(level);
    }
    sendKey(source, stroke->evdevCode, true);
    source.heldKeys.emplace_back(keysym, KeyStroke{stroke->evdevCode, std::move(pressedLevel)});
    return true;
}

void releaseKeysym(Source& source, uint32_t keysym) {
    const auto held = std::find_if(source.heldKeys.rbegin(), source.heldKeys.rend(),
                                   [keysym](const auto& entry) { return entry.first == keysym; });
    if (held == source.heldKeys.rend()) return;
    const KeyStroke stroke = held->second;
    source.heldKeys.erase(std::next(held).base());
    sendKey(source, stroke.evdevCode, false);
    for (auto level = stroke.levelKeysyms.rbegin(); level != stroke.levelKeysyms.rend(); ++level) {
        if (const std::optional<KeyStroke> modifier = strokeOfKeysym(source, *level))
            sendKey(source, modifier->evdevCode, false);
    }
}

// KWin has handled every request sent before once it answers a round trip: its fake input hands
// each event to the focused client as it comes.
void settle(Source& source) {
    if (!wayland::roundtrip(*source.connection)) source.stalled = true;
}

// Holds the request thread's posting under the connection lock, marks when it began, and waits
// for KWin to have handled it unless it is a step of a drag, whose release at the end waits for
// them all. The helper's engine gives the user's back before any other input, which must meet
// the user's engine.
enum class Then { settle, send };
template <typename Post>
void posting(platform::EventSource& handle, bool keepsEngine, Post post) {
    Source& source = static_cast<Source&>(handle);
    if (!keepsEngine) ibus::giveBackEngine();
    const std::lock_guard<std::timed_mutex> lock{wayland::connectionLock()};
    if (source.connection->lost) return;
    source.postStarted = posix::MonotonicClock::now();
    if (post(source) == Then::settle) {
        settle(source);
    } else {
        wayland::flush(*source.connection);
    }
}

void moveIfElsewhere(Source& source, Point at) {
    if (source.placed != at) {
        org_kde_kwin_fake_input_pointer_motion_absolute(
            source.connection->fakeInput, wl_fixed_from_double(at.x), wl_fixed_from_double(at.y));
        source.placed = at;
    }
}

Source* endingSource = nullptr;

// Nothing stays pressed and no engine stays in the user's place when the helper ends.
void releaseEverything() {
    Source& source = *endingSource;
    ibus::leave();
    std::unique_lock<std::timed_mutex> lock{wayland::connectionLock(), std::defer_lock};
    if (!lock.try_lock_for(wayland::answerLimit)) return;
    if (source.connection->lost) return;
    while (!source.heldKeys.empty()) releaseKeysym(source, source.heldKeys.back().first);
    for (const uint32_t button : source.heldButtons)
        org_kde_kwin_fake_input_button(source.connection->fakeInput, button,
                                       WL_POINTER_BUTTON_STATE_RELEASED);
    source.heldButtons.clear();
    settle(source);
}

void cleanUpAtEnd(Source& source) {
    endingSource = &source;
    posix::releaseAtEnd(releaseEverything, "kde");
}

}  // namespace

Source* openedSource() {
    static Source* const opened = []() -> Source* {
        wayland::Connection* connection = wayland::connection();
        if (!connection || !connection->fakeInput) return nullptr;
        auto* source = new Source;
        source->connection = connection;
        {
            const std::lock_guard<std::timed_mutex> lock{wayland::connectionLock()};
            // KWin drops the events of a client that has not said why it wants them.
            org_kde_kwin_fake_input_authenticate(connection->fakeInput, "input-helper",
                                                 "posts the input its parent application asks for");
            source->keymap = watchSeatKeymap(*connection);
            // The keymap comes in answer to the keyboard, before the round trip's answer.
            wayland::roundtrip(*connection);
        }
        if (tracing() && !source->keymap->keymap) trace("kde the seat sent no keymap");
        cleanUpAtEnd(*source);
        ibus::mendLeftBehind();
        return source;
    }();
    return opened;
}

void postMotion(platform::EventSource& handle, Point at, bool dragging) {
    posting(handle, false, [&](Source& source) {
        org_kde_kwin_fake_input_pointer_motion_absolute(
            source.connection->fakeInput, wl_fixed_from_double(at.x), wl_fixed_from_double(at.y));
        source.placed = at;
        return dragging ? Then::send : Then::settle;
    });
}

void postButton(platform::EventSource& handle, MouseButton button, bool down, Point at) {
    posting(handle, false, [&](Source& source) {
        moveIfElsewhere(source, at);
        const uint32_t code = display::evdevButton(button);
        display::noteButton(source.heldButtons, code, down);
        org_kde_kwin_fake_input_button(
            source.connection->fakeInput, code,
            down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        return Then::settle;
    });
}

// The interface counts up and left; a Wayland axis counts down and right.
void postScroll(platform::EventSource& handle, int32_t vertical, int32_t horizontal) {
    posting(handle, false, [&](Source& source) {
        if (vertical)
            org_kde_kwin_fake_input_axis(source.connection->fakeInput,
                                         WL_POINTER_AXIS_VERTICAL_SCROLL,
                                         wl_fixed_from_double(-vertical * notchValue));
        if (horizontal)
            org_kde_kwin_fake_input_axis(source.connection->fakeInput,
                                         WL_POINTER_AXIS_HORIZONTAL_SCROLL,
                                         wl_fixed_from_double(-horizontal * notchValue));
        return Then::settle;
    });
}

std::optional<display::PressedKeys> pressCombination(platform::EventSource& handle, uint32_t keysym,
                                                     std::span<const display::Modifier> modifiers) {
    std::optional<display::PressedKeys> pressed;
    if (!keysym) return pressed;
    posting(handle, false, [&](Source& source) {
        if (!strokeOfKeysym(source, keysym)) {
            if (tracing()) trace("kde no key types " + std::to_string(keysym) + " on the layout");
            return Then::send;
        }
        pressed =
            display::PressedKeys{keysym,
                                 display::pressModifiers(
                                     modifiers, [&](uint32_t key) { return holds(source, key); },
                                     [&](uint32_t key) { return pressKeysym(source, key); }),
                                 0};
        // A modifier held around a click is itself the key, and goes down once.
        if (!holds(source, keysym)) pressKeysym(source, keysym);
        return Then::settle;
    });
    return pressed;
}

void releaseCombination(platform::EventSource& handle, const display::PressedKeys& keys) {
    posting(handle, false, [&](Source& source) {
        display::releaseInOrder(keys, [&](uint32_t keysym) { releaseKeysym(source, keysym); });
        return Then::settle;
    });
}

// The keys go out at once: the engine, which waits for each, reads its events on a thread of its
// own, and KWin hands a key to the input method as it comes. Each key goes at the level the
// seat's keymap has its character on, with that level's modifiers and no others.
void typeText(platform::EventSource& handle, std::u16string_view units) {
    Source& source = static_cast<Source&>(handle);
    const std::u32string points = ibus::codePoints(source.pendingHigh, units);
    if (points.empty()) return;
    const ibus::TextToType text = ibus::textToType(points);
    posting(handle, text.committing, [&](Source& source) {
        bool keyless = false;
        const ibus::KeyPoster keys{[&](uint32_t keysym, bool down) {
                                       if (down) {
                                           if (!pressKeysym(source, keysym)) keyless = true;
                                       } else {
                                           releaseKeysym(source, keysym);
                                       }
                                       wayland::flush(*source.connection);
                                   },
                                   [&](uint32_t keysym) { return holds(source, keysym); }};
        if (!ibus::typePieces(text.pieces, text.committing, keys, keyLanding, "kde") || keyless)
            source.textLost = true;
        return Then::settle;
    });
}

std::optional<posix::MonotonicClock::time_point> takePostStarted() {
    Source* source = openedSource();
    if (!source) return std::nullopt;
    return std::exchange(source->postStarted, std::nullopt);
}

bool deliverPosted() {
    Source* source = openedSource();
    if (!source) return false;
    const std::lock_guard<std::timed_mutex> lock{wayland::connectionLock()};
    const bool answered = !source->connection->lost && wayland::roundtrip(*source->connection);
    const bool stalled = std::exchange(source->stalled, false);
    const bool lost = std::exchange(source->textLost, false);
    return answered && !stalled && !lost;
}

}  // namespace platform::kde
