#include "platform/wayland/keymap_wayland.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <memory>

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
    into.highestBaseKeycode = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t keycode = lowest; keycode <= into.highestBaseKeycode; ++keycode) {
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

// The end of the section that starts with `heading`: the line that closes it.
std::size_t sectionEnd(const std::string& text, const char* heading) {
    const std::size_t start = text.find(heading);
    if (start == std::string::npos) return std::string::npos;
    const std::size_t end = text.find("\n};", start);
    return end == std::string::npos ? end : end + 1;
}

std::string keyName(uint32_t keycode) { return "<A" + std::to_string(keycode) + ">"; }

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
    keymap.beforeKeycodes = text.substr(0, keycodesEnd);
    keymap.beforeSymbols = text.substr(keycodesEnd, symbolsEnd - keycodesEnd);
    keymap.afterSymbols = text.substr(symbolsEnd);
    collectStrokes(compiled.get(), keymap);
    keymap.masks = {
        maskOf(compiled.get(), XKB_MOD_NAME_SHIFT), maskOf(compiled.get(), XKB_MOD_NAME_CTRL),
        maskOf(compiled.get(), XKB_MOD_NAME_ALT), maskOf(compiled.get(), XKB_MOD_NAME_LOGO)};
    return keymap;
}

std::optional<Stroke> strokeFor(const Keymap& keymap, xkb_keysym_t keysym) {
    if (const auto base = keymap.base.find(keysym); base != keymap.base.end()) return base->second;
    if (const auto added = keymap.added.find(keysym); added != keymap.added.end()) {
        return Stroke{added->second, 0};
    }
    return std::nullopt;
}

bool addKeys(Keymap& keymap, const std::vector<xkb_keysym_t>& keysyms) {
    std::vector<xkb_keysym_t> missing;
    for (const xkb_keysym_t keysym : keysyms) {
        if (!strokeFor(keymap, keysym) &&
            std::find(missing.begin(), missing.end(), keysym) == missing.end()) {
            missing.push_back(keysym);
        }
    }
    if (missing.empty()) return false;
    if (keymap.added.size() + missing.size() > mostAddedKeys) keymap.added.clear();
    for (const xkb_keysym_t keysym : missing) {
        if (keymap.added.size() == mostAddedKeys) break;
        keymap.added.emplace(keysym, keymap.highestBaseKeycode + 1 + keymap.added.size());
    }
    return true;
}

std::string keymapText(const Keymap& keymap) {
    std::string keycodes, symbols;
    for (const auto& [keysym, keycode] : keymap.added) {
        char name[64];
        if (xkb_keysym_get_name(keysym, name, sizeof name) < 0) continue;
        keycodes += "\t" + keyName(keycode) + " = " + std::to_string(keycode) + ";\n";
        // One level only: Shift and Caps Lock leave the character as it is.
        symbols += "\tkey " + keyName(keycode) + " { [ " + name + " ] };\n";
    }
    std::string head = keymap.beforeKeycodes;
    const std::size_t maximum = head.find("maximum = ");
    if (maximum != std::string::npos) {
        const std::size_t end = head.find(';', maximum);
        const uint32_t highest = keymap.highestBaseKeycode + keymap.added.size();
        head.replace(maximum, end - maximum, "maximum = " + std::to_string(highest));
    }
    return head + keycodes + keymap.beforeSymbols + symbols + keymap.afterSymbols;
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
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(codePoint);
    if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
    return keysym;
}

}  // namespace platform::wayland
