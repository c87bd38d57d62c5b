#include "platform/x11/input/unicode_typing_x11.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <optional>
#include <vector>

#include "platform/trace.h"
#include "platform/x11/input/display_x11.h"
#include "platform/x11/input/held_x11.h"
#include "platform/x11/input/spare_idle_x11.h"

namespace platform::x11 {

namespace {

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Control characters have no Unicode keysym; the few with a key of their own are typed with it.
KeySym keysymOf(char32_t codePoint) {
    switch (codePoint) {
        case '\n':
        case '\r':
            return XK_Return;
        case '\t':
            return XK_Tab;
        case '\b':
            return XK_BackSpace;
        case 0x1B:
            return XK_Escape;
        case 0x7F:
            return XK_Delete;
        default:
            break;
    }
    if (codePoint < 0x20 || (codePoint >= 0x80 && codePoint < 0xA0)) return NoSymbol;
    if (codePoint <= 0xFF) return codePoint;
    return 0x01000000 | codePoint;
}

struct Modifiers {
    bool shift = false;     // held by someone, so it cannot be left out
    bool capsLock = false;  // locked
    int lockedGroup = 0;    // the keyboard layout chosen, when there are several
};

Modifiers currentModifiers(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return {};
    return {(state.mods & ShiftMask) != 0, (state.locked_mods & LockMask) != 0, state.locked_group};
}

// Caps Lock turns the case of every letter a toolkit decodes, a spare's too, so it is lifted
// while the characters are typed and locked again after them. Each event carries the state it
// was made in, so a client that processes it late still decodes it unlocked.
void setCapsLock(Display* display, bool locked) {
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, locked ? LockMask : 0);
}

// Whether the keysym is typed through a spare: it has no key of its own, or its key would need
// Shift left out while someone else holds it.
bool needsSpare(const EventSource& source, KeySym keysym, const Modifiers& held) {
    const std::optional<Stroke> stroke = strokeFor(source.keymap, keysym);
    return !stroke || isSpare(source.spares, stroke->keycode) || (held.shift && !stroke->shift);
}

// The presses on spares sent since the server last answered. A level's age counts from when its
// press reached the server; one round trip for all of them, before any level is rebound and at
// the end of the text, dates them no earlier than that, and costs no round trip per character.
struct SparePress {
    KeyCode keycode = 0;
    int level = 0;
};

void notePresses(EventSource& source, std::vector<SparePress>& pressed) {
    if (pressed.empty()) return;
    XSync(source.display, False);
    for (const SparePress& press : pressed) notePressed(source.spares, press.keycode, press.level);
    pressed.clear();
}

// `rest` are the keysyms from this one to the end of the chunk: when the keysym has no level of
// its own yet (there were fewer levels than characters, or another client took its key), they
// are bound again, on levels whose characters have been typed.
void typeWithSpare(EventSource& source, KeySym keysym, const Modifiers& held, unsigned reachable,
                   const std::vector<KeySym>& rest, std::vector<SparePress>& pressed) {
    // Another client's change of the keymap is followed, and given time to settle, before the
    // press: a toolkit that is taking in a new keymap reads the press with whatever it holds.
    followNewKeymap(source.display, source.keymap, source.spares);
    std::optional<SpareStroke> spare = spareStroke(source.spares, keysym, reachable);
    if (!spare) {
        notePresses(source, pressed);
        bindSpares(source.display, source.keymap, source.spares, rest, reachable, source.heldKeys);
        spare = spareStroke(source.spares, keysym, reachable);
    }
    if (!spare) {
        // Every level left carries a character still to come: this one goes first, and those
        // are bound again when their turn comes.
        bindSpares(source.display, source.keymap, source.spares, {keysym}, reachable,
                   source.heldKeys);
        spare = spareStroke(source.spares, keysym, reachable);
    }
    if (!spare) {
        if (tracing()) trace("x11 spare none left: a character is not typed");
        source.dropped = true;
        return;
    }
    waitUntilPressable(source.display, source.keymap, source.spares, *spare);
    std::vector<KeyCode> levelKeys;
    if ((spare->level & 1) && !held.shift) {
        if (const std::optional<Stroke> shift = strokeFor(source.keymap, XK_Shift_L)) {
            levelKeys.push_back(shift->keycode);
        }
    }
    strokeKey(source, levelKeys, spare->keycode);
    pressed.push_back({spare->keycode, spare->level});
}

void typeKeysym(EventSource& source, KeySym keysym, const Modifiers& held) {
    const std::optional<Stroke> stroke = strokeFor(source.keymap, keysym);
    const std::optional<Stroke> shift =
        stroke->shift && !held.shift ? strokeFor(source.keymap, XK_Shift_L) : std::nullopt;
    std::vector<KeyCode> levelKeys;
    if (shift) levelKeys.push_back(shift->keycode);
    strokeKey(source, levelKeys, stroke->keycode);
}

}  // namespace

void typeUnits(EventSource& source, const char16_t* units, std::size_t count) {
    followNewKeymap(source.display, source.keymap, source.spares);
    std::vector<KeySym> keysyms;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        char32_t codePoint = unit;
        if (isHigh(unit) && i + 1 < count && isLow(units[i + 1])) {
            codePoint = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (isHigh(unit) || isLow(unit)) {
            continue;
        }
        const KeySym keysym = keysymOf(codePoint);
        if (keysym != NoSymbol) keysyms.push_back(keysym);
    }
    if (keysyms.empty()) return;

    const Modifiers held = currentModifiers(source.display);
    const unsigned reachable = reachableLevels(held.shift);
    std::vector<bool> spare(keysyms.size());
    std::vector<KeySym> unbound;
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
        spare[i] = needsSpare(source, keysyms[i], held);
        if (spare[i]) unbound.push_back(keysyms[i]);
    }
    // Every binding the chunk needs is made before its first character, so that they settle
    // while the characters that have a key already are typed.
    if (!unbound.empty()) {
        bindSpares(source.display, source.keymap, source.spares, unbound, reachable,
                   source.heldKeys);
    }

    if (held.capsLock) setCapsLock(source.display, false);
    // Keysyms are looked up in the first layout; with another one chosen, the same keycodes would
    // type that layout's characters. It is chosen again after the characters, as Caps Lock is.
    if (held.lockedGroup != 0) XkbLockGroup(source.display, XkbUseCoreKbd, 0);
    std::vector<SparePress> pressed;
    for (std::size_t i = 0; i < keysyms.size() && !source.lost; ++i) {
        if (spare[i]) {
            std::vector<KeySym> rest;
            for (std::size_t j = i; j < keysyms.size(); ++j) {
                if (spare[j]) rest.push_back(keysyms[j]);
            }
            typeWithSpare(source, keysyms[i], held, reachable, rest, pressed);
        } else {
            typeKeysym(source, keysyms[i], held);
        }
    }
    if (held.capsLock) setCapsLock(source.display, true);
    if (held.lockedGroup != 0) XkbLockGroup(source.display, XkbUseCoreKbd, held.lockedGroup);
    XSync(source.display, False);
    for (const SparePress& press : pressed) notePressed(source.spares, press.keycode, press.level);
    // Rebinding a level waits for an answer to a ping sent after its last press: a window that
    // answers pings is asked now, behind these presses and before the changes of the keymap the
    // next characters bring, which some (Qt) take long to read, so that the answer may have come
    // by the time a level is rebound.
    if (!pressed.empty()) pingAhead(source.spares.ping, DisplayString(source.display));
    restoreWhenIdle(source);
}

}  // namespace platform::x11
