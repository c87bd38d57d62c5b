#include "platform/wayland/keymap_wayland.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform::wayland {
namespace {

// The keymap as a client compiles it from the uploaded text.
struct Compiled {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
    explicit Compiled(const Keymap& from)
        : keymap{xkb_keymap_new_from_string(context.get(), keymapText(from).c_str(),
                                            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS),
                 xkb_keymap_unref} {}
    // The one keysym the key gives with these modifiers.
    xkb_keysym_t keysym(const Stroke& stroke) const {
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state{xkb_state_new(keymap.get()),
                                                                     xkb_state_unref};
        xkb_state_update_mask(state.get(), stroke.modifiers, 0, 0, 0, 0, 0);
        return xkb_state_key_get_one_sym(state.get(), stroke.keycode);
    }
};

TEST(WaylandKeymap, StartsAsTheUsLayout) {
    const std::optional<Keymap> keymap = usKeymap();
    ASSERT_TRUE(keymap);
    // evdev codes plus 8, as on X11 with the US layout.
    EXPECT_EQ(strokeFor(*keymap, XKB_KEY_a), (Stroke{38, 0}));
    EXPECT_EQ(strokeFor(*keymap, XKB_KEY_A), (Stroke{38, keymap->masks.shift}));
    EXPECT_EQ(strokeFor(*keymap, XKB_KEY_Return), (Stroke{36, 0}));
    EXPECT_EQ(strokeFor(*keymap, XKB_KEY_exclam), (Stroke{10, keymap->masks.shift}));
    EXPECT_FALSE(strokeFor(*keymap, XKB_KEY_eacute));
    for (xkb_mod_mask_t mask :
         {keymap->masks.shift, keymap->masks.control, keymap->masks.alt, keymap->masks.super}) {
        EXPECT_NE(mask, 0u);
    }
    const Compiled compiled{*keymap};
    ASSERT_TRUE(compiled.keymap);
    EXPECT_EQ(compiled.keysym(*strokeFor(*keymap, XKB_KEY_A)), XKB_KEY_A);
}

TEST(WaylandKeymap, AddedKeysTypeTheirCharactersWhateverTheModifiers) {
    std::optional<Keymap> keymap = usKeymap();
    ASSERT_TRUE(keymap);
    const std::vector<xkb_keysym_t> wanted = {*keysymForCodePoint(U'é'), *keysymForCodePoint(U'日'),
                                              *keysymForCodePoint(U'😀'), *keysymForCodePoint(U'日'),
                                              XKB_KEY_a};
    EXPECT_TRUE(addKeys(*keymap, wanted));
    EXPECT_EQ(keymap->added.size(), 3u);  // once each, and none for a key the layout has
    EXPECT_FALSE(addKeys(*keymap, wanted));
    const Compiled compiled{*keymap};
    ASSERT_TRUE(compiled.keymap);
    for (const xkb_keysym_t keysym : wanted) {
        const Stroke stroke = *strokeFor(*keymap, keysym);
        EXPECT_EQ(compiled.keysym(stroke), keysym);
        EXPECT_EQ(compiled.keysym({stroke.keycode, keymap->masks.shift}),
                  keysym == XKB_KEY_a ? XKB_KEY_A : keysym);
    }
}

TEST(WaylandKeymap, StartsTheAddedKeysAgainWhenFull) {
    std::optional<Keymap> keymap = usKeymap();
    ASSERT_TRUE(keymap);
    std::vector<xkb_keysym_t> many;
    for (char32_t c = 0x4E00; many.size() < mostAddedKeys - 1; ++c) {
        many.push_back(*keysymForCodePoint(c));
    }
    addKeys(*keymap, many);
    const std::vector<xkb_keysym_t> next = {*keysymForCodePoint(U'α'), *keysymForCodePoint(U'β')};
    addKeys(*keymap, next);
    EXPECT_EQ(keymap->added.size(), 2u);
    EXPECT_TRUE(strokeFor(*keymap, next[0]) && strokeFor(*keymap, next[1]));
    EXPECT_FALSE(strokeFor(*keymap, many[0]));
    const Compiled compiled{*keymap};
    ASSERT_TRUE(compiled.keymap);
    EXPECT_EQ(compiled.keysym(*strokeFor(*keymap, next[1])), next[1]);
}

TEST(WaylandKeymap, ControlCharactersActAsTheirKeys) {
    const struct {
        char32_t codePoint;
        std::optional<xkb_keysym_t> keysym;
    } cases[] = {
        {U'\n', XKB_KEY_Return},    {U'\r', XKB_KEY_Return}, {U'\t', XKB_KEY_Tab},
        {U'\b', XKB_KEY_BackSpace}, {0x1B, XKB_KEY_Escape},  {0x7F, XKB_KEY_Delete},
        {0x01, std::nullopt},       {0x85, std::nullopt},    {U' ', XKB_KEY_space},
        {U'é', XKB_KEY_eacute},     {0x1F600, 0x101F600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysymForCodePoint(c.codePoint), c.keysym) << uint32_t{c.codePoint};
}

}  // namespace
}  // namespace platform::wayland
