// What "type" makes arrive: exactly the text, in an observer window and in a GTK text view,
// whether its characters are on the keymap or not, with no spare keycode left bound after.
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

#include "text_window.h"
#include "wait_until.h"

namespace {

struct Text {
    const char* name;
    std::string text;
};

// The 16th unit of the emoji line is the emoji's high surrogate, so the pair is cut between two
// chunks; the Cyrillic line has more distinct letters than there are spare keycodes.
const Text texts[] = {
    {"ascii", "Hello, World! 0123456789 ~`@#$%^&*()_+-={}[]|\\:;\"'<>?,./"},
    {"latin-1",
     "d\u00e9j\u00e0 vu \u00d1 \u00df \u00ff \u00bf\u00a1 \u00ab\u00bb \u00b5\u00a0\u00e6"},
    {"cyrillic",
     "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442"
     "\u0438\u0445 \u043c\u044f\u0433\u043a\u0438\u0445 \u0444\u0440\u0430\u043d"
     "\u0446\u0443\u0437\u0441\u043a\u0438\u0445 \u0431\u0443\u043b\u043e\u043a, "
     "\u0434\u0430 \u0432\u044b\u043f\u0435\u0439 \u0447\u0430\u044e"},
    {"cjk", "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8 \u4e2d\u6587 \ud55c\uad6d\uc5b4"},
    {"emoji", "abcdefghijklmno\U0001F600 ok \U0001F44D\U0001F3FD\U0001F1EB\U0001F1F7"},
    {"combining", "e\u0301 a\u0308 n\u0303 \u0939\u093f\u0928\u094d\u0926\u0940"},
    {"controls", "one\ttwo\nthree\n\tfour"},
};

std::string asObserverSees(std::string text) {
    // A KeyPress of Return decodes to a carriage return.
    for (char& c : text) {
        if (c == '\n') c = '\r';
    }
    return text;
}

class TypingX11Test : public X11Test {};

TEST_F(TypingX11Test, ObserverWindowReceivesExactlyTheText) {
    const auto before = keymap();
    TextWindow window{server_->display()};
    ASSERT_TRUE(window.ready());
    std::string want;
    for (int run = 0; run < 2; ++run) {
        auto helper = startHelper();
        for (int again = 0; again < 2; ++again) {
            for (const Text& t : texts) {
                const std::size_t start = window.text().size();
                perform(*helper, {{"cmd", "type"}, {"text", t.text}});
                window.settle();
                EXPECT_EQ(window.text().substr(start), asObserverSees(t.text))
                    << t.name << " run " << run << "." << again;
            }
        }
        helper->finish();
        EXPECT_EQ(keysDown(), std::vector<int>{});
        EXPECT_EQ(keymap(), before) << "a spare keycode is left bound";
    }
}

TEST_F(TypingX11Test, GtkTextViewReceivesExactlyTheText) {
    const auto before = keymap();
    auto probe = startProbe();
    for (int run = 0; run < 2; ++run) {
        auto helper = startHelper();
        for (const Text& t : texts) {
            perform(*helper, {{"cmd", "type"}, {"text", t.text}});
            EXPECT_EQ(askProbe(*probe, "text"), t.text) << t.name << " run " << run;
        }
        helper->finish();
        EXPECT_EQ(keymap(), before) << "a spare keycode is left bound";
    }
}

TEST_F(TypingX11Test, CapsLockAndAShiftHeldElsewhereChangeNothing) {
    auto probe = startProbe();
    auto helper = startHelper();
    const std::string text = "aB1!z\u00e9\u00c9\u0436\u0416\u03c9";
    auto tap = [&](KeySym keysym, bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down, CurrentTime);
        XSync(display_, False);
    };
    tap(XK_Caps_Lock, true);
    tap(XK_Caps_Lock, false);
    perform(*helper, {{"cmd", "type"}, {"text", text}});
    EXPECT_EQ(askProbe(*probe, "text"), text) << "Caps Lock";
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    EXPECT_EQ(state.locked_mods & LockMask, LockMask) << "Caps Lock is locked again";
    tap(XK_Caps_Lock, true);
    tap(XK_Caps_Lock, false);
    // Someone else holds Shift (this test's own XTest press, which the helper did not make).
    tap(XK_Shift_L, true);
    perform(*helper, {{"cmd", "type"}, {"text", text}});
    tap(XK_Shift_L, false);
    EXPECT_EQ(askProbe(*probe, "text"), text) << "Shift";
}

// 48 distinct letters outside the keymap, more than the spare keycodes alone can carry.
std::string distinctLetters() {
    std::string text;
    for (char32_t c = 0x0410; c < 0x0440; ++c) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

int pressesWith(const std::vector<KeyReceived>& keys, unsigned modifier) {
    return static_cast<int>(std::count_if(keys.begin(), keys.end(), [&](const KeyReceived& key) {
        return (key.state & modifier) != 0;
    }));
}

// A spare keycode carries two characters, the second pressed with Shift, and nothing else held.
TEST_F(TypingX11Test, SpareKeycodesCarryTwoCharactersEach) {
    const std::string before = keymap();
    TextWindow window{server_->display()};
    ASSERT_TRUE(window.ready());
    auto helper = startHelper();
    perform(*helper, {{"cmd", "type"}, {"text", distinctLetters()}});
    window.settle();
    EXPECT_EQ(window.text(), distinctLetters());
    const std::vector<KeyReceived> keys = window.keys();
    EXPECT_GT(pressesWith(keys, ShiftMask), 0);
    EXPECT_EQ(pressesWith(keys, ~(ShiftMask | 0u)), 0);
    helper->finish();
    EXPECT_EQ(keymap(), before);
}

// While the helper waits for its next request, other clients find the spare keycodes empty.
TEST_F(TypingX11Test, GivesTheSpareKeycodesBackWhenIdle) {
    const std::string before = keymap();
    TextWindow window{server_->display()};
    ASSERT_TRUE(window.ready());
    auto helper = startHelper();
    perform(*helper, {{"cmd", "type"}, {"text", distinctLetters()}});
    EXPECT_TRUE(support::waitUntil([&] { return keymap() == before; }));
    EXPECT_FALSE(rootHas("_INPUT_HELPER_SPARE_KEYCODES"));
    // and binds them again for the next text
    perform(*helper, {{"cmd", "type"}, {"text", distinctLetters()}});
    window.settle();
    EXPECT_EQ(window.text(), distinctLetters() + distinctLetters());
}

TEST_F(TypingX11Test, FollowsKeymapChangesOfOtherClients) {
    TextWindow window{server_->display()};
    ASSERT_TRUE(window.ready());
    auto helper = startHelper();
    perform(*helper, {{"cmd", "type"}, {"text", "ab"}});
    // The key of "a" now types "q": "a" has to come from elsewhere.
    KeySym q[2] = {XK_q, XK_Q};
    XChangeKeyboardMapping(display_, XKeysymToKeycode(display_, XK_a), 2, q, 1);
    XSync(display_, False);
    perform(*helper, {{"cmd", "type"}, {"text", "ab"}});
    perform(*helper, {{"cmd", "key"}, {"keys", "a"}});
    window.settle();
    EXPECT_EQ(window.text(), "ababa");
}

// Another client loads a whole keymap, as a desktop does when a keyboard is plugged in or the
// layout is chosen: the spare bindings the helper had are gone with it.
void loadLayout(const std::string& display, const std::string& layouts) {
    const std::string command = "DISPLAY=" + display + " setxkbmap -layout " + layouts;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(TypingX11Test, ANewKeymapDropsTheSpareBindingsItReplaced) {
    TextWindow window{server_->display()};
    ASSERT_TRUE(window.ready());
    auto helper = startHelper();
    perform(*helper, {{"cmd", "type"}, {"text", "\u20ac\u00e9"}});
    loadLayout(server_->display(), "us");
    perform(*helper, {{"cmd", "type"}, {"text", "\u20ac\u00e9"}});
    window.settle();
    EXPECT_EQ(window.text(), "\u20ac\u00e9\u20ac\u00e9");
}

TEST_F(TypingX11Test, ASecondLayoutChosenElsewhereChangesNothing) {
    auto probe = startProbe();
    auto helper = startHelper();
    loadLayout(server_->display(), "us,ru");
    XkbLockGroup(display_, XkbUseCoreKbd, 1);
    XSync(display_, False);
    const std::string text = "ab \u0436 z";
    perform(*helper, {{"cmd", "type"}, {"text", text}});
    EXPECT_EQ(askProbe(*probe, "text"), text);
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    EXPECT_EQ(state.locked_group, 1) << "the second layout is chosen again";
}

}  // namespace
