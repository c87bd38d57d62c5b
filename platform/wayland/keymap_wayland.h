// The keymap the virtual keyboard uploads: the US layout, so that key codes mean what they mean
// on a US keyboard, with the characters the helper types that the layout lacks bound to keys the
// helper never presses otherwise. Those keys stay inside codes 8 to 255: X clients behind
// XWayland see no code above 255, and Chromium drops a key it cannot place on a keyboard.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::wayland {

// A key of the keymap and the modifiers that give the wanted symbol on it.
struct Stroke {
    uint32_t keycode = 0;  // an XKB keycode: the evdev code plus 8
    xkb_mod_mask_t modifiers = 0;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct ModifierMasks {
    xkb_mod_mask_t shift = 0, control = 0, alt = 0, super = 0;
};

using KeyClock = std::chrono::steady_clock;

// A place on a key the helper binds to characters of its own, one after another: each spare key
// has two, the plain level and the one under Shift.
struct SpareKey {
    uint32_t keycode = 0;
    bool shifted = false;
    std::string name;                        // the key's name in the keymap's text
    xkb_keysym_t keysym = XKB_KEY_NoSymbol;  // what it types now, or nothing yet
    uint64_t pressed = 0;                    // the number of the last press on it, 0 for none
    KeyClock::time_point pressedAt;
};

struct Keymap {
    // The US keymap's text with the spare keys' own symbols taken out, cut where the added lines
    // go in: after the last keycode and after the last symbol.
    std::string beforeKeycodes, beforeSymbols, afterSymbols;
    std::map<xkb_keysym_t, Stroke> base;  // the first stroke of each symbol on level 1 or 2
    std::vector<SpareKey> spares;  // the plain levels in the order of their codes, then the others
    std::map<xkb_keysym_t, std::size_t> added;  // the spare that types each bound symbol
    ModifierMasks masks;
};

// Nothing when xkbcommon cannot compile the US layout (no XKB data installed).
std::optional<Keymap> usKeymap();

// The stroke that types `keysym`, from the US keys first; nothing when it has no key yet.
std::optional<Stroke> strokeFor(const Keymap& keymap, xkb_keysym_t keysym);

// Presses and their delivery are numbered from 1; a press whose number is at most `delivered`
// has been taken by the compositor.
struct Presses {
    uint64_t delivered = 0;
    KeyClock::time_point now;
};

// How long a rebound key's last press must lie back before it gets another character: an X
// client behind XWayland reads a key's symbol when it handles the press, which can be after
// the compositor has handed on the next keymap.
constexpr std::chrono::milliseconds spareReuseAge{150};

struct Added {
    bool changed = false;  // the keymap has new bindings to upload
    // Some symbols still have no key: a spare key can be taken once its press is delivered and
    // old enough. Then `retryAt` is the earliest moment age allows; a press still undelivered
    // needs delivery first.
    bool complete = true;
    std::optional<KeyClock::time_point> retryAt;
};

// Gives each of `keysyms` that has no key a spare key: one never bound first, then the least
// recently pressed one whose press has been delivered and lies `spareReuseAge` back. A key that
// one of `keysyms` is bound to is never taken from it.
Added addKeys(Keymap& keymap, const std::vector<xkb_keysym_t>& keysyms, const Presses& presses);

// Notes a press of `keycode`, with Shift or not, and its number, for the choice of keys to bind
// again.
void notePress(Keymap& keymap, uint32_t keycode, bool shifted, uint64_t number,
               KeyClock::time_point at);

// The whole keymap as XKB text, the form the compositor and every client compile.
std::string keymapText(const Keymap& keymap);

// The keysym that types a code point; control characters become the keys that act as them
// (line feed and carriage return Return, tab Tab, ...), or nothing.
std::optional<xkb_keysym_t> keysymForCodePoint(char32_t codePoint);

}  // namespace platform::wayland
