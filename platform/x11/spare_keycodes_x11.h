// Keycodes without keysyms, lent to the keysyms the keymap lacks. A binding stays as a cache
// (keysym to keycode), and the least recently pressed keycode is rebound only once its last
// press is old enough that no client can still be reading that press with the new binding.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <vector>

namespace platform {

struct Keymap;

// A client turns a keycode into a keysym only when it processes the event, with the mapping
// it fetched after the last MappingNotify, so a keycode rebound too soon after its press is
// read with the new keysym. Measured against a GTK entry on a loaded machine (bench/).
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
// none is; waits for that spare's reuse age first. Nothing when every spare is held.
std::optional<KeyCode> spareFor(Display* display, Keymap& keymap, SparePool& pool, KeySym keysym,
                                const std::vector<KeyCode>& held);

// Marks the press of a spare keycode as having reached the server now.
void notePressed(SparePool& pool, KeyCode keycode);

// Gives every bound spare back its empty mapping, once its last press is old enough.
void restoreSpares(Display* display, Keymap& keymap, SparePool& pool);

}  // namespace platform
