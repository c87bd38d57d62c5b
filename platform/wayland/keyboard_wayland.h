// The virtual keyboard: one for the life of the helper, with the keymap of keymap_wayland.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wayland/connection_wayland.h"
#include "platform/wayland/keymap_wayland.h"

struct zwp_virtual_keyboard_v1;

namespace platform::wayland {

struct Keyboard {
    zwp_virtual_keyboard_v1* device = nullptr;
    Keymap keymap;
    std::vector<uint32_t> held;  // keycodes pressed and not yet released, in pressing order
    xkb_mod_mask_t modifiers = 0;
    unsigned uploads = 0;
    // Presses counted from 1; the compositor has taken every press up to `delivered`.
    uint64_t presses = 0;
    uint64_t delivered = 0;
};

// Creates the device and gives it the US keymap; null when the keymap cannot be made.
Keyboard* createKeyboard(Connection& connection);

// Uploads the keymap as it stands. Never while a key is held: a key would change under it.
void uploadKeymap(Keyboard& keyboard);

void pressKey(Keyboard& keyboard, uint32_t keycode);
void releaseKey(Keyboard& keyboard, uint32_t keycode);
// The modifier state the compositor hands to clients: the virtual keyboard's own key presses
// do not change it.
void setModifiers(Keyboard& keyboard, xkb_mod_mask_t modifiers);

// Releases every held key and clears the modifiers.
void releaseAll(Keyboard& keyboard);

}  // namespace platform::wayland
