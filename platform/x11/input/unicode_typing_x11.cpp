#include "platform/x11/input/unicode_typing_x11.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <optional>

#include "platform/x11/input/display_x11.h"
#include "platform/x11/input/held_x11.h"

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

// Caps Lock turns the case of every letter a toolkit decodes, a spare's too (the server gives a
// Unicode pair no level that Lock could select), so it is lifted while the characters are typed
// and locked again after them. Each event carries the state it was made in, so a client that
// processes it late still decodes it unlocked.
void setCapsLock(Display* display, bool locked) {
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, locked ? LockMask : 0);
}

void typeWithSpare(EventSource& source, KeySym keysym) {
    const std::optional<KeyCode> keycode =
        spareFor(source.display, source.keymap, source.spares, keysym, source.heldKeys);
    if (!keycode) return;
    pressKey(source, *keycode);
    releaseKey(source, *keycode);
    XSync(source.display, False);
    notePressed(source.spares, *keycode);
}

void typeKeysym(EventSource& source, KeySym keysym, const Modifiers& held) {
    const std::optional<Stroke> stroke = strokeFor(source.keymap, keysym);
    if (!stroke || isSpare(source.spares, stroke->keycode)) return typeWithSpare(source, keysym);

    const bool needShift = stroke->shift;
    // A Shift someone else holds cannot be lifted without touching their keys; the spare's
    // binding types the same keysym on both levels.
    if (held.shift && !needShift) return typeWithSpare(source, keysym);
    const std::optional<Stroke> shift =
        needShift && !held.shift ? strokeFor(source.keymap, XK_Shift_L) : std::nullopt;
    if (shift) pressKey(source, shift->keycode);
    pressKey(source, stroke->keycode);
    releaseKey(source, stroke->keycode);
    if (shift) releaseKey(source, shift->keycode);
}

}  // namespace

void typeUnits(EventSource& source, const char16_t* units, std::size_t count) {
    followNewKeymap(source.display, source.keymap, source.spares);
    const Modifiers held = currentModifiers(source.display);
    if (held.capsLock) setCapsLock(source.display, false);
    // Keysyms are looked up in the first layout; with another one chosen, the same keycodes would
    // type that layout's characters. It is chosen again after the characters, as Caps Lock is.
    if (held.lockedGroup != 0) XkbLockGroup(source.display, XkbUseCoreKbd, 0);
    for (std::size_t i = 0; i < count && !source.lost; ++i) {
        const char16_t unit = units[i];
        char32_t codePoint = unit;
        if (source.pendingHigh && isLow(unit)) {
            codePoint = 0x10000 + ((char32_t{source.pendingHigh} - 0xD800) << 10) + (unit - 0xDC00);
            source.pendingHigh = 0;
        } else {
            source.pendingHigh = isHigh(unit) ? unit : 0;
            if (isHigh(unit) || isLow(unit)) continue;
        }
        const KeySym keysym = keysymOf(codePoint);
        if (keysym != NoSymbol) typeKeysym(source, keysym, held);
    }
    if (held.capsLock) setCapsLock(source.display, true);
    if (held.lockedGroup != 0) XkbLockGroup(source.display, XkbUseCoreKbd, held.lockedGroup);
    XSync(source.display, False);
}

}  // namespace platform::x11
