// Typing text through the virtual keyboard. Every character gets a key: its own key of the US
// layout where it has one, else a key added to the keymap for it. Keymap changes reach each
// client in order with the keys, so a key pressed right after an upload already types the new
// character.
#include <vector>

#include "platform/wayland/source_wayland.h"

namespace platform::wayland {

namespace {

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code points of the units; a surrogate without its other half in the same units is dropped,
// as the input rules never split a pair between two events.
std::vector<char32_t> codePoints(const char16_t* units, std::size_t count) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (isHigh(unit) && i + 1 < count && isLow(units[i + 1])) {
            points.push_back(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[++i] - 0xDC00));
        } else if (!isHigh(unit) && !isLow(unit)) {
            points.push_back(unit);
        }
    }
    return points;
}

}  // namespace

bool typeUnits(Source& source, const char16_t* units, std::size_t count) {
    Keyboard& keyboard = *source.keyboard;
    std::vector<xkb_keysym_t> keysyms;
    for (const char32_t point : codePoints(units, count)) {
        if (const std::optional<xkb_keysym_t> keysym = keysymForCodePoint(point)) {
            keysyms.push_back(*keysym);
        }
    }
    // A held key would change meaning under a new keymap: then only what has a key is typed.
    const bool grown = keyboard.held.empty() && addKeys(keyboard.keymap, keysyms);
    if (grown) uploadKeymap(keyboard);
    const xkb_mod_mask_t held = keyboard.modifiers;
    for (const xkb_keysym_t keysym : keysyms) {
        const std::optional<Stroke> stroke = strokeFor(keyboard.keymap, keysym);
        if (!stroke) continue;
        if (keyboard.modifiers != stroke->modifiers) setModifiers(keyboard, stroke->modifiers);
        pressKey(keyboard, stroke->keycode);
        releaseKey(keyboard, stroke->keycode);
    }
    if (keyboard.modifiers != held) setModifiers(keyboard, held);
    return grown;
}

}  // namespace platform::wayland
