// What "type" makes arrive: exactly the text, in an observer window and in a GTK text view,
// whether its characters are on the keymap or not, with no spare keycode left bound after.
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "text_window.h"
#include "typing_texts.h"
#include "wait_until.h"

namespace {

using nlohmann::json;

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
            for (const support::TypingText& t : support::typingTexts) {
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
        for (const support::TypingText& t : support::typingTexts) {
            perform(*helper, {{"cmd", "type"}, {"text", t.text}});
            EXPECT_EQ(askProbe(*probe, "text"), t.text) << t.name << " run " << run;
        }
        helper->finish();
        EXPECT_EQ(keymap(), before) << "a spare keycode is left bound";
    }
}

// Qt 5 sends its answers to pings for those who watch the root window's structure, GTK for its
// substructure: spares rebound on Qt's answers carry the long mixed text exactly.
TEST_F(TypingX11Test, QtTextEditReceivesExactlyTheMixedText) {
    const std::string before = keymap();
    auto probe = std::make_unique<support::ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", QT_PROBE_PATH},
        support::onDisplay(server_->display()));
    ASSERT_EQ(probe->readLine(), R"("ready")");
    auto helper = startHelper();
    const std::string text = support::mixedText();
    for (int run = 0; run < 2; ++run) {
        perform(*helper, {{"cmd", "type"}, {"text", text}});
        EXPECT_EQ(askProbe(*probe, "text"), text) << "run " << run;
    }
    helper->finish();
    EXPECT_EQ(keymap(), before);
}

// An application handles its key presses late when it is busy, and looks each up in the keymap
// of that moment: the spare keycodes stay bound until it has caught up, as its answer to a ping
// shows.
TEST_F(TypingX11Test, AnApplicationBusyWhileTheTextIsTypedStillReceivesIt) {
    const auto before = keymap();
    auto probe = startProbe();
    auto helper = startHelper();
    const std::string text = support::typingText("cyrillic").text;
    ASSERT_EQ(askProbe(*probe, "stall 700"), "stalled");
    perform(*helper, {{"cmd", "type"}, {"text", text}});
    EXPECT_EQ(askProbe(*probe, "text"), text);
    helper->finish();
    EXPECT_EQ(keymap(), before) << "a spare keycode is left bound";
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

// Another client changes the keymap every 20 ms, as a desktop tool remapping a key may: a
// toolkit taking in each new keymap must still read every press on a spare with its binding.
TEST_F(TypingX11Test, GtkGetsEveryCharacterWhileAnotherClientKeepsChangingTheKeymap) {
    auto probe = startProbe();
    auto helper = startHelper();
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 500; ++c) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    std::atomic<bool> done{false};
    std::atomic<int> changes{0};
    std::thread remapper([&] {
        Display* display = XOpenDisplay(server_->display().c_str());
        if (!display) return;
        // A key of the keymap nobody types here, bound back and forth.
        KeySym keysyms[2] = {XStringToKeysym("XF86Launch3"), XStringToKeysym("XF86Launch4")};
        const KeyCode key = XKeysymToKeycode(display, keysyms[0]);
        if (!key) return;
        while (!done) {
            XChangeKeyboardMapping(display, key, 1, &keysyms[changes % 2], 1);
            XSync(display, False);
            ++changes;
            usleep(20000);
        }
        KeySym back = keysyms[0];
        XChangeKeyboardMapping(display, key, 1, &back, 1);
        XCloseDisplay(display);
    });
    ASSERT_TRUE(support::waitUntil([&] { return changes > 0; }));
    const int before = changes;
    const auto reply = helper->ask(json{{"id", 4}, {"cmd", "type"}, {"text", text}}.dump(), 120000);
    const int during = changes - before;
    done = true;
    remapper.join();
    EXPECT_EQ(reply, R"({"id":4,"ok":true})");
    // The keymap changed all through the typing, not only before or after it.
    EXPECT_GE(during, 5);
    EXPECT_EQ(askProbe(*probe, "text"), text);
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
