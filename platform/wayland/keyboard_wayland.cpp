/*
 * Turns key presses, releases and modifier changes into virtual-keyboard requests and keeps a
 * local record of what is down. createKeyboard compiles the US layout and uploads it before the
 * first key goes out. From then on, each press joins the held list and gets the next number, which
 * notePress stores on a spare key so that addKeys can tell whether that key may be rebound. A
 * keymap is uploaded only while the held list is empty.
 */
#include "platform/wayland/keyboard_wayland.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/trace.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

// The compositor reads the keymap from a file it is handed; a sealed memory file is never seen
// by anyone else.
int keymapFile(const std::string& text) {
    const int fd = memfd_create("input-helper-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    // Counts the terminating zero, so the file is as long as the size uploadKeymap announces.
    const std::size_t size = text.size() + 1;
    std::size_t written = 0;
    // A write may take only part of the text, so the loop goes on from where the last one stopped.
    while (written < size) {
        const ssize_t n = write(fd, text.c_str() + written, size - written);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    // Sealing has to follow the last write, since F_SEAL_WRITE refuses any later one.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

// XKB keycodes lie 8 above evdev's: left Shift is 50 in the keymap and 42 on the wire.
uint32_t evdevCode(uint32_t keycode) { return keycode - 8; }

}  // namespace

Keyboard* createKeyboard(Connection& connection) {
    std::optional<Keymap> keymap = usKeymap();
    if (!keymap) {
        if (tracing()) trace("wayland keymap: the US layout does not compile (no XKB data?)");
        return nullptr;
    }
    auto* keyboard = new Keyboard;
    keyboard->keymap = std::move(*keymap);
    keyboard->device = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(connection.keyboards,
                                                                               connection.seat);
    uploadKeymap(*keyboard);
    // Until a keyboard has sent a key, the seat has none to focus clients with, and the first
    // key would go nowhere: a Shift press and release makes it the seat's keyboard.
    if (const std::optional<Stroke> shift = strokeFor(keyboard->keymap, XKB_KEY_Shift_L)) {
        pressKey(*keyboard, shift->keycode);
        releaseKey(*keyboard, shift->keycode);
    }
    setModifiers(*keyboard, 0);
    roundtrip(connection);
    return keyboard;
}

void uploadKeymap(Keyboard& keyboard) {
    if (!keyboard.held.empty()) return;
    const std::string text = keymapText(keyboard.keymap);
    const int fd = keymapFile(text);
    if (fd < 0) {
        if (tracing()) trace("wayland keymap: no memory file: " + traceWord(std::strerror(errno)));
        return;
    }
    zwp_virtual_keyboard_v1_keymap(keyboard.device, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<uint32_t>(text.size() + 1));
    // The request keeps a copy of the descriptor of its own until it is sent.
    close(fd);
    ++keyboard.uploads;
    if (tracing()) {
        trace("wayland keymap uploaded: " + std::to_string(keyboard.keymap.added.size()) + " of " +
              std::to_string(keyboard.keymap.spares.size()) + " spare keys bound, " +
              std::to_string(text.size()) + " bytes");
    }
}

void pressKey(Keyboard& keyboard, uint32_t keycode) {
    zwp_virtual_keyboard_v1_key(keyboard.device, timestamp(), evdevCode(keycode),
                                WL_KEYBOARD_KEY_STATE_PRESSED);
    keyboard.held.push_back(keycode);
    // The shift state at the press picks which of a spare key's two levels is marked as used, so
    // setModifiers must come before the press.
    const bool shifted = keyboard.modifiers & keyboard.keymap.masks.shift;
    notePress(keyboard.keymap, keycode, shifted, ++keyboard.presses, KeyClock::now());
}

void releaseKey(Keyboard& keyboard, uint32_t keycode) {
    zwp_virtual_keyboard_v1_key(keyboard.device, timestamp(), evdevCode(keycode),
                                WL_KEYBOARD_KEY_STATE_RELEASED);
    // Searches from the newest press and drops one entry; a keycode that is not held still sends
    // its release but leaves the list alone.
    const auto held = std::find(keyboard.held.rbegin(), keyboard.held.rend(), keycode);
    if (held != keyboard.held.rend()) keyboard.held.erase(std::next(held).base());
}

void setModifiers(Keyboard& keyboard, xkb_mod_mask_t modifiers) {
    zwp_virtual_keyboard_v1_modifiers(keyboard.device, modifiers, 0, 0, 0);
    keyboard.modifiers = modifiers;
}

// Releases the newest key first; each call removes one entry, so the loop ends.
void releaseAll(Keyboard& keyboard) {
    while (!keyboard.held.empty()) releaseKey(keyboard, keyboard.held.back());
    if (keyboard.modifiers) setModifiers(keyboard, 0);
}

}  // namespace platform::wayland
