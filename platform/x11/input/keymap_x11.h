// The server's keyboard mapping as this helper knows it, and the keys that type a keysym.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::x11 {

struct Keymap {
    int minKeycode = 8;
    int maxKeycode = 7;
    int perKeycode = 0;
    std::vector<KeySym> keysyms;  // perKeycode columns for each keycode from minKeycode on
    int xkbEvent = -1;            // the XKB extension's event type, once changes are followed
    // The requests of this helper's latest change of the keymap, to tell its own announcements
    // from other clients'.
    unsigned long ownFrom = 0;
    unsigned long ownTo = 0;
    // When an announcement of another client's change was last seen.
    std::chrono::steady_clock::time_point changedElsewhere{};
};

// The keycode that types a keysym, and whether Shift must be held for it (the keysym sits on
// the shifted level there).
struct Stroke {
    KeyCode keycode = 0;
    bool shift = false;
};

// Loads the mapping and, the first time, asks the server to tell of changes to it.
void loadKeymap(Display* display, Keymap& keymap);

// Reloads the mapping when the server announced a change since the last look. Asks nothing of
// the server otherwise, so that it costs no round trip per event. Answers whether it reloaded.
bool refreshKeymap(Display* display, Keymap& keymap);

KeySym keysymAt(const Keymap& keymap, KeyCode keycode, int column);
bool hasNoKeysyms(const Keymap& keymap, KeyCode keycode);

// Looks on the unshifted level first, so that a keysym on both levels is typed without Shift.
std::optional<Stroke> strokeFor(const Keymap& keymap, KeySym keysym);

}  // namespace platform::x11
