/*
 * These tests run the keymap both as the helper's own tables and as a client would see it, by
 * compiling keymapText's output with xkbcommon and asking which symbol a stroke gives. They start
 * from usKeymap, bind characters with addKeys, note presses with notePress and look strokes up
 * with strokeFor. The tests about rebinding supply their own press numbers and clock times, so
 * nothing sleeps and the results don't depend on how fast the machine is. They need installed XKB
 * data, since usKeymap gives nothing without it.
 */
#include "platform/wayland/keymap_wayland.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace platform::wayland {
namespace {

// The keymap as a client compiles it from the uploaded text.
struct Compiled {
    // The context is declared before the keymap because members are built in that order and
    // destroyed in reverse: the constructor compiles the keymap with this context. The flag keeps
    // XKB defaults in the tester's environment from changing the outcome.
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
    explicit Compiled(const Keymap& from)
        : keymap{xkb_keymap_new_from_string(context.get(), keymapText(from).c_str(),
                                            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS),
                 xkb_keymap_unref} {}
    // The one keysym the key gives with these modifiers.
    xkb_keysym_t keysym(const Stroke& stroke) const {
        // A fresh state for each call keeps modifiers from one stroke out of the next.
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state{xkb_state_new(keymap.get()),
                                                                     xkb_state_unref};
        // The stroke's modifiers go in as held down, with nothing latched or locked and layout 0,
        // which is how a client sees them when Shift is physically pressed.
        xkb_state_update_mask(state.get(), stroke.modifiers, 0, 0, 0, 0, 0);
        // A key that gives no symbol, or several at once, yields XKB_KEY_NoSymbol here, so a
        // comparison with the wanted keysym fails for both.
        return xkb_state_key_get_one_sym(state.get(), stroke.keycode);
    }
};

TEST(WaylandKeymap, StartsAsTheUsLayout) {
    const std::optional<Keymap> keymap = usKeymap();
    ASSERT_TRUE(keymap);
    // evdev codes plus 8, as on X11 with the US layout.
    EXPECT_EQ(strokeFor(*keymap, XKB_KEY_a), (Stroke{38, 0}));
    // The same key as the small letter: only the modifiers tell the two strokes apart, so A must
    // not get a key of its own.
    EXPECT_EQ(strokeFor(*keymap, XKB_KEY_A), (Stroke{38, keymap->masks.shift}));
    EXPECT_EQ(strokeFor(*keymap, XKB_KEY_Return), (Stroke{36, 0}));
    EXPECT_EQ(strokeFor(*keymap, XKB_KEY_exclam), (Stroke{10, keymap->masks.shift}));
    // The US layout has no é, which makes it a character that needs a spare key in the later
    // tests.
    EXPECT_FALSE(strokeFor(*keymap, XKB_KEY_eacute));
    for (xkb_mod_mask_t mask :
         {keymap->masks.shift, keymap->masks.control, keymap->masks.alt, keymap->masks.super}) {
        // A modifier missing from the layout would leave its mask at 0, and a shifted stroke would
        // then look the same as a plain one.
        EXPECT_NE(mask, 0u);
    }
    const Compiled compiled{*keymap};
    ASSERT_TRUE(compiled.keymap);
    EXPECT_EQ(compiled.keysym(*strokeFor(*keymap, XKB_KEY_A)), XKB_KEY_A);
}

// Makes `count` different keysyms from consecutive code points, none of them on the US layout. The
// default start and 0x5E00 lie 4096 apart, more than there can be spares on codes up to 255, so
// the two sets never overlap. Each code point must have a keysym, because the result is
// dereferenced unchecked.
std::vector<xkb_keysym_t> cjk(std::size_t count, char32_t from = 0x4E00) {
    std::vector<xkb_keysym_t> keysyms;
    for (char32_t c = from; keysyms.size() < count; ++c) keysyms.push_back(*keysymForCodePoint(c));
    return keysyms;
}

TEST(WaylandKeymap, SpareKeysAreCodesEveryClientMapsThatTheHelperNeverPresses) {
    const std::optional<Keymap> keymap = usKeymap();
    ASSERT_TRUE(keymap);
    // Room for a 160-unit text of 101 distinct characters without binding a key twice.
    EXPECT_GE(keymap->spares.size(), 110u);
    const Compiled compiled{*keymap};
    ASSERT_TRUE(compiled.keymap);
    for (const SpareKey& spare : keymap->spares) {
        EXPECT_GE(spare.keycode, 9u);
        EXPECT_LE(spare.keycode, 255u);
        // A code in both lists would lose its US symbol as soon as the spare was bound.
        for (const auto& [keysym, stroke] : keymap->base) {
            EXPECT_NE(stroke.keycode, spare.keycode) << spare.name;
        }
        // Unbound, a spare types nothing.
        EXPECT_EQ(xkb_keymap_num_layouts_for_key(compiled.keymap.get(), spare.keycode), 0u)
            << spare.keycode;
    }
    // evdev's no key and the power key; the menu, reload and new keys, which Chromium acts on.
    for (const uint32_t kept : {8u, 124u, 135u, 181u, 189u}) {
        EXPECT_TRUE(std::none_of(keymap->spares.begin(), keymap->spares.end(),
                                 [&](const SpareKey& spare) { return spare.keycode == kept; }));
    }
}

TEST(WaylandKeymap, BoundKeysTypeTheirCharactersOnEitherLevel) {
    std::optional<Keymap> keymap = usKeymap();
    ASSERT_TRUE(keymap);
    // Five entries but only three need keys: 日 comes twice and a is already on the layout.
    const std::vector<xkb_keysym_t> wanted = {*keysymForCodePoint(U'é'), *keysymForCodePoint(U'日'),
                                              *keysymForCodePoint(U'😀'), *keysymForCodePoint(U'日'),
                                              XKB_KEY_a};
    // Empty presses, with nothing delivered and the clock at zero, are enough here: spares never
    // bound before need neither delivery nor age.
    const Added first = addKeys(*keymap, wanted, {});
    EXPECT_TRUE(first.changed && first.complete);
    EXPECT_EQ(keymap->added.size(), 3u);  // once each, and none for a key the layout has
    // Asking again for symbols that all have keys must report no change, or the caller would
    // upload the same keymap again.
    EXPECT_FALSE(addKeys(*keymap, wanted, {}).changed);
    const Compiled compiled{*keymap};
    ASSERT_TRUE(compiled.keymap);
    for (const xkb_keysym_t keysym : wanted) {
        const Stroke stroke = *strokeFor(*keymap, keysym);
        EXPECT_LE(stroke.keycode, 255u);
        EXPECT_EQ(compiled.keysym(stroke), keysym);
    }
    // Every spare bound, plain levels and those under Shift alike: each stroke types its
    // character, with Caps Lock on as well.
    std::optional<Keymap> full = usKeymap();
    ASSERT_TRUE(full);
    // As many characters as spares, so that the last ones land on the levels under Shift.
    const std::vector<xkb_keysym_t> all = cjk(full->spares.size());
    EXPECT_TRUE(addKeys(*full, all, {}).complete);
    const Compiled compiledFull{*full};
    ASSERT_TRUE(compiledFull.keymap);
    const xkb_mod_index_t caps =
        xkb_keymap_mod_get_index(compiledFull.keymap.get(), XKB_MOD_NAME_CAPS);
    ASSERT_NE(caps, XKB_MOD_INVALID);
    std::size_t shifted = 0;
    for (const xkb_keysym_t keysym : all) {
        const Stroke stroke = *strokeFor(*full, keysym);
        EXPECT_LE(stroke.keycode, 255u);
        EXPECT_EQ(compiledFull.keysym(stroke), keysym) << stroke.keycode;
        // The modifier's index becomes a mask bit by shifting, so index 1 gives mask 2. Caps Lock
        // must not switch the level, or a plain stroke would type the character bound under Shift
        // on the same key.
        EXPECT_EQ(compiledFull.keysym({stroke.keycode, stroke.modifiers | (1u << caps)}), keysym)
            << stroke.keycode;
        if (stroke.modifiers == full->masks.shift) ++shifted;
    }
    // Each spare key offers a plain and a shifted level, so exactly half of the strokes need
    // Shift.
    EXPECT_EQ(shifted, all.size() / 2);
}

TEST(WaylandKeymap, BindsKeysAgainOnlyOnceTheirPressesAreDeliveredAndOldEnough) {
    const KeyClock::time_point start{std::chrono::seconds(100)};
    const std::optional<Keymap> us = usKeymap();
    ASSERT_TRUE(us);
    const std::size_t spares = us->spares.size();
    const std::vector<xkb_keysym_t> all = cjk(spares);
    const std::vector<xkb_keysym_t> next = cjk(3, 0x5E00);
    // Every spare bound and pressed in order, 1 µs apart: the first is the least recently used.
    auto filled = [&] {
        // Each case works on a copy, since addKeys and notePress change the keymap they are given.
        Keymap keymap = *us;
        addKeys(keymap, all, {});
        for (std::size_t i = 0; i < spares; ++i) {
            // Pairing all[i] with spares[i] relies on addKeys filling unbound spares in their
            // order. Press numbers start at 1 because 0 means never pressed.
            notePress(keymap, strokeFor(keymap, all[i])->keycode, keymap.spares[i].shifted, i + 1,
                      start + std::chrono::microseconds(i));
        }
        return keymap;
    };
    const auto lastPress = start + std::chrono::microseconds(spares - 1);
    // Three new characters need three spares. With all presses delivered but the clock at the last
    // press, the oldest is under 150 ms old, so the retry time is its press plus 150 ms. With two
    // delivered, two spares could be taken but the third waits for delivery, which no moment can
    // promise, so there is no retry time.
    const struct {
        const char* name;
        uint64_t delivered;
        KeyClock::time_point now;
        bool complete;
        std::optional<KeyClock::time_point> retryAt;
    } cases[] = {
        {"none delivered", 0, lastPress + std::chrono::seconds(1), false, std::nullopt},
        {"delivered, too young", spares, lastPress, false, start + spareReuseAge},
        {"delivered, old enough", spares, lastPress + spareReuseAge, true, std::nullopt},
        {"only the first two delivered", 2, lastPress + spareReuseAge, false, std::nullopt},
    };
    for (const auto& c : cases) {
        Keymap keymap = filled();
        const Added added = addKeys(keymap, next, {c.delivered, c.now});
        EXPECT_EQ(added.complete, c.complete) << c.name;
        EXPECT_EQ(added.retryAt, c.retryAt) << c.name;
        if (!c.complete) continue;
        // The three least recently pressed keys now type the new characters.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(strokeFor(keymap, all[i])) << c.name;
            // Modifiers are 0 because the plain levels come first among the spares, so the three
            // oldest presses were all without Shift.
            EXPECT_EQ(strokeFor(keymap, next[i]), (Stroke{keymap.spares[i].keycode, 0})) << c.name;
            EXPECT_FALSE(keymap.spares[i].shifted);
        }
        // The fourth oldest keeps its character: no more spares are taken than there are new
        // characters.
        EXPECT_TRUE(strokeFor(keymap, all[3])) << c.name;
    }
}

TEST(WaylandKeymap, NeverTakesAKeyFromACharacterOfTheSameChunk) {
    const KeyClock::time_point start{std::chrono::seconds(100)};
    std::optional<Keymap> keymap = usKeymap();
    ASSERT_TRUE(keymap);
    const std::vector<xkb_keysym_t> all = cjk(keymap->spares.size());
    addKeys(*keymap, all, {});
    for (std::size_t i = 0; i < all.size(); ++i) {
        // All presses share one time, so only their numbers tell which is least recent.
        notePress(*keymap, strokeFor(*keymap, all[i])->keycode, keymap->spares[i].shifted, i + 1,
                  start);
    }
    // Half known (the least recently pressed ones), half new: the new ones take the keys of
    // the characters after them.
    std::vector<xkb_keysym_t> chunk(all.begin(), all.begin() + 8);
    const std::vector<xkb_keysym_t> fresh = cjk(8, 0x5E00);
    chunk.insert(chunk.end(), fresh.begin(), fresh.end());
    // One second after the presses is well past the 150 ms, so age and delivery rule out no key,
    // and only membership of the chunk protects one.
    const Added added = addKeys(*keymap, chunk, {all.size(), start + std::chrono::seconds(1)});
    EXPECT_TRUE(added.complete);
    const Compiled compiled{*keymap};
    ASSERT_TRUE(compiled.keymap);
    for (const xkb_keysym_t keysym : chunk) {
        ASSERT_TRUE(strokeFor(*keymap, keysym));
        EXPECT_EQ(compiled.keysym(*strokeFor(*keymap, keysym)), keysym);
    }
    // The first eight spares belong to the chunk and are passed over, so the eight new characters
    // take those of all[8] to all[15].
    EXPECT_FALSE(strokeFor(*keymap, all[8]));
}

TEST(WaylandKeymap, ControlCharactersActAsTheirKeys) {
    // Latin-1 characters keep their code point as keysym, as é does; those beyond are 0x1000000
    // plus the code point, so U+20AC becomes 0x10020AC, not the older named keysym. Control
    // characters without a key of their own, such as 0x01 and 0x85, give nothing.
    const struct {
        char32_t codePoint;
        std::optional<xkb_keysym_t> keysym;
    } cases[] = {
        {U'\n', XKB_KEY_Return},    {U'\r', XKB_KEY_Return}, {U'\t', XKB_KEY_Tab},
        {U'\b', XKB_KEY_BackSpace}, {0x1B, XKB_KEY_Escape},  {0x7F, XKB_KEY_Delete},
        {0x01, std::nullopt},       {0x85, std::nullopt},    {U' ', XKB_KEY_space},
        {U'é', XKB_KEY_eacute},     {0x1F600, 0x101F600},    {U'€', 0x10020AC},
        {U'ж', 0x1000436},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysymForCodePoint(c.codePoint), c.keysym) << uint32_t{c.codePoint};
}

}  // namespace
}  // namespace platform::wayland
