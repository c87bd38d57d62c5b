// Keycodes without keysyms, lent to the keysyms the keymap lacks. A binding stays as a cache
// (keysym to keycode), and the least recently pressed keycode is rebound only once its last
// press is old enough that no client can still be reading that press with the new binding.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <vector>

namespace platform::x11 {

struct Keymap;

// A client turns a keycode into a keysym only when it processes the event, with the mapping
// it fetched after the last MappingNotify, so a keycode rebound too soon after its press is
// read with the new keysym. Found with bench/x11_reuse_age.py against a GTK text view, typing
// 60 distinct characters outside the keymap: with 17 busy processes on 15 cores, 40 ms garbled
// 5 rounds of 8 and 60 ms none; with 30, 60 ms garbled 1 of 20 and 80 ms none; with 45, 100 ms
// garbled 1 of 15 and 120 ms none. 150 ms keeps a margin above the worst of these, and still
// lets 19 spares type about 125 new characters a second.
extern std::chrono::microseconds spareReuseAge;

struct SpareSlot {
    KeyCode keycode = 0;
    KeySym bound = NoSymbol;
    std::chrono::steady_clock::time_point lastPress{};
};

struct SparePool {
    std::vector<SpareSlot> slots;
};

// Finds the spare keycodes, restoring first any left bound to a Unicode keysym by a run that
// could not clean up.
void findSpares(Display* display, Keymap& keymap, SparePool& pool);

// The keycode bound to `keysym`, binding the least recently pressed spare not in `held` when
// none is; waits for that spare's reuse age first, and has the server apply a new binding before
// it answers. Nothing when every spare is held.
std::optional<KeyCode> spareFor(Display* display, Keymap& keymap, SparePool& pool, KeySym keysym,
                                const std::vector<KeyCode>& held);

// Reloads the keymap when another client has changed it, and brings the pool in line with the
// new one: bindings it dropped are forgotten, keycodes it filled leave the pool, keycodes it left
// empty join it.
void followNewKeymap(Display* display, Keymap& keymap, SparePool& pool);

bool isSpare(const SparePool& pool, KeyCode keycode);

// Marks the press of a spare keycode as having reached the server now.
void notePressed(SparePool& pool, KeyCode keycode);

// Gives every bound spare back its empty mapping, once its last press is old enough.
void restoreSpares(Display* display, Keymap& keymap, SparePool& pool);

}  // namespace platform::x11
