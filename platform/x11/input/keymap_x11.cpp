#include "platform/x11/input/keymap_x11.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <utility>

namespace platform::x11 {

namespace {

// Once Xlib speaks XKB on a connection (the state query does), the server tells it of mapping
// changes with XKB events instead of the core MappingNotify, and only when asked to.
void followChanges(Display* display, Keymap& keymap) {
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) return;
    constexpr unsigned long changes = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    if (XkbSelectEvents(display, XkbUseCoreKbd, changes, changes)) keymap.xkbEvent = event;
}

}  // namespace

void loadKeymap(Display* display, Keymap& keymap) {
    if (keymap.xkbEvent < 0) followChanges(display, keymap);
    XDisplayKeycodes(display, &keymap.minKeycode, &keymap.maxKeycode);
    const int count = keymap.maxKeycode - keymap.minKeycode + 1;
    int per = 0;
    KeySym* keysyms =
        XGetKeyboardMapping(display, static_cast<KeyCode>(keymap.minKeycode), count, &per);
    keymap.perKeycode = keysyms ? per : 0;
    keymap.keysyms.assign(keysyms, keysyms + (keysyms ? count * per : 0));
    if (keysyms) XFree(keysyms);
}

bool refreshKeymap(Display* display, Keymap& keymap) {
    XEvent event;
    bool changed = false;
    bool elsewhere = false;
    // An announcement carries the number of the last request of this connection that the server
    // had handled; one within this helper's own change is that change.
    auto note = [&](unsigned long serial) {
        changed = true;
        if (serial < keymap.ownFrom || serial > keymap.ownTo) elsewhere = true;
    };
    while (XCheckTypedEvent(display, MappingNotify, &event)) {
        if (event.xmapping.request == MappingKeyboard) note(event.xmapping.serial);
    }
    while (keymap.xkbEvent >= 0 && XCheckTypedEvent(display, keymap.xkbEvent, &event)) {
        const XkbEvent& xkb = *reinterpret_cast<XkbEvent*>(&event);
        if (xkb.any.xkb_type == XkbMapNotify || xkb.any.xkb_type == XkbNewKeyboardNotify) {
            note(xkb.any.serial);
        }
    }
    if (elsewhere) keymap.changedElsewhere = std::chrono::steady_clock::now();
    if (changed) loadKeymap(display, keymap);
    return changed;
}

KeySym keysymAt(const Keymap& keymap, KeyCode keycode, int column) {
    if (keycode < keymap.minKeycode || keycode > keymap.maxKeycode) return NoSymbol;
    if (column < 0 || column >= keymap.perKeycode) return NoSymbol;
    const auto index =
        static_cast<std::size_t>((keycode - keymap.minKeycode) * keymap.perKeycode + column);
    return keymap.keysyms[index];
}

bool hasNoKeysyms(const Keymap& keymap, KeyCode keycode) {
    for (int column = 0; column < keymap.perKeycode; ++column) {
        if (keysymAt(keymap, keycode, column) != NoSymbol) return false;
    }
    return keymap.perKeycode > 0;
}

std::optional<Stroke> strokeFor(const Keymap& keymap, KeySym keysym) {
    if (keysym == NoSymbol) return std::nullopt;
    for (int column = 0; column < 2; ++column) {
        for (int keycode = keymap.minKeycode; keycode <= keymap.maxKeycode; ++keycode) {
            if (keysymAt(keymap, static_cast<KeyCode>(keycode), column) == keysym) {
                return Stroke{static_cast<KeyCode>(keycode), column == 1};
            }
        }
    }
    return std::nullopt;
}

}  // namespace platform::x11
