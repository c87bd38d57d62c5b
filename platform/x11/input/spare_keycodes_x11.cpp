#include "platform/x11/input/spare_keycodes_x11.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/trace.h"
#include "platform/x11/input/keymap_x11.h"

namespace platform::x11 {

std::chrono::microseconds spareReuseAge{150000};

namespace {

using Clock = std::chrono::steady_clock;

bool isUnicodeKeysym(KeySym keysym) { return (keysym & 0xff000000) == 0x01000000; }

// Whether every keysym the keycode carries is `keysym`, as the server fills in a binding of ours.
bool hasOnly(const Keymap& keymap, KeyCode keycode, KeySym keysym) {
    bool any = false;
    for (int column = 0; column < keymap.perKeycode; ++column) {
        const KeySym at = keysymAt(keymap, keycode, column);
        if (at == NoSymbol) continue;
        if (at != keysym) return false;
        any = true;
    }
    return any;
}

// What this helper's binding looks like once the server has filled the other columns: one
// Unicode keysym, repeated, and nothing else.
bool isLeftoverBinding(const Keymap& keymap, KeyCode keycode) {
    KeySym seen = NoSymbol;
    for (int column = 0; column < keymap.perKeycode; ++column) {
        const KeySym keysym = keysymAt(keymap, keycode, column);
        if (keysym == NoSymbol) continue;
        if (!isUnicodeKeysym(keysym) || (seen != NoSymbol && keysym != seen)) return false;
        seen = keysym;
    }
    return seen != NoSymbol;
}

// The character a binding is for is part of what is typed, so the trace names it only when
// asked to.
void traceBinding(const char* what, KeyCode keycode, KeySym keysym, const char* note = "") {
    if (!tracing()) return;
    std::string line = std::string("x11 spare ") + what + " keycode=" + std::to_string(keycode);
    line += note;
    if (tracingText() && keysym != NoSymbol) {
        // Xlib makes up a name for a Unicode keysym in memory nobody frees, so those are
        // named here.
        char name[16];
        std::snprintf(name, sizeof name, "U+%04lX", keysym & 0xffffff);
        const char* symbol = isUnicodeKeysym(keysym) ? nullptr : XKeysymToString(keysym);
        line += std::string(" keysym=") + (symbol ? symbol : name);
    }
    trace(line);
}

void bind(Display* display, Keymap& keymap, KeyCode keycode, KeySym keysym) {
    // The same keysym on both levels, so that neither Shift nor Caps Lock can change it.
    KeySym keysyms[2] = {keysym, keysym};
    XChangeKeyboardMapping(display, keycode, 2, keysyms, 1);
    recordBinding(keymap, keycode, keysym);
    traceBinding("bound", keycode, keysym);
}

void unbind(Display* display, Keymap& keymap, KeyCode keycode, const char* note = "") {
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(display, keycode, 1, &none, 1);
    recordBinding(keymap, keycode, NoSymbol);
    traceBinding("restored", keycode, NoSymbol, note);
}

void waitUntilOldEnough(const SpareSlot& slot) {
    const Clock::time_point ready = slot.lastPress + spareReuseAge;
    if (Clock::now() < ready) std::this_thread::sleep_until(ready);
}

}  // namespace

void findSpares(Display* display, Keymap& keymap, SparePool& pool) {
    pool.slots.clear();
    bool restored = false;
    for (int keycode = keymap.minKeycode; keycode <= keymap.maxKeycode; ++keycode) {
        const auto code = static_cast<KeyCode>(keycode);
        if (isLeftoverBinding(keymap, code)) {
            unbind(display, keymap, code, " left by an earlier run");
            restored = true;
        }
        if (hasNoKeysyms(keymap, code)) pool.slots.push_back({code, NoSymbol, {}});
    }
    if (restored) XSync(display, False);
}

std::optional<KeyCode> spareFor(Display* display, Keymap& keymap, SparePool& pool, KeySym keysym,
                                const std::vector<KeyCode>& held) {
    for (SpareSlot& slot : pool.slots) {
        if (slot.bound == keysym) return slot.keycode;
    }
    SpareSlot* oldest = nullptr;
    for (SpareSlot& slot : pool.slots) {
        if (std::find(held.begin(), held.end(), slot.keycode) != held.end()) continue;
        if (!oldest || slot.lastPress < oldest->lastPress) oldest = &slot;
    }
    if (!oldest) return std::nullopt;
    if (oldest->bound != NoSymbol) waitUntilOldEnough(*oldest);
    bind(display, keymap, oldest->keycode, keysym);
    XSync(display, False);
    oldest->bound = keysym;
    return oldest->keycode;
}

void followNewKeymap(Display* display, Keymap& keymap, SparePool& pool) {
    if (!refreshKeymap(display, keymap)) return;
    std::vector<SpareSlot> kept;
    for (SpareSlot slot : pool.slots) {
        if (slot.bound != NoSymbol && !hasOnly(keymap, slot.keycode, slot.bound)) {
            slot.bound = NoSymbol;  // the new keymap dropped our binding
        }
        // A keycode the new keymap gave keysyms of its own is a real key now; one that stays
        // empty keeps the time of its last press, which a client may still be reading.
        if (slot.bound != NoSymbol || hasNoKeysyms(keymap, slot.keycode)) kept.push_back(slot);
    }
    for (int keycode = keymap.minKeycode; keycode <= keymap.maxKeycode; ++keycode) {
        const auto code = static_cast<KeyCode>(keycode);
        const bool known = std::any_of(kept.begin(), kept.end(),
                                       [&](const SpareSlot& slot) { return slot.keycode == code; });
        if (!known && hasNoKeysyms(keymap, code)) kept.push_back({code, NoSymbol, {}});
    }
    pool.slots = std::move(kept);
}

bool isSpare(const SparePool& pool, KeyCode keycode) {
    return std::any_of(pool.slots.begin(), pool.slots.end(),
                       [&](const SpareSlot& slot) { return slot.keycode == keycode; });
}

void notePressed(SparePool& pool, KeyCode keycode) {
    for (SpareSlot& slot : pool.slots) {
        if (slot.keycode == keycode) slot.lastPress = Clock::now();
    }
}

void restoreSpares(Display* display, Keymap& keymap, SparePool& pool) {
    std::vector<SpareSlot*> bound;
    for (SpareSlot& slot : pool.slots) {
        if (slot.bound != NoSymbol) bound.push_back(&slot);
    }
    if (bound.empty()) return;
    const auto latest = std::max_element(
        bound.begin(), bound.end(), [](auto* a, auto* b) { return a->lastPress < b->lastPress; });
    waitUntilOldEnough(**latest);
    for (SpareSlot* slot : bound) {
        unbind(display, keymap, slot->keycode);
        slot->bound = NoSymbol;
    }
    XSync(display, False);
}

}  // namespace platform::x11
