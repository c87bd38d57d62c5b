#include "platform/kde/keymap_kde.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <memory>
#include <string>

namespace platform::kde {
namespace {

struct KeymapUnref {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

std::unique_ptr<xkb_keymap, KeymapUnref> compiled(const char* layout) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    return std::unique_ptr<xkb_keymap, KeymapUnref>(keymap);
}

struct StrokeCase {
    const char* layout;
    xkb_keysym_t keysym;
    std::optional<KeyStroke> stroke;
};

// The key of a keysym is the layout's: "z" lies where a US keyboard has Y on a German one, a
// Cyrillic letter has a key on the Russian layout only, and a level's modifiers come with it. A
// key at its first level comes before one that needs Shift, a key X11 clients receive before
// either.
TEST(StrokeFor, FindsTheKeyAndItsLevelOnTheLayout) {
    const StrokeCase cases[] = {
        {"us", XKB_KEY_z, KeyStroke{KEY_Z, {}}},
        {"us", XKB_KEY_Z, KeyStroke{KEY_Z, {XKB_KEY_Shift_L}}},
        {"us", XKB_KEY_exclam, KeyStroke{KEY_1, {XKB_KEY_Shift_L}}},
        // Not KEY_DOLLAR's first level: no X11 client could receive that key.
        {"us", XKB_KEY_dollar, KeyStroke{KEY_4, {XKB_KEY_Shift_L}}},
        {"us", XKB_KEY_less, KeyStroke{KEY_102ND, {}}},
        {"us", XKB_KEY_Return, KeyStroke{KEY_ENTER, {}}},
        {"us", XKB_KEY_Control_L, KeyStroke{KEY_LEFTCTRL, {}}},
        {"de", XKB_KEY_z, KeyStroke{KEY_Y, {}}},
        {"de", XKB_KEY_at, KeyStroke{KEY_Q, {XKB_KEY_ISO_Level3_Shift}}},
        {"ru", XKB_KEY_Cyrillic_ef, KeyStroke{KEY_A, {}}},
        {"us", XKB_KEY_Cyrillic_ef, std::nullopt},
        {"us", XKB_KEY_NoSymbol, std::nullopt},
    };
    for (const StrokeCase& c : cases) {
        const auto keymap = compiled(c.layout);
        ASSERT_TRUE(keymap) << c.layout;
        EXPECT_EQ(strokeFor(keymap.get(), 0, c.keysym), c.stroke) << c.layout << " " << c.keysym;
    }
}

// A keymap of two layouts: the second one's keys when it is the one in use, the first one's for
// a layout index the key does not have.
TEST(StrokeFor, ReadsTheLayoutInUse) {
    const auto keymap = compiled("us,ru");
    ASSERT_TRUE(keymap);
    EXPECT_EQ(strokeFor(keymap.get(), 1, XKB_KEY_Cyrillic_ef), (KeyStroke{KEY_A, {}}));
    EXPECT_EQ(strokeFor(keymap.get(), 0, XKB_KEY_Cyrillic_ef), std::nullopt);
    EXPECT_EQ(strokeFor(keymap.get(), 5, XKB_KEY_a), (KeyStroke{KEY_A, {}}));
}

TEST(StrokeFor, NothingWithoutAKeymap) {
    EXPECT_EQ(strokeFor(nullptr, 0, XKB_KEY_a), std::nullopt);
}

}  // namespace
}  // namespace platform::kde
