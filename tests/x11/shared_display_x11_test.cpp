// Several helpers on one display, as on a desktop where each parent application runs its own:
// each one's text arrives exactly, however many type at once and into whatever application, and
// the keymap is the one before once they are done.
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "platform/x11/input/window_ping_x11.h"
#include "scratch_folder.h"
#include "text_window.h"
#include "wait_until.h"

namespace {

using nlohmann::json;

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::u32string decode(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) {
            c = (c << 6) |
                (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        }
        out += c;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Helper `n`'s letters: Cyrillic, CJK and emoji no other helper types, none on the keymap, so
// that each helper's characters can be picked out of what arrived and every one needs a spare.
std::vector<char32_t> lettersOf(int n) {
    std::vector<char32_t> letters;
    const auto k = static_cast<char32_t>(n);
    for (char32_t c = 0; c < 8; ++c) letters.push_back(0x0410 + 8 * k + c);
    for (char32_t c = 0; c < 16; ++c) letters.push_back(0x4E00 + 16 * k + c);
    for (char32_t c = 0; c < 8; ++c) letters.push_back(0x1F600 + 8 * k + c);
    return letters;
}

// 96 of the helper's letters in an order that is not the alphabet's.
std::string textOf(int n) {
    const std::vector<char32_t> letters = lettersOf(n);
    std::string text;
    for (std::size_t i = 0; i < 96; ++i) text += utf8(letters[(i * 7 + i / 32) % letters.size()]);
    return text;
}

// The characters of helper `n` in what arrived, in their order.
std::string pickedOut(const std::string& arrived, int n) {
    const std::vector<char32_t> letters = lettersOf(n);
    const std::set<char32_t> mine(letters.begin(), letters.end());
    std::string out;
    for (char32_t c : decode(arrived)) {
        if (mine.count(c)) out += utf8(c);
    }
    return out;
}

// The viewable top-level window of the process.
Window windowOf(Display* display, long pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return 0;
    }
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
            continue;
        }
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data && items == 1 && *reinterpret_cast<long*>(data) == pid) {
            found = children[i];
        }
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

// xterm running cat in raw mode, appending what it reads to a file.
class Xterm {
public:
    Xterm(const std::string& display, Display* connection) {
        const std::string command = "stty raw -echo; exec cat >> " + file_.string();
        xterm_ = std::make_unique<support::ChildProcess>(
            std::vector<std::string>{"/usr/bin/xterm", "-u8", "-e", "sh", "-c", command},
            support::EnvironmentChanges{{"DISPLAY", display}, {"LANG", "C.UTF-8"}});
        // No window manager gives the focus: the window is given it once cat reads.
        Window window = 0;
        ready_ = support::waitUntil([&] {
            window = windowOf(connection, static_cast<long>(xterm_->pid()));
            return window && std::ifstream(file_).good();
        });
        if (!ready_) return;
        XSetInputFocus(connection, window, RevertToParent, CurrentTime);
        XSync(connection, False);
    }
    bool ready() const { return ready_; }
    pid_t pid() const { return xterm_->pid(); }
    // What arrived, once it is as long as `length` characters or has stopped growing for a
    // second (a terminal cannot tell that it has caught up).
    std::string text(std::size_t length) {
        std::string last;
        auto since = std::chrono::steady_clock::now();
        for (;;) {
            std::ifstream in(file_);
            std::string got{std::istreambuf_iterator<char>(in), {}};
            if (decode(got).size() >= length) return got;
            if (got != last) {
                last = got;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(1)) {
                return got;
            }
            usleep(20000);
        }
    }
    void clear() { std::ofstream{file_}; }

private:
    support::ScratchFolder folder_;
    std::filesystem::path file_ = folder_ / "typed";
    std::unique_ptr<support::ChildProcess> xterm_;
    bool ready_ = false;
};

class SharedDisplayX11Test : public X11Test {
protected:
    // Starts `count` helpers, has them all type their texts at once, and answers what each
    // replied.
    std::vector<std::string> typeAtOnce(int count) {
        std::vector<std::unique_ptr<support::ChildProcess>> helpers;
        for (int n = 0; n < count; ++n) helpers.push_back(startHelper());
        for (int n = 0; n < count; ++n) {
            helpers[static_cast<std::size_t>(n)]->writeLine(
                json{{"id", n}, {"cmd", "type"}, {"text", textOf(n)}}.dump());
        }
        std::vector<std::string> replies;
        for (auto& helper : helpers) replies.push_back(helper->readLine(60000).value_or("none"));
        for (auto& helper : helpers) helper->finish();
        return replies;
    }
};

std::string okReply(int n) { return R"({"id":)" + std::to_string(n) + R"(,"ok":true})"; }

TEST_F(SharedDisplayX11Test, HelpersTypingAtOnceEachDeliverTheirTextExactly) {
    const std::string before = keymap();
    struct Round {
        const char* target;  // the application with the focus
        int helpers;
    };
    const Round rounds[] = {{"first GTK window", 2},
                            {"second GTK window", 3},
                            {"second GTK window", 5},
                            {"xterm", 2},
                            {"xterm", 3}};
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<support::ChildProcess> first, second;
        std::unique_ptr<Xterm> xterm;
        for (const Round& round : rounds) {
            const std::string target = round.target;
            // Each application takes the focus as it starts; the first GTK window stays open
            // behind the second.
            if (target == "first GTK window" && !first) first = startProbe();
            if (target == "second GTK window" && !second) second = startProbe();
            if (target == "xterm" && !xterm) {
                xterm = std::make_unique<Xterm>(server_->display(), display_);
                ASSERT_TRUE(xterm->ready());
            }
            const std::vector<std::string> replies = typeAtOnce(round.helpers);
            std::string arrived;
            if (target == "xterm") {
                arrived = xterm->text(96 * static_cast<std::size_t>(round.helpers));
                xterm->clear();
            } else {
                const json text = askProbe(target == "first GTK window" ? *first : *second, "text");
                arrived = text.is_string() ? text.get<std::string>() : "";
            }
            const std::string where = std::string(round.target) + ", " +
                                      std::to_string(round.helpers) + " helpers, run " +
                                      std::to_string(run);
            EXPECT_EQ(decode(arrived).size(), 96 * static_cast<std::size_t>(round.helpers))
                << where;
            for (int n = 0; n < round.helpers; ++n) {
                EXPECT_EQ(replies[static_cast<std::size_t>(n)], okReply(n)) << where;
                EXPECT_EQ(pickedOut(arrived, n), textOf(n)) << "helper " << n << ", " << where;
            }
            EXPECT_EQ(keymap(), before) << where;
            EXPECT_FALSE(rootHas("_INPUT_HELPER_SPARE_KEYCODES")) << where;
        }
    }
}

// Every run pings the same focused window and hears every answer at the root. Another run's
// ping, in the window's queue before this run's key press, is answered before the window gets to
// the press: that answer does not show that the window has caught up with this run's events.
TEST_F(SharedDisplayX11Test, AnAnswerToAnotherRunsPingIsNotTakenForOnesOwn) {
    using std::chrono::milliseconds;
    auto probe = startProbe();
    // Kept busy first for half a second, then for three seconds by the press.
    ASSERT_EQ(askProbe(*probe, "stall-at-key 3000"), "armed");
    ASSERT_EQ(askProbe(*probe, "stall 500"), "stalled");
    platform::x11::WindowPing other, mine;
    const char* name = server_->display().c_str();
    EXPECT_FALSE(platform::x11::activeWindowCaughtUp(other, name, milliseconds(0)));
    const KeyCode key = XKeysymToKeycode(display_, XK_a);
    XTestFakeKeyEvent(display_, key, True, 0);
    XTestFakeKeyEvent(display_, key, False, 0);
    XSync(display_, False);
    // The other run's answer comes within this wait, the window's answer to this run's ping
    // only after the press has kept it busy.
    EXPECT_FALSE(platform::x11::activeWindowCaughtUp(mine, name, milliseconds(1500)));
    EXPECT_TRUE(platform::x11::activeWindowCaughtUp(mine, name, milliseconds(10000)));
    EXPECT_EQ(askProbe(*probe, "text"), "a");
    // A helper keeps its ping connection to the end; the test's are closed here.
    for (platform::x11::WindowPing* ping : {&other, &mine}) {
        if (ping->display) XCloseDisplay(ping->display);
    }
}

// Every client's XTest presses act on the one keyboard and share its Shift. Another client presses
// and releases Shift over and over, each time in a grab of the server of its own as a helper's
// strokes are: this helper's characters on either level of its spares arrive as they are. (Their
// strokes meet only when the server switches between clients inside one, which a loaded machine
// brings out.)
TEST_F(SharedDisplayX11Test, AnotherClientsShiftStrokesChangeNoLevelOfThisOnes) {
    auto probe = startProbe();
    auto helper = startHelper();
    std::atomic<bool> done{false};
    std::thread other([&, name = server_->display()] {
        Display* display = XOpenDisplay(name.c_str());
        if (!display) return;
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        while (!done) {
            XGrabServer(display);
            XTestFakeKeyEvent(display, shift, True, 0);
            XTestFakeKeyEvent(display, shift, False, 0);
            XUngrabServer(display);
            XSync(display, False);
            usleep(1000);  // about the pace of a helper's strokes
        }
        XCloseDisplay(display);
    });
    std::string sent;
    for (int n = 0; n < 3; ++n) sent += textOf(n);
    const auto reply = helper->ask(json{{"id", 4}, {"cmd", "type"}, {"text", sent}}.dump(), 60000);
    done = true;
    other.join();
    EXPECT_EQ(reply, R"({"id":4,"ok":true})");
    EXPECT_EQ(askProbe(*probe, "text"), sent);
    helper->finish();
}

// The keycodes without keysyms, as the test's own connection sees them.
std::vector<KeyCode> emptyKeycodes(Display* display) {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(display, &min, &max);
    KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &per);
    std::vector<KeyCode> empty;
    for (int keycode = min; keycode <= max; ++keycode) {
        const KeySym* row = keysyms + (keycode - min) * per;
        if (std::all_of(row, row + per, [](KeySym k) { return k == NoSymbol; })) {
            empty.push_back(static_cast<KeyCode>(keycode));
        }
    }
    XFree(keysyms);
    return empty;
}

// A keysym of its own for the key, one no other key carries: a Braille pattern.
void fill(Display* display, KeyCode keycode) {
    KeySym keysym = 0x01002800 + keycode;
    XChangeKeyboardMapping(display, keycode, 1, &keysym, 1);
}

// Fills every keycode without keysyms but `count` of them; false when there are not more.
bool leaveFree(Display* display, std::size_t count) {
    const std::vector<KeyCode> empty = emptyKeycodes(display);
    if (empty.size() <= count) return false;
    for (std::size_t i = count; i < empty.size(); ++i) fill(display, empty[i]);
    XSync(display, False);
    return true;
}

// With few free keycodes or none, every character still arrives: the helper reuses its own
// spares, or borrows a key the keymap can spare; with nothing left to borrow it says so.
TEST_F(SharedDisplayX11Test, FewFreeKeycodesLoseNothing) {
    struct Case {
        std::size_t free;
        bool nothingToBorrow;  // every key but the modifiers carries a keysym of its own
    };
    const Case cases[] = {{4, false}, {1, false}, {0, false}, {0, true}};
    std::string cjk;
    for (char32_t c = 0x4E00; c < 0x4E00 + 48; ++c) cjk += utf8(c);
    bool first = true;
    for (const Case& c : cases) {
        if (!first) {
            // A server of its own for each case.
            TearDown();
            SetUp();
            ASSERT_NE(display_, nullptr);
        }
        first = false;
        std::vector<KeyCode> empty = emptyKeycodes(display_);
        ASSERT_GT(empty.size(), c.free);
        for (std::size_t i = c.free; i < empty.size(); ++i) fill(display_, empty[i]);
        if (c.nothingToBorrow) {
            XModifierKeymap* modifiers = XGetModifierMapping(display_);
            std::set<KeyCode> modifierKeys(modifiers->modifiermap,
                                           modifiers->modifiermap + 8 * modifiers->max_keypermod);
            XFreeModifiermap(modifiers);
            for (int keycode = 8; keycode <= 255; ++keycode) {
                if (!modifierKeys.count(static_cast<KeyCode>(keycode))) {
                    fill(display_, static_cast<KeyCode>(keycode));
                }
            }
        }
        XSync(display_, False);
        const std::string before = keymap();
        TextWindow window{server_->display()};
        ASSERT_TRUE(window.ready());
        auto helper = startHelper();
        const auto reply =
            helper->ask(json{{"id", 3}, {"cmd", "type"}, {"text", cjk}}.dump(), 60000);
        window.settle();
        const std::string name =
            std::to_string(c.free) + " free" + (c.nothingToBorrow ? ", nothing to borrow" : "");
        if (c.nothingToBorrow) {
            EXPECT_EQ(reply, R"({"error":"text could not be typed","id":3,"ok":false})") << name;
        } else {
            EXPECT_EQ(reply, R"({"id":3,"ok":true})") << name;
            EXPECT_EQ(window.text(), cjk) << name;
        }
        helper->finish();
        EXPECT_EQ(keymap(), before) << name;
        EXPECT_FALSE(rootHas("_INPUT_HELPER_SPARE_KEYCODES")) << name;
    }
}

// With few free keycodes a text rebinds its spares' levels as it goes. A window that takes part in
// pings is waited for until it answers, past the age, whether it has answered before or not:
// busy, it would read the presses still queued with the keymap of the moment it gets to them, in
// which their levels carry characters further on in the text.
TEST_F(SharedDisplayX11Test, ABusyWindowThatAnswersPingsGetsEveryCharacterOfARebindingText) {
    ASSERT_TRUE(leaveFree(display_, 4));
    const std::string before = keymap();
    auto probe = startProbe();
    auto helper = startHelper();
    std::string first, second;
    for (char32_t c = 0x4E00; c < 0x4E00 + 48; ++c) first += utf8(c);
    for (char32_t c = 0x5E00; c < 0x5E00 + 48; ++c) second += utf8(c);
    // Busy for longer than the age, but not longer than the wait for an answer: at once, and
    // again once it has answered while the first text was typed.
    for (const std::string& text : {first, second}) {
        ASSERT_EQ(askProbe(*probe, "stall 600"), "stalled");
        perform(*helper, {{"cmd", "type"}, {"text", text}});
        EXPECT_EQ(askProbe(*probe, "text"), text);
    }
    helper->finish();
    EXPECT_EQ(keymap(), before);
    EXPECT_FALSE(rootHas("_INPUT_HELPER_SPARE_KEYCODES"));
}

// A terminal answers no pings, so nothing but its asking for the keymap tells how far it has read.
// Stopped for longer than the age while a text rebinds its spares' levels, xterm would read the
// presses queued for it with the bindings made after them; it gets every character as typed.
TEST_F(SharedDisplayX11Test, AStoppedTerminalGetsEveryCharacterOfARebindingText) {
    ASSERT_TRUE(leaveFree(display_, 4));
    const std::string before = keymap();
    Xterm xterm{server_->display(), display_};
    ASSERT_TRUE(xterm.ready());
    auto helper = startHelper();
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 48; ++c) text += utf8(c);
    // Stopped for less than the longest wait for a client to take in the keymap.
    ASSERT_EQ(kill(xterm.pid(), SIGSTOP), 0);
    std::thread goOn([pid = xterm.pid()] {
        usleep(600000);
        kill(pid, SIGCONT);
    });
    const auto reply = helper->ask(json{{"id", 5}, {"cmd", "type"}, {"text", text}}.dump(), 60000);
    goOn.join();
    EXPECT_EQ(reply, R"({"id":5,"ok":true})");
    EXPECT_EQ(xterm.text(48), text);
    helper->finish();
    EXPECT_EQ(keymap(), before);
    EXPECT_FALSE(rootHas("_INPUT_HELPER_SPARE_KEYCODES"));
}

}  // namespace
