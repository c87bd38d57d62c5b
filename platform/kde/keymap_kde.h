// The seat's keymap as KWin gives its clients, and the keys that type a keysym on it. KWin's fake
// input takes evdev key codes, which mean what the user's layout makes of them: a combination
// names the character, so the key is looked up on that layout.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/wayland/connection_wayland.h"

namespace platform::kde {

struct SeatKeymap {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;  // null until the compositor has sent one
    // The layout of the keymap in use: KWin tells it with the modifiers, to a client with the
    // keyboard focus only; the first otherwise.
    xkb_layout_index_t layout = 0;
};

// Asks the seat for its keyboard and keeps the keymap it sends, taken as the events arrive.
SeatKeymap* watchSeatKeymap(wayland::Connection& connection);

// A key and the modifiers' keysyms whose keys give the wanted level on it, in pressing order.
struct KeyStroke {
    uint32_t evdevCode = 0;
    std::vector<xkb_keysym_t> levelKeysyms;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// The key that types `keysym` on `layout`, preferring a level that needs no modifier, then Shift
// alone; nothing when no key on the layout types it. A key whose XKB code lies above 255 (evdev's
// KEY_DOLLAR, which the US keymap gives "$" at its first level) is taken only where no other key
// types the keysym: X11 clients, through Xwayland, receive no such code.
std::optional<KeyStroke> strokeFor(xkb_keymap* keymap, xkb_layout_index_t layout,
                                   xkb_keysym_t keysym);

}  // namespace platform::kde
