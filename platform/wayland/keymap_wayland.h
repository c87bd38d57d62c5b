// The keymap the virtual keyboard uploads: the US layout, so that key codes mean what they mean
// on a US keyboard, and after it one key for each further character the helper has typed.
#pragma once

#include <xkbcommon/xkbcommon.h>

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

struct Keymap {
    // The US keymap's text, cut where the added keys' lines go in: after the last keycode and
    // after the last symbol.
    std::string beforeKeycodes, beforeSymbols, afterSymbols;
    uint32_t highestBaseKeycode = 0;
    std::map<xkb_keysym_t, Stroke> base;  // the first stroke of each symbol on level 1 or 2
    std::map<xkb_keysym_t, uint32_t> added;
    ModifierMasks masks;
};

// Keys past the US keymap's own: enough for long texts, and few enough that every client takes
// in the keymap quickly each time it grows.
constexpr std::size_t mostAddedKeys = 1024;

// Nothing when xkbcommon cannot compile the US layout (no XKB data installed).
std::optional<Keymap> usKeymap();

// The stroke that types `keysym`, from the US keys first; nothing when it has no key yet.
std::optional<Stroke> strokeFor(const Keymap& keymap, xkb_keysym_t keysym);

// Gives each of `keysyms` that has no key yet a key of its own; when they would not fit beside
// those added before, the added keys start again from none. False when all had keys.
bool addKeys(Keymap& keymap, const std::vector<xkb_keysym_t>& keysyms);

// The whole keymap as XKB text, the form the compositor and every client compile.
std::string keymapText(const Keymap& keymap);

// The keysym that types a code point; control characters become the keys that act as them
// (line feed and carriage return Return, tab Tab, ...), or nothing.
std::optional<xkb_keysym_t> keysymForCodePoint(char32_t codePoint);

}  // namespace platform::wayland
