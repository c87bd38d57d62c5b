// What the helper's events make arrive in a GTK window on a Wayland compositor: pointer motion,
// clicks counted by the toolkit, drags, both scroll axes, key combinations with their modifiers
// and text exactly as sent; nothing left pressed when the helper is ended; and a drag or a text
// that stops once the parent has gone.
#include <sys/wait.h>

#include <csignal>
#include <thread>
#include <utility>

#include "scratch_folder.h"
#include "start_again.h"
#include "typing_texts.h"
#include "wait_until.h"
#include "wayland_fixture.h"

namespace {

using nlohmann::json;

using support::utf8;

// The events of one kind.
json only(const json& events, const std::string& kind) {
    json kept = json::array();
    for (const json& event : events) {
        if (event[0] == kind) kept.push_back(event);
    }
    return kept;
}

// Where the last pointer event in the window put the pointer.
json arrival(const json& events) {
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if ((*event)[0] == "enter" || (*event)[0] == "motion") return {(*event)[1], (*event)[2]};
    }
    return nullptr;
}

bool isModifierKey(const json& event) {
    const std::string name = event[1];
    for (const char* modifier : {"Shift_L", "Control_L", "Alt_L", "Super_L"}) {
        if (name == modifier) return true;
    }
    return false;
}

class PointerWaylandTest : public WaylandTest {};

TEST_F(PointerWaylandTest, MoveClickAndDragArriveWhereSent) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(waitForExactPlaces(*helper, *probe));

    // The first move may bring the pointer into the window, the next moves it within.
    for (const auto& [x, y] : {std::pair{200, 150}, {210, 170}, {5, 290}}) {
        perform(*helper, {{"cmd", "move"}, {"x", x}, {"y", y}});
        EXPECT_EQ(arrival(askProbe(*probe, "events")), (json{x, y})) << x << "," << y;
    }

    // Each click at a point of its own, far enough from the last for GTK to count afresh.
    const struct {
        int count;
        const char* button;
        json presses;
    } clicks[] = {
        {1, "left", {{"press", 1, 1, 40.0, 40.0}}},
        {2,
         "left",
         {{"press", 1, 1, 140.0, 40.0},
          {"press", 1, 1, 140.0, 40.0},
          {"press", 1, 2, 140.0, 40.0}}},
        {3,
         "left",
         {{"press", 1, 1, 240.0, 40.0},
          {"press", 1, 1, 240.0, 40.0},
          {"press", 1, 2, 240.0, 40.0},
          {"press", 1, 1, 240.0, 40.0},
          {"press", 1, 3, 240.0, 40.0}}},
        {1, "right", {{"press", 3, 1, 340.0, 40.0}}},
    };
    int x = 40;
    for (const auto& c : clicks) {
        perform(*helper,
                {{"cmd", "click"}, {"x", x}, {"y", 40}, {"count", c.count}, {"button", c.button}});
        const json events = askProbe(*probe, "events");
        EXPECT_EQ(only(events, "press"), c.presses) << c.count << " " << c.button;
        EXPECT_EQ(only(events, "release").size(), std::size_t(c.count)) << c.count;
        x += 100;
    }

    perform(*helper, {{"cmd", "drag"}, {"x", 100}, {"y", 100}, {"x2", 300}, {"y2", 200}});
    const json drag = askProbe(*probe, "events");
    ASSERT_FALSE(only(drag, "press").empty());
    EXPECT_EQ(only(drag, "press")[0], (json{"press", 1, 1, 100.0, 100.0}));
    ASSERT_FALSE(only(drag, "motion").empty());
    EXPECT_EQ(only(drag, "motion").back(), (json{"motion", 300.0, 200.0}));
    EXPECT_EQ(only(drag, "release"), (json{{"release", 1, 300.0, 200.0}}));
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(PointerWaylandTest, MovesLandWhereSentOnAFractionallyScaledOutput) {
    // 1280 by 800 pixels at 1.5 make 853 by 533 logical ones; the output's whole-number scale
    // says 2.
    session_.reset();
    session_ = std::make_unique<support::SwaySession>("output HEADLESS-1 scale 1.5\n");
    ASSERT_TRUE(session_->running());
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(waitForExactPlaces(*helper, *probe));
    for (const auto& [x, y] : {std::pair{200, 150}, {840, 250}, {5, 290}}) {
        perform(*helper, {{"cmd", "move"}, {"x", x}, {"y", y}});
        EXPECT_EQ(arrival(askProbe(*probe, "events")), (json{x, y})) << x << "," << y;
    }
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(PointerWaylandTest, ScrollTurnsEachWheelItsOwnWay) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(waitForExactPlaces(*helper, *probe));
    // A notch is a wheel's 15 degrees, which GTK counts as 1.5 of its smooth units; up and left
    // are the negative directions.
    const struct {
        int dx, dy;
        json deltas;
    } cases[] = {
        {0, 2, {{"scroll", 0.0, -3.0}}},
        {0, -1, {{"scroll", 0.0, 1.5}}},
        {1, 0, {{"scroll", -1.5, 0.0}}},
        {-2, 0, {{"scroll", 3.0, 0.0}}},
    };
    for (const auto& c : cases) {
        perform(*helper, {{"cmd", "scroll"}, {"x", 100}, {"y", 100}, {"dx", c.dx}, {"dy", c.dy}});
        EXPECT_EQ(only(askProbe(*probe, "events"), "scroll"), c.deltas) << c.dx << "," << c.dy;
    }
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(PointerWaylandTest, TerminationSignalReleasesTheButtonOfADrag) {
    auto probe = startProbe("org.example.Probe");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        auto helper = startHelper();
        ASSERT_TRUE(waitForExactPlaces(*helper, *probe));
        helper->writeLine(R"({"id":2,"cmd":"drag","x":100,"y":100,"x2":300,"y2":200})");
        // Past the press, inside the 240 ms of steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        const int status = helper->kill(signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        const json events = askProbe(*probe, "events");
        EXPECT_EQ(only(events, "press").size(), 1u) << signal;
        EXPECT_EQ(only(events, "release").size(), 1u) << signal;
    }
}

// The reader of the replies is gone before the request is read: the drag lets go at its first
// check, after one step, and the helper ends by itself, its input still open.
TEST_F(PointerWaylandTest, ADragWhoseParentHasGoneLetsGoAfterItsFirstStep) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(waitForExactPlaces(*helper, *probe));
    askProbe(*probe, "events");  // those of the placing moves
    helper->closeOutput();
    helper->writeLine(R"({"id":2,"cmd":"drag","x":100,"y":100,"x2":300,"y2":200})");
    EXPECT_TRUE(support::waitUntil([&] { return helper->exited(); }));
    const int status = helper->kill(SIGKILL);  // only if it is still there
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const json events = askProbe(*probe, "events");
    EXPECT_EQ(only(events, "press"), (json{{"press", 1, 1, 100.0, 100.0}}));
    EXPECT_EQ(only(events, "release"), (json{{"release", 1, 110.0, 105.0}}));
    EXPECT_EQ(arrival(events), (json{110.0, 105.0}));
}

class KeysWaylandTest : public WaylandTest {};

TEST_F(KeysWaylandTest, CombinationArrivesAsItsKeyWithItsModifiers) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(waitForFocus(*probe));
    const struct {
        const char* keys;
        json key;
    } cases[] = {
        {"cmd+shift+t", {"key", "T", {"shift", "super"}}},
        {"ctrl+a", {"key", "a", {"ctrl"}}},
        {"alt+fn+;", {"key", "semicolon", {"alt"}}},
        {"shift+=", {"key", "plus", {"shift"}}},
        {"return", {"key", "Return", json::array()}},
        {"forwarddelete", {"key", "Delete", json::array()}},
        {"f12", {"key", "F12", json::array()}},
        {"left", {"key", "Left", json::array()}},
    };
    for (const auto& c : cases) {
        perform(*helper, {{"cmd", "key"}, {"keys", c.keys}});
        json keys = only(askProbe(*probe, "events"), "key");
        keys.erase(std::remove_if(keys.begin(), keys.end(), isModifierKey), keys.end());
        EXPECT_EQ(keys, json::array({c.key})) << c.keys;
    }
    // Nothing stays held after a combination: a plain key after it carries no modifier.
    perform(*helper, {{"cmd", "key"}, {"keys", "b"}});
    EXPECT_EQ(only(askProbe(*probe, "events"), "key"), (json{{"key", "b", json::array()}}));
    EXPECT_EQ(helper->finish(), 0);
}

class TypingWaylandTest : public WaylandTest {};

TEST_F(TypingWaylandTest, GtkTextViewReceivesExactlyTheText) {
    auto probe = startProbe("org.example.Probe");
    std::string distinctCjk;
    for (char32_t c = 0x4E00; c < 0x4E00 + 300 * 7; c += 7) distinctCjk += utf8(c);
    for (int run = 0; run < 2; ++run) {
        auto helper = startHelper();
        ASSERT_TRUE(waitForFocus(*probe));
        for (const support::TypingText& t : support::typingTexts) {
            perform(*helper, {{"cmd", "type"}, {"text", t.text}});
            EXPECT_EQ(askProbe(*probe, "text"), t.text) << t.name << " run " << run;
        }
        perform(*helper, {{"cmd", "type"}, {"text", distinctCjk}});
        EXPECT_EQ(askProbe(*probe, "text"), distinctCjk) << "300 distinct, run " << run;
        EXPECT_EQ(helper->finish(), 0);
    }
}

// The GNOME suite's GTK 4 text view, mapped on sway.
std::unique_ptr<support::ChildProcess> startGtk4Probe(support::SwaySession& session) {
    std::unique_ptr<support::ChildProcess> probe;
    const bool up = support::startAgainUntilUp("the GTK 4 probe", [&] {
        support::EnvironmentChanges environment = session.clientEnvironment();
        environment["NO_AT_BRIDGE"] = "1";
        probe = std::make_unique<support::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", GTK4_PROBE_PATH, "org.example.Probe4"},
            environment);
        return probe->readLine() == R"("ready")";
    });
    EXPECT_TRUE(up) << "the GTK 4 probe never said it was ready";
    return up ? std::move(probe) : nullptr;
}

// GTK 4's text view has a text input, so the characters past U+FFFF go to it as commits among
// the keys; it applies a commit as it reads it, ahead of keys still queued, unless the helper
// waits for the keys to show.
TEST_F(TypingWaylandTest, Gtk4TextViewReceivesExactlyTheTextPastSixteenBitsToo) {
    std::unique_ptr<support::ChildProcess> probe = startGtk4Probe(*session_);
    ASSERT_TRUE(probe);
    for (int run = 0; run < 2; ++run) {
        auto helper = startHelper();
        ASSERT_TRUE(waitForFocus(*probe));
        for (const support::TypingText& t : support::typingTexts) {
            perform(*helper, {{"cmd", "type"}, {"text", t.text}});
            EXPECT_EQ(askProbe(*probe, "text"), t.text) << t.name << " run " << run;
        }
        perform(*helper, {{"cmd", "type"}, {"text", support::mixedText()}});
        EXPECT_EQ(askProbe(*probe, "text"), support::mixedText()) << "mixed, run " << run;
        EXPECT_EQ(helper->finish(), 0);
    }
}

// The helper holds the seat's input method only while it types past U+FFFF: once idle it gives
// it back, and an input method the user starts then gets the seat. Typing past U+FFFF while that
// one has it goes as keys, which GTK reads whole; once it has gone, the helper takes the seat
// again, and at its end it gives it back too.
TEST_F(TypingWaylandTest, AnotherInputMethodTakesTheSeatOnceTheHelperHasBeenIdle) {
    support::ScratchFolder data;
    const std::string trace = (data / "trace").string();
    std::unique_ptr<support::ChildProcess> probe = startGtk4Probe(*session_);
    ASSERT_TRUE(probe);
    auto helper = startHelper({{"INPUT_HELPER_TRACE", trace}});
    ASSERT_TRUE(waitForFocus(*probe));
    const std::string text = support::typingText("emoji").text;
    perform(*helper, {{"cmd", "type"}, {"text", text}});
    EXPECT_EQ(askProbe(*probe, "text"), text);
    ASSERT_TRUE(waitForInputMethodGivenBack(trace));

    auto other = startInputMethod();
    EXPECT_EQ(other->readLine(), R"("available")");
    perform(*helper, {{"cmd", "type"}, {"text", text}});
    EXPECT_EQ(askProbe(*probe, "text"), text) << "while another input method has the seat";
    EXPECT_TRUE(traced(trace, "wayland input method: another one has the seat"));
    EXPECT_EQ(other->finish(), 0);

    perform(*helper, {{"cmd", "type"}, {"text", text}});
    EXPECT_EQ(askProbe(*probe, "text"), text) << "after the other input method went";
    EXPECT_EQ(helper->finish(), 0);
    auto after = startInputMethod();
    EXPECT_EQ(after->readLine(), R"("available")") << "after the helper ended";
    EXPECT_EQ(after->finish(), 0);
}

// The first helper has just typed past U+FFFF, so it holds the seat's input method, and waits
// idle while a second one types a long paragraph into the text view, whose text input tells the
// input method the text around its cursor at every key: megabytes the idle helper must read as
// they come, until it gives the input method back, or the compositor cuts it off once its buffer
// for it is full. It then still types, past U+FFFF too.
TEST_F(TypingWaylandTest, AnIdleHelperStaysConnectedWhileAnotherTypesALongParagraph) {
    auto probe = startProbe("org.example.Probe");
    auto idle = startHelper();
    ASSERT_TRUE(waitForFocus(*probe));
    perform(*idle, {{"cmd", "type"}, {"text", "\U0001F600"}});
    EXPECT_EQ(askProbe(*probe, "text"), "\U0001F600");
    auto other = startHelper();
    std::string paragraph;
    for (int i = 0; i < 3000; ++i) paragraph += static_cast<char>('a' + i % 26);
    perform(*other, {{"cmd", "type"}, {"text", paragraph}});
    EXPECT_EQ(askProbe(*probe, "text"), paragraph);
    EXPECT_EQ(other->finish(), 0);
    const std::string text = "ok \U0001F600\U0001F44D\U0001F3FD x";
    perform(*idle, {{"cmd", "type"}, {"text", text}});
    EXPECT_EQ(askProbe(*probe, "text"), text);
    EXPECT_EQ(idle->finish(), 0);
}

TEST_F(TypingWaylandTest, ChunksHalfKnownHalfNewStayExactPastEveryFreeKey) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(waitForFocus(*probe));
    // 1,100 distinct characters, far more than there are spare keys, each text the last eight
    // of the one before and eight new: keys are taken back while some of the text still needs
    // theirs.
    std::vector<std::string> characters;
    for (char32_t c = 0x4E00; characters.size() < 1100; c += 3) characters.push_back(utf8(c));
    for (std::size_t start = 0; start + 16 <= characters.size(); start += 8) {
        std::string text;
        for (std::size_t i = start; i < start + 16; ++i) text += characters[i];
        perform(*helper, {{"cmd", "type"}, {"text", text}});
        ASSERT_EQ(askProbe(*probe, "text"), text) << "characters from " << start;
    }
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(TypingWaylandTest, AClickRightAfterTheTextLeavesTheTextInItsField) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(waitForExactPlaces(*helper, *probe));
    const json entry = askProbe(*probe, "where plain");
    ASSERT_TRUE(entry.is_array());
    // Keys new to the keymap, which the compositor takes in only after compiling it.
    const std::string text = support::typingText("cyrillic").text + support::typingText("cjk").text;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(askProbe(*probe, "focus view"), "ok");
        perform(*helper, {{"cmd", "type"}, {"text", text}});
        perform(*helper, {{"cmd", "click"}, {"x", entry[0]}, {"y", entry[1]}});
        // The click moved the focus: what comes after it goes to the entry.
        perform(*helper, {{"cmd", "type"}, {"text", "z"}});
        EXPECT_EQ(askProbe(*probe, "text"), text) << "run " << run;
        EXPECT_EQ(askProbe(*probe, "plain"), "z") << "run " << run;
    }
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(TypingWaylandTest, AStoppedCompositorGetsAnAnswerAndNothingHeld) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(waitForFocus(*probe));
    perform(*helper, {{"cmd", "type"}, {"text", "a"}});
    ASSERT_EQ(askProbe(*probe, "text"), "a");

    ASSERT_EQ(kill(session_->pid(), SIGSTOP), 0);
    // Every command is answered while the compositor takes nothing; text is not reported typed.
    EXPECT_EQ(ask(*helper, {{"cmd", "type"}, {"text", support::typingText("cyrillic").text}}),
              (json{{"ok", false}, {"error", "text could not be typed"}}));
    EXPECT_EQ(ask(*helper, {{"cmd", "key"}, {"keys", "ctrl+shift+a"}}), (json{{"ok", true}}));
    EXPECT_EQ(ask(*helper, {{"cmd", "perms"}}), (json{{"ok", true}, {"accessibility", true}}));
    ASSERT_EQ(kill(session_->pid(), SIGCONT), 0);

    // What was sent meanwhile arrives late or not at all, but no key stays down: the next key
    // comes without modifiers and the next text without a key repeating.
    askProbe(*probe, "text");
    askProbe(*probe, "events");
    perform(*helper, {{"cmd", "key"}, {"keys", "b"}});
    EXPECT_EQ(only(askProbe(*probe, "events"), "key"), (json{{"key", "b", json::array()}}));
    perform(*helper, {{"cmd", "type"}, {"text", "x\u0436"}});
    EXPECT_EQ(askProbe(*probe, "text"), "bx\u0436");
    EXPECT_EQ(helper->finish(), 0);
}

// With the reader of the replies gone before the request is read, only the first chunk of a long
// text is typed.
TEST_F(TypingWaylandTest, ALongTextStopsAfterItsFirstChunkOnceTheParentHasGone) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(waitForFocus(*probe));
    std::string text;
    for (int i = 0; i < 1500; ++i) text += "x\u0436";
    helper->closeOutput();
    helper->writeLine(json{{"id", 2}, {"cmd", "type"}, {"text", text}}.dump());
    EXPECT_TRUE(support::waitUntil([&] { return helper->exited(); }));
    const int status = helper->kill(SIGKILL);  // only if it is still there
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(askProbe(*probe, "text"), text.substr(0, 8 * 3));  // 16 UTF-16 units
}

TEST_F(TypingWaylandTest, TheFirstKeyOfANewKeyboardArrives) {
    auto probe = startProbe("org.example.Probe");
    // With no keyboard on the seat before the helper's, the compositor focuses the window with
    // the helper's keyboard only once that has sent something: a key sent first would be lost.
    for (int run = 0; run < 3; ++run) {
        auto helper = startHelper();
        perform(*helper, {{"cmd", "type"}, {"text", "x"}});
        EXPECT_EQ(askProbe(*probe, "text"), "x") << "run " << run;
        EXPECT_EQ(helper->finish(), 0);
    }
}

}  // namespace
