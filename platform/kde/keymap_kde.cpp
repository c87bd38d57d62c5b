#include "platform/kde/keymap_kde.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <string>
#include <utility>

#include "platform/trace.h"

namespace platform::kde {

namespace {

constexpr xkb_keysym_t keysymShift = XKB_KEY_Shift_L;
constexpr xkb_keysym_t keysymLevel3 = XKB_KEY_ISO_Level3_Shift;
constexpr xkb_keysym_t keysymLevel5 = XKB_KEY_ISO_Level5_Shift;
// The highest key code the X protocol carries.
constexpr xkb_keycode_t maxX11Code = 255;

void keymapArrived(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto& seat = *static_cast<SeatKeymap*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap =
        xkb_keymap_new_from_buffer(seat.context, static_cast<const char*>(text), size - 1,
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap) {
        if (tracing()) trace("kde the seat's keymap does not compile");
        return;
    }
    if (seat.keymap) xkb_keymap_unref(seat.keymap);
    seat.keymap = keymap;
    seat.layout = 0;
}
void entered(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void left(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void modifiers(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t group) {
    static_cast<SeatKeymap*>(data)->layout = group;
}
void repeats(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener keyboardListener = {keymapArrived, entered, left, key, modifiers,
                                               repeats};

// The modifiers' keys that give a level: Shift, AltGr (level three) and level five, the ones a
// layout's levels are made of. A level that needs another modifier (Lock, Control) is no level to
// type with.
std::optional<std::vector<xkb_keysym_t>> levelKeysyms(xkb_keymap* keymap, xkb_mod_mask_t mask) {
    const std::array<std::pair<const char*, xkb_keysym_t>, 3> named = {{
        {XKB_MOD_NAME_SHIFT, keysymShift},
        {"Mod5", keysymLevel3},
        {"Mod3", keysymLevel5},
    }};
    std::vector<xkb_keysym_t> keysyms;
    xkb_mod_mask_t covered = 0;
    for (const auto& [name, keysym] : named) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
        if (index == XKB_MOD_INVALID || !(mask & (1u << index))) continue;
        covered |= 1u << index;
        keysyms.push_back(keysym);
    }
    if (covered != mask) return std::nullopt;
    return keysyms;
}

// How a stroke ranks among those that type one keysym, the lowest first: a key X11 clients
// receive, then the fewest modifiers.
std::pair<bool, std::size_t> rank(const KeyStroke& stroke) {
    return {stroke.evdevCode + 8 > maxX11Code, stroke.levelKeysyms.size()};
}

}  // namespace

SeatKeymap* watchSeatKeymap(wayland::Connection& connection) {
    auto* seat = new SeatKeymap;
    seat->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!connection.seat || !seat->context) return seat;
    wl_keyboard* keyboard = wl_seat_get_keyboard(connection.seat);
    wl_keyboard_add_listener(keyboard, &keyboardListener, seat);
    return seat;
}

std::optional<KeyStroke> strokeFor(xkb_keymap* keymap, xkb_layout_index_t layout,
                                   xkb_keysym_t keysym) {
    if (!keymap || keysym == XKB_KEY_NoSymbol) return std::nullopt;
    std::optional<KeyStroke> best;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= last; ++code) {
        // Only the codes evdev has: an XKB code is the evdev code plus 8.
        if (code < 8) continue;
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, code);
        if (layouts == 0) continue;
        const xkb_layout_index_t on = layout < layouts ? layout : 0;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, on);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, code, on, level, &syms);
            if (count != 1 || syms[0] != keysym) continue;
            std::array<xkb_mod_mask_t, 8> masks{};
            const std::size_t found =
                xkb_keymap_key_get_mods_for_level(keymap, code, on, level, masks.data(), masks.size());
            for (std::size_t i = 0; i < found; ++i) {
                std::optional<std::vector<xkb_keysym_t>> modifiers = levelKeysyms(keymap, masks[i]);
                if (!modifiers) continue;
                KeyStroke stroke{code - 8, std::move(*modifiers)};
                if (!best || rank(stroke) < rank(*best)) best = std::move(stroke);
                if (rank(*best) == rank(KeyStroke{})) return best;
            }
        }
    }
    return best;
}

}  // namespace platform::kde
