#include "platform/wayland/keymap_wayland.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>

#include "platform/xkb/us_keysyms_xkb.h"

namespace platform::wayland {

namespace {

// xkbcommon writes its complaints to standard error, which belongs to nobody here.
void ignoreLog(xkb_context*, xkb_log_level, const char*, va_list) {}

template <typename T, void (*release)(T*)>
struct Releaser {
    void operator()(T* object) const { release(object); }
};
using Context = std::unique_ptr<xkb_context, Releaser<xkb_context, xkb_context_unref>>;
using CompiledKeymap = std::unique_ptr<xkb_keymap, Releaser<xkb_keymap, xkb_keymap_unref>>;

xkb_mod_mask_t maskOf(xkb_keymap* keymap, const char* name) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << index;
}

void collectStrokes(xkb_keymap* keymap, Keymap& into) {
    const xkb_keycode_t lowest = xkb_keymap_min_keycode(keymap);
    const xkb_keycode_t highest = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t keycode = lowest; keycode <= highest; ++keycode) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, 0);
        // Levels past the second need AltGr, which the US layout does not use.
        for (xkb_level_index_t level = 0; level < levels && level < 2; ++level) {
            const xkb_keysym_t* symbols = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, level, &symbols) != 1) {
                continue;
            }
            xkb_mod_mask_t masks[4];
            if (xkb_keymap_key_get_mods_for_level(keymap, keycode, 0, level, masks, 4) == 0) {
                continue;
            }
            into.base.emplace(symbols[0], Stroke{keycode, masks[0]});
        }
    }
}

bool isModifierKeysym(xkb_keysym_t keysym) {
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
           (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Level5_Lock) ||
           keysym == XKB_KEY_Mode_switch || keysym == XKB_KEY_Num_Lock;
}

// The keys the helper presses for what they are: every key of the US layout's typing and
// editing keys (those of the virtual key codes) and every modifier.
bool helperPresses(xkb_keymap* keymap, xkb_keycode_t keycode) {
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, 0);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, level, &symbols);
        for (int i = 0; i < count; ++i) {
            if (isModifierKeysym(symbols[i])) return true;
            for (uint16_t code = 0; code < 0x80; ++code) {
                if (xkb::usKeysym(code) != 0 && xkb::usKeysym(code) == symbols[i]) return true;
            }
        }
    }
    return false;
}

// Codes whose keys systems act on by the code itself (power, sleep, wake, suspend) and code 8,
// evdev's "no key"; then what Chromium on Wayland was measured to do with the rest: it drops the
// keys it cannot place on a keyboard of its own tables, whatever they type, takes some keys as
// browser commands (stop, exit, close, reload, which empties the page, and new, whose window takes
// the focus), opens the page's context menu on the menu key (which then takes every key after
// it), and after F17 to F24 stops taking keys for a while.
bool keptOff(xkb_keycode_t keycode) {
    constexpr xkb_keycode_t systems[] = {8, 116 + 8, 142 + 8, 143 + 8, 205 + 8};
    constexpr xkb_keycode_t chromium[] = {
        103, 109, 120, 135, 136, 138, 147, 149, 153, 154, 155, 156, 157, 159, 161, 162, 165,
        168, 170, 178, 181, 182, 183, 184, 185, 186, 189, 195, 196, 197, 198, 199, 200, 201,
        202, 208, 209, 210, 211, 212, 214, 219, 220, 221, 222, 223, 224, 226, 227, 228, 229,
        230, 231, 234, 244, 245, 246, 247, 248, 249, 250, 251, 253, 254, 255};
    auto in = [keycode](const auto& codes) {
        return std::find(std::begin(codes), std::end(codes), keycode) != std::end(codes);
    };
    return in(systems) || in(chromium);
}

constexpr xkb_keycode_t highestSpare = 255;

void collectSpares(xkb_keymap* keymap, Keymap& into) {
    for (const bool shifted : {false, true}) {
        for (xkb_keycode_t keycode = 8; keycode <= highestSpare; ++keycode) {
            if (keptOff(keycode) || helperPresses(keymap, keycode)) continue;
            SpareKey spare;
            spare.keycode = keycode;
            spare.shifted = shifted;
            const char* name = xkb_keymap_key_get_name(keymap, keycode);
            spare.name = name ? name : "";
            into.spares.push_back(spare);
        }
    }
}

// The end of the section that starts with `heading`: the line that closes it.
std::size_t sectionEnd(const std::string& text, const char* heading) {
    const std::size_t start = text.find(heading);
    if (start == std::string::npos) return std::string::npos;
    const std::size_t end = text.find("\n};", start);
    return end == std::string::npos ? end : end + 1;
}

// The symbols section without the blocks of the spare keys, which get their symbols from the
// helper alone. A block starts at its "key <NAME>" line and ends at the line that closes it.
std::string withoutSpares(const std::string& symbols, const std::vector<SpareKey>& spares) {
    std::string kept;
    std::size_t at = 0;
    bool skipping = false;
    while (at < symbols.size()) {
        std::size_t end = symbols.find('\n', at);
        end = end == std::string::npos ? symbols.size() : end + 1;
        const std::string_view line(symbols.data() + at, end - at);
        if (!skipping && line.starts_with("\tkey <")) {
            const std::size_t close = line.find('>');
            const std::string_view name = line.substr(6, close - 6);
            skipping = std::any_of(spares.begin(), spares.end(),
                                   [&](const SpareKey& spare) { return spare.name == name; });
        }
        if (!skipping) kept += line;
        if (skipping && line.find("};") != std::string_view::npos) skipping = false;
        at = end;
    }
    return kept;
}

std::string keyName(const SpareKey& spare) {
    return "<" + (spare.name.empty() ? "A" + std::to_string(spare.keycode) : spare.name) + ">";
}

}  // namespace

std::optional<Keymap> usKeymap() {
    const Context context{xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES)};
    if (!context) return std::nullopt;
    xkb_context_set_log_fn(context.get(), ignoreLog);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    const CompiledKeymap compiled{
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS)};
    if (!compiled) return std::nullopt;
    char* raw = xkb_keymap_get_as_string(compiled.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!raw) return std::nullopt;
    const std::string text = raw;
    std::free(raw);
    const std::size_t keycodesEnd = sectionEnd(text, "xkb_keycodes");
    const std::size_t symbolsEnd = sectionEnd(text, "xkb_symbols");
    if (keycodesEnd == std::string::npos || symbolsEnd == std::string::npos ||
        symbolsEnd < keycodesEnd) {
        return std::nullopt;
    }
    Keymap keymap;
    collectStrokes(compiled.get(), keymap);
    collectSpares(compiled.get(), keymap);
    // What the spare keys carried in the US layout (media and vendor keys) is gone from them.
    std::erase_if(keymap.base, [&](const auto& entry) {
        return std::any_of(keymap.spares.begin(), keymap.spares.end(), [&](const SpareKey& spare) {
            return spare.keycode == entry.second.keycode;
        });
    });
    keymap.beforeKeycodes = text.substr(0, keycodesEnd);
    keymap.beforeSymbols =
        withoutSpares(text.substr(keycodesEnd, symbolsEnd - keycodesEnd), keymap.spares);
    keymap.afterSymbols = text.substr(symbolsEnd);
    keymap.masks = {
        maskOf(compiled.get(), XKB_MOD_NAME_SHIFT), maskOf(compiled.get(), XKB_MOD_NAME_CTRL),
        maskOf(compiled.get(), XKB_MOD_NAME_ALT), maskOf(compiled.get(), XKB_MOD_NAME_LOGO)};
    return keymap;
}

std::optional<Stroke> strokeFor(const Keymap& keymap, xkb_keysym_t keysym) {
    if (const auto base = keymap.base.find(keysym); base != keymap.base.end()) return base->second;
    if (const auto added = keymap.added.find(keysym); added != keymap.added.end()) {
        const SpareKey& spare = keymap.spares[added->second];
        return Stroke{spare.keycode, spare.shifted ? keymap.masks.shift : 0};
    }
    return std::nullopt;
}

Added addKeys(Keymap& keymap, const std::vector<xkb_keysym_t>& keysyms, const Presses& presses) {
    Added result;
    auto wanted = [&](xkb_keysym_t keysym) {
        return std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end();
    };
    for (const xkb_keysym_t keysym : keysyms) {
        if (strokeFor(keymap, keysym)) continue;
        // Never bound first, then the least recently pressed that may be taken now.
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; i < keymap.spares.size(); ++i) {
            const SpareKey& spare = keymap.spares[i];
            if (spare.keysym == XKB_KEY_NoSymbol) {
                chosen = i;
                break;
            }
            if (wanted(spare.keysym)) continue;
            if (spare.pressed > presses.delivered) {
                result.complete = false;
                continue;
            }
            if (presses.now - spare.pressedAt < spareReuseAge) {
                const KeyClock::time_point ready = spare.pressedAt + spareReuseAge;
                if (!result.retryAt || ready < *result.retryAt) result.retryAt = ready;
                result.complete = false;
                continue;
            }
            if (!chosen || spare.pressed < keymap.spares[*chosen].pressed) chosen = i;
        }
        if (!chosen) {
            result.complete = false;
            continue;
        }
        SpareKey& spare = keymap.spares[*chosen];
        if (spare.keysym != XKB_KEY_NoSymbol) keymap.added.erase(spare.keysym);
        spare.keysym = keysym;
        keymap.added[keysym] = *chosen;
        result.changed = true;
    }
    // Complete means every symbol has its key, whatever the keys passed over on the way.
    result.complete = std::all_of(keysyms.begin(), keysyms.end(),
                                  [&](xkb_keysym_t keysym) { return strokeFor(keymap, keysym); });
    if (result.complete) result.retryAt.reset();
    return result;
}

void notePress(Keymap& keymap, uint32_t keycode, bool shifted, uint64_t number,
               KeyClock::time_point at) {
    for (SpareKey& spare : keymap.spares) {
        if (spare.keycode != keycode || spare.shifted != shifted) continue;
        spare.pressed = number;
        spare.pressedAt = at;
        return;
    }
}

std::string keymapText(const Keymap& keymap) {
    // The two levels of each bound key, by code.
    std::map<uint32_t, std::pair<const SpareKey*, const SpareKey*>> keys;
    for (const SpareKey& spare : keymap.spares) {
        if (spare.keysym == XKB_KEY_NoSymbol) continue;
        auto& levels = keys[spare.keycode];
        (spare.shifted ? levels.second : levels.first) = &spare;
    }
    auto symbolName = [](const SpareKey* spare) {
        char name[64];
        if (!spare || xkb_keysym_get_name(spare->keysym, name, sizeof name) < 0) {
            return std::string("NoSymbol");
        }
        return std::string(name);
    };
    std::string keycodes, symbols;
    for (const auto& [keycode, levels] : keys) {
        const SpareKey& spare = levels.first ? *levels.first : *levels.second;
        if (spare.name.empty()) {
            keycodes += "\t" + keyName(spare) + " = " + std::to_string(keycode) + ";\n";
        }
        // Shift alone chooses the level: Caps Lock leaves the character as it is.
        symbols += "\tkey " + keyName(spare) + " { type= \"TWO_LEVEL\", symbols[Group1]= [ " +
                   symbolName(levels.first) + ", " + symbolName(levels.second) + " ] };\n";
    }
    return keymap.beforeKeycodes + keycodes + keymap.beforeSymbols + symbols + keymap.afterSymbols;
}

std::optional<xkb_keysym_t> keysymForCodePoint(char32_t codePoint) {
    switch (codePoint) {
        case U'\n':
        case U'\r':
            return XKB_KEY_Return;
        case U'\t':
            return XKB_KEY_Tab;
        case U'\b':
            return XKB_KEY_BackSpace;
        case 0x1B:
            return XKB_KEY_Escape;
        case 0x7F:
            return XKB_KEY_Delete;
    }
    if (codePoint < 0x20 || (codePoint >= 0x80 && codePoint < 0xA0)) return std::nullopt;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return std::nullopt;
    // Past Latin-1 the keysym that names the code point itself: Chromium turns some of the old
    // named ones (the euro sign's) into no character at all, and every client reads these.
    if (codePoint >= 0x100) return xkb_keysym_t{0x1000000} | codePoint;
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(codePoint);
    if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
    return keysym;
}

}  // namespace platform::wayland
