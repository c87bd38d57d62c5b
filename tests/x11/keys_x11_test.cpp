// What "key" posts: the key's keysym with its modifiers held around it, and nothing left down
// afterwards, not even by a helper that was killed.
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "scratch_folder.h"
#include "text_window.h"
#include "wait_until.h"

namespace {

class KeyX11Test : public X11Test {};

std::vector<KeyReceived> withoutModifiers(std::vector<KeyReceived> keys) {
    std::erase_if(keys, [](const KeyReceived& k) { return IsModifierKey(k.keysym); });
    return keys;
}

TEST_F(KeyX11Test, CombinationArrivesAsItsKeysymWithItsModifiers) {
    struct Case {
        std::string keys;
        KeySym keysym;
        unsigned state;
        std::string text;
    };
    const Case cases[] = {
        {"cmd+shift+t", XK_t, Mod4Mask | ShiftMask, "T"},
        {"ctrl+a", XK_a, ControlMask, "\x01"},
        {"return", XK_Return, 0, "\r"},
        {"f5", XK_F5, 0, ""},
        {"shift+=", XK_equal, ShiftMask, "+"},
        {"alt+fn+;", XK_semicolon, Mod1Mask, ";"},
        {"backspace", XK_BackSpace, 0, "\b"},
        {"forwarddelete", XK_Delete, 0, "\x7f"},
    };
    TextWindow window{server_->display()};
    ASSERT_TRUE(window.ready());
    auto helper = startHelper();
    for (const Case& c : cases) {
        const std::size_t seen = window.keys().size();
        const std::size_t typed = window.text().size();
        perform(*helper, {{"cmd", "key"}, {"keys", c.keys}});
        window.settle();
        const std::vector<KeyReceived> keys = window.keys();
        EXPECT_EQ(withoutModifiers({keys.begin() + static_cast<long>(seen), keys.end()}),
                  (std::vector<KeyReceived>{{c.keysym, c.state}}))
            << c.keys;
        EXPECT_EQ(window.text().substr(typed), c.text) << c.keys;
        EXPECT_EQ(keysDown(), std::vector<int>{}) << c.keys;
    }
}

// On a French layout a combination still names its character, as on macOS: "ctrl+a" is the key
// that types a there (the US layout's q), not the US key of a, and "ctrl+z" is not Ctrl-W.
TEST_F(KeyX11Test, CombinationIsTheKeyThatTypesItsCharacterOnAFrenchLayout) {
    const std::string command = "DISPLAY=" + server_->display() + " setxkbmap -layout fr";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::pair<const char*, KeySym> cases[] = {
        {"ctrl+a", XK_a}, {"ctrl+q", XK_q}, {"ctrl+z", XK_z},
        {"ctrl+w", XK_w}, {"ctrl+m", XK_m}, {"ctrl+;", XK_semicolon},
    };
    TextWindow window{server_->display()};
    ASSERT_TRUE(window.ready());
    auto helper = startHelper();
    for (const auto& [keys, keysym] : cases) {
        const std::size_t seen = window.keys().size();
        perform(*helper, {{"cmd", "key"}, {"keys", keys}});
        window.settle();
        const std::vector<KeyReceived> received = window.keys();
        EXPECT_EQ(withoutModifiers({received.begin() + static_cast<long>(seen), received.end()}),
                  (std::vector<KeyReceived>{{keysym, ControlMask}}))
            << keys;
        EXPECT_EQ(keysDown(), std::vector<int>{}) << keys;
    }
}

TEST_F(KeyX11Test, StartUpReleasesWhatAKilledRunLeftPressed) {
    // A run killed between key-down and key-up leaves its XTest presses behind.
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    const KeyCode super = XKeysymToKeycode(display_, XK_Super_L);
    XTestFakeKeyEvent(display_, super, True, CurrentTime);
    XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    ASSERT_EQ(keysDown().size(), 2u);

    support::ScratchFolder scratch;
    setenv("INPUT_HELPER_TRACE", (scratch / "trace").c_str(), 1);
    auto helper = startHelper();
    unsetenv("INPUT_HELPER_TRACE");
    EXPECT_EQ(keysDown(), std::vector<int>{});
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
    EXPECT_EQ(mask & Button1Mask, 0u);

    std::ifstream in(scratch / "trace");
    const std::string trace{std::istreambuf_iterator<char>(in), {}};
    for (const std::string& released :
         {"keycode=" + std::to_string(super), "keycode=" + std::to_string(shift),
          std::string("button=1")}) {
        EXPECT_NE(trace.find(" x11 released " + released + " left pressed by an earlier run\n"),
                  std::string::npos)
            << trace;
    }
}

TEST_F(KeyX11Test, TerminationSignalReleasesAndRestoresEverything) {
    const auto before = keymap();
    // Long enough to be cut off in the middle, with spare keycodes bound.
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Жѣ日本😀ŷ";
    for (bool busy : {true, false}) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            auto helper = startHelper();
            if (busy) {
                helper->writeLine(
                    nlohmann::json{{"id", 2}, {"cmd", "type"}, {"text", text}}.dump());
                usleep(60000);
            } else {
                // Waiting for the next request, with the bindings of the last one still cached.
                perform(*helper, {{"cmd", "type"}, {"text", "Жѣ日本😀ŷ"}});
            }
            const int status = helper->kill(signal);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_EQ(keysDown(), std::vector<int>{}) << signal << " busy " << busy;
            EXPECT_EQ(keymap(), before) << signal << " busy " << busy;
        }
    }
}

TEST_F(KeyX11Test, TerminationSignalEndsTheHelperWhileTheServerDoesNotAnswer) {
    auto helper = startHelper();
    perform(*helper, {{"cmd", "move"}, {"x", 1}, {"y", 1}});
    ::kill(server_->pid(), SIGSTOP);
    // The helper now waits on the server in the middle of posting this event.
    helper->writeLine(nlohmann::json{{"id", 2}, {"cmd", "move"}, {"x", 9}, {"y", 9}}.dump());
    usleep(100000);
    const int status = helper->kill(SIGTERM);
    ::kill(server_->pid(), SIGCONT);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

// A run killed in the middle of "type" cannot clean up; the next start gives back exactly what
// its record on the server says it lent, whatever the keysyms (Latin-1 ones look like a real key).
TEST_F(KeyX11Test, StartUpRestoresExactlyWhatAKilledRunLent) {
    const std::string before = keymap();
    std::string text;
    for (int i = 0; i < 40; ++i) text += "éßÿ Жящ 😀🐱 ";
    for (int run = 0; run < 2; ++run) {
        auto helper = startHelper();
        helper->writeLine(nlohmann::json{{"id", 2}, {"cmd", "type"}, {"text", text}}.dump());
        ASSERT_TRUE(support::waitUntil([&] { return rootHas("_INPUT_HELPER_SPARE_KEYCODES"); }));
        helper->kill(SIGKILL);
    }
    EXPECT_NE(keymap(), before);
    auto helper = startHelper();
    EXPECT_EQ(keymap(), before);
    EXPECT_FALSE(rootHas("_INPUT_HELPER_SPARE_KEYCODES"));
}

}  // namespace
