// Typing text through the virtual keyboard. Every character gets a key: its own key of the US
// layout where it has one, else a spare key bound to it. Keymap changes reach each client in
// order with the keys, so a key pressed right after an upload already types the new character.
#include <thread>
#include <vector>

#include "platform/trace.h"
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

// Binds keys to every symbol of the chunk, waiting where the only keys left to bind again are
// still on their way or too recently pressed. False when the keymap has not changed.
bool bindKeys(Source& source, const std::vector<xkb_keysym_t>& keysyms) {
    Keyboard& keyboard = *source.keyboard;
    bool changed = false;
    for (;;) {
        const Added added =
            addKeys(keyboard.keymap, keysyms, {keyboard.delivered, KeyClock::now()});
        changed = changed || added.changed;
        if (added.complete) break;
        if (keyboard.delivered < keyboard.presses) {
            if (!deliver(source)) break;
        } else if (added.retryAt) {
            std::this_thread::sleep_until(*added.retryAt);
        } else {
            break;  // more symbols in one chunk than spare keys: cannot happen with 16 units
        }
    }
    if (changed) uploadKeymap(keyboard);
    return changed;
}

}  // namespace

bool typeUnits(Source& source, const char16_t* units, std::size_t count) {
    Keyboard& keyboard = *source.keyboard;
    std::vector<xkb_keysym_t> keysyms;
    for (const char32_t point : codePoints(units, count)) {
        if (const std::optional<xkb_keysym_t> keysym = keysymForCodePoint(point)) {
            keysyms.push_back(*keysym);
        } else {
            source.lostText = true;
        }
    }
    // A held key would change meaning under a new keymap: then only what has a key is typed.
    const bool grown = keyboard.held.empty() && bindKeys(source, keysyms);
    if (source.stalled) return grown;
    const xkb_mod_mask_t held = keyboard.modifiers;
    for (const xkb_keysym_t keysym : keysyms) {
        const std::optional<Stroke> stroke = strokeFor(keyboard.keymap, keysym);
        if (!stroke) {
            source.lostText = true;
            continue;
        }
        if (keyboard.modifiers != stroke->modifiers) setModifiers(keyboard, stroke->modifiers);
        pressKey(keyboard, stroke->keycode);
        releaseKey(keyboard, stroke->keycode);
    }
    if (keyboard.modifiers != held) setModifiers(keyboard, held);
    if (source.lostText && tracing()) trace("wayland typing: a character had no key");
    return grown;
}

}  // namespace platform::wayland
